// The built vexo2, run as a normal user (uid 65534) and as root with "Show Errors" off, tells a
// failure with its own cause, judged by the status bar's log and the box log it writes, and by the
// test's own reading of the files: File > Join And Split Files > Split on a joined file whose list
// of parts is damaged names the joined file, its list and the value; Options > Skins on a skin of
// the user's own whose style.ini has a font size that is no size applies the skin and names the
// value it left out; Enqueue of tracks whose play counts stand at their limit hands them over and
// says the count stays there; Join with nothing selected says so before it asks anything. None of
// them sends the user to the tree or the list, and none shows a word of the program's inner layers.

#include "core/IniFile.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/StubProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

class ToldCausesProcess : public ProgramAsUser {
protected:
  // The users each test runs vexo2 as.
  static constexpr int kUsers[] = {kNobody, 0};

  // vexo2 started as uid on the data folder, running commands once loaded, with its status texts
  // logged; the output, the boxes and the status texts of this start.
  struct Told {
    UserOutcome run;
    QString status;
  };
  Told runAs(int uid, const QString& commands, const QStringList& answers = {}) {
    QFile::remove(statusLog());
    QFile log(statusLog());
    EXPECT_TRUE(log.open(QIODevice::WriteOnly));
    log.setPermissions(QFile::permissions(statusLog()) | QFile::WriteOther | QFile::ReadOther);
    log.close();
    moreEnvironment = {{QStringLiteral("VEXO_STATUS_LOG"), statusLog()}};
    giveTo(uid, data);
    Told told;
    told.run = start(uid, QString(), {}, commands, answers);
    told.status = fileText(statusLog());
    return told;
  }

  // What no failure of a file's or a setting's content may say: the selection words, the
  // program's inner words, an error box.
  static void toldOnlyItsCause(const Told& told) {
    const QString shown = told.status + told.run.boxes + told.run.output;
    EXPECT_FALSE(shown.contains(QStringLiteral("Select a view"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("tracks in the list"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("unexpected fault"))) << shown.toStdString();
    EXPECT_FALSE(tellsInternalText(told.status + told.run.boxes)) << shown.toStdString();
    EXPECT_FALSE(told.run.boxes.contains(QStringLiteral("ERROR:"))) << told.run.boxes.toStdString();
  }
};

TEST_F(ToldCausesProcess, SplitOnADamagedListOfPartsNamesTheJoinedFileItsListAndTheValue) {
  const QString folder = base + QStringLiteral("joins/");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString joined = folder + QStringLiteral("joined.mp3");
  const QString list = folder + QStringLiteral("joined.ini");
  const struct {
    const char* shape;
    const char* side;  // the list of parts
    const char* told;  // what in it is named
  } rows[] = {
      {"a count below 0", "total=-3\r\n1=4\r\n1_filename=a.mp3\r\n", "total=-3"},
      {"a count that is no number", "total=abc\r\n1=4\r\n1_filename=a.mp3\r\n", "total=abc"},
      {"a part length that is no number", "total=2\r\n1=4\r\n1_filename=a.mp3\r\n2=12k\r\n2_filename=b.mp3\r\n", "2=12k"},
      {"parts longer than the file", "total=2\r\n1=4\r\n1_filename=a.mp3\r\n2=400\r\n2_filename=b.mp3\r\n",
       "its parts are longer than the 8 bytes of the joined file"},
  };
  for (const int uid : kUsers) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.shape) + (uid == 0 ? " as root" : " as uid 65534"));
      {
        QFile f(joined);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("aaaabbbb");
        QFile side(list);
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        side.write(QByteArray("[vexojoinedfile]\r\n") + row.side);
      }
      giveTo(uid, folder);
      const Told told = runAs(uid, QStringLiteral("mnuSplitFromJoinedFile"), {joined});
      ASSERT_TRUE(told.run.finished) << told.run.output.toStdString();
      const QString sentence = QStringLiteral("Could not split the files joined in %1: its list of parts %2 is damaged (%3).")
                                   .arg(joined, list, QLatin1String(row.told));
      EXPECT_TRUE(told.status.contains(sentence)) << told.status.toStdString() << told.run.output.toStdString();
      toldOnlyItsCause(told);
      EXPECT_FALSE(told.run.boxes.contains(QStringLiteral("Extracted successfully"))) << told.run.boxes.toStdString();
      // Nothing was written beside the joined file.
      EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("joined.ini"), QStringLiteral("joined.mp3")}));
    }
  }
}

TEST_F(ToldCausesProcess, ASkinWhoseStyleHasASizeThatIsNoSizeIsAppliedAndTheValueNamed) {
  const QString skin = data + QStringLiteral("/skins/mine/");
  ASSERT_TRUE(QDir().mkpath(skin));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(skin + QStringLiteral("background.jpg"), "JPG"));
  for (const int uid : kUsers) {
    for (const char* size : {"big", "0"}) {
      SCOPED_TRACE(std::string("size=") + size + (uid == 0 ? " as root" : " as uid 65534"));
      ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("Skin"), QStringLiteral("path"), QString()));
      QFile style(skin + QStringLiteral("style.ini"));
      ASSERT_TRUE(style.open(QIODevice::WriteOnly));
      style.write(QByteArray("[listview]\r\nsize=") + size + "\r\ncolour=255\r\n");
      style.close();
      const Told told = runAs(uid, QStringLiteral("mnuSkin"));
      ASSERT_TRUE(told.run.finished) << told.run.output.toStdString();
      const QString sentence = QStringLiteral("Applied the skin mine; not used from %1style.ini: [listview] size=%2 (not a font size).")
                                   .arg(skin, QLatin1String(size));
      EXPECT_TRUE(told.status.contains(sentence)) << told.status.toStdString() << told.run.output.toStdString();
      EXPECT_FALSE(told.status.contains(QStringLiteral("Could not change the skin"))) << told.status.toStdString();
      toldOnlyItsCause(told);
      // The skin is the one stored.
      EXPECT_EQ(ini::read(data + QStringLiteral("/vexo.ini"), QStringLiteral("Skin"), QStringLiteral("path")), skin);
    }
  }
}

TEST_F(ToldCausesProcess, EnqueueOfTracksWhosePlayCountsStandAtTheirLimitHandsThemOverAndSaysTheCountStays) {
  for (const int uid : kUsers) {
    SCOPED_TRACE(uid == 0 ? "as root" : "as uid 65534");
    StubProgram winamp(base, QStringLiteral("winamp%1").arg(uid));
    giveTo(uid, winamp.path());
    giveTo(uid, winamp.path() + QStringLiteral(".calls"));
    QDir(data + QStringLiteral("/db")).removeRecursively();
    buildLibrary(uid);
    if (HasFatalFailure()) return;
    const QString stats = uid == 0 ? QStringLiteral("root_statstable") : QStringLiteral("nobody_statstable");
    // Another tool left every count at the largest the column holds.
    onLibrary(QStringLiteral("update %1 set playcount = 2147483647").arg(stats));
    giveTo(uid, data);
    for (const auto& [key, value] : {std::pair{"playermode", QStringLiteral("1")}, std::pair{"winamppath", winamp.path()},
                                     std::pair{"playcount", QStringLiteral("1")}, std::pair{"showerrors", QStringLiteral("0")}})
      ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"), QLatin1String(key), value));
    const Told told = runAs(uid, QStringLiteral("mnuSelectAll,cmdEnqueue"));
    ASSERT_TRUE(told.run.finished) << told.run.output.toStdString();
    // Every track handed over all the same, one start of the player each.
    EXPECT_EQ(winamp.calls(kTracks).size(), kTracks) << told.status.toStdString();
    static const QRegularExpression stays(QStringLiteral("The play count of \\d\\d\\.mp3 is at its limit \\(2147483647\\) and stays there\\."));
    EXPECT_TRUE(told.status.contains(stays)) << told.status.toStdString() << told.run.output.toStdString();
    EXPECT_FALSE(told.status.contains(QStringLiteral("Could not"))) << told.status.toStdString();
    toldOnlyItsCause(told);
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where playcount = 2147483647").arg(stats)), kTracks);
  }
}

// File > Join And Split Files > Join Selected Files with no track selected asks nothing, writes
// nothing, and says why; the name it would have asked for is answered all the same, so a join that
// asked first would write there.
TEST_F(ToldCausesProcess, JoinWithNothingSelectedSaysSoBeforeAskingAnything) {
  const QString target = base + QStringLiteral("joins/none.mp3");
  ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("joins")));
  for (const int uid : kUsers) {
    SCOPED_TRACE(uid == 0 ? "as root" : "as uid 65534");
    giveTo(uid, base + QStringLiteral("joins"));
    const Told told = runAs(uid, QStringLiteral("mnuSelectNone,mnuJoinSelectedFiles"), {target, QStringLiteral("Yes")});
    ASSERT_TRUE(told.run.finished) << told.run.output.toStdString();
    EXPECT_TRUE(told.run.output.contains(QStringLiteral("mnuJoinSelectedFiles status: No Files Selected.")))
        << told.run.output.toStdString();
    EXPECT_FALSE(told.run.boxes.contains(QStringLiteral("Save Joined Files As."))) << told.run.boxes.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("joins/none.ini")));
    toldOnlyItsCause(told);
  }
}

}  // namespace

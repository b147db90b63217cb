// File > Backup run through the window's own commands by a normal user, one of whose tracks
// cannot be read (mode 000, which root would read all the same): the backup is written whole and
// says how many files it could not read, the restore brings back the statistics of the others
// and names what it could not match or read, and a backup, an export or a restore that fails
// says so in a box, the status bar and the error log with Show Errors off.

#include "tests/e2e/ProgramAsUser.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testing_support::fileText;
using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::libraryCount;
using Outcome = testing_support::UserOutcome;

constexpr int kUnreadable = 5;

class BackupAsUser : public testing_support::ProgramAsUser {
protected:
  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    buildLibrary(kNobody);
  }

  QString stats() const { return QStringLiteral("nobody_statstable"); }
  // Every track rated 3, played 2 times, of mood 1 and a favourite; the unreadable one too
  // when withUnreadable.
  void rateTracks(bool withUnreadable) {
    ASSERT_EQ(libraryCount(library(), "select count(*) from nobody_statstable"), kTracks);
    onLibrary(QStringLiteral("update %1 set rating = 3, playcount = 2, fav = 1; update mytable set mood = 1;").arg(stats()));
    if (!withUnreadable)
      onLibrary(QStringLiteral("update %1 set rating = 0, playcount = 0, fav = 0 where id = (select id from mytable "
                               "where file = '%2'); update mytable set mood = 0 where file = '%2';")
                    .arg(stats(), track(kUnreadable)));
  }
  void makeUnreadable() { ASSERT_TRUE(QFile::setPermissions(track(kUnreadable), {})); }
  int count(const QString& sql) { return libraryCount(library(), sql.toUtf8().constData()); }

  QString backup() const { return base + QStringLiteral("data/db/vexoxmlbackup.xml"); }
  QString statsFile() const { return base + QStringLiteral("data/db/nobody_stats.txt"); }
  QString errorLog() const { return base + QStringLiteral("data/logs/errorlog.txt"); }
};

// The status text a command left, as the test hook prints it.
QString statusAfter(const Outcome& run, const QString& command) {
  const QRegularExpression line(QStringLiteral("^") + command + QStringLiteral(" status: (.*)$"),
                                QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = line.match(run.output);
  return m.hasMatch() ? m.captured(1) : QStringLiteral("(no status line)");
}

TEST_F(BackupAsUser, BackUpBesideAnUnreadableTrackWritesEveryRecordAndCountsTheFile) {
  rateTracks(true);
  makeUnreadable();
  const Outcome run = start(kNobody, {}, {}, QStringLiteral("mnuXmlBackUp"));
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("Exported to Xml Successfully.\n") + backup())) << qPrintable(run.boxes);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("1 file could not be read: its CRC is left empty.")))
      << qPrintable(run.boxes);
  EXPECT_EQ(statusAfter(run, QStringLiteral("mnuXmlBackUp")), QStringLiteral("Exported to Xml Successfully."));

  // Every record; the unreadable track's CRC empty, the others' computed.
  const QString xml = fileText(backup());
  EXPECT_EQ(xml.count(QStringLiteral("<record>")), kTracks);
  EXPECT_TRUE(xml.contains(QStringLiteral("<filename>") + track(kUnreadable) + QStringLiteral("</filename>\r\n<crc></crc>")))
      << qPrintable(xml.left(2000));
  EXPECT_EQ(xml.count(QStringLiteral("<crc></crc>")), 1);

  // One statistics line a track; the unreadable one's CRC is empty, its statistics kept.
  const QStringList lines = fileText(statsFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), kTracks);
  EXPECT_TRUE(lines.contains(QStringLiteral("\"") + track(kUnreadable) + QStringLiteral("\",\"\",1,1,3,2")))
      << qPrintable(lines.join(u'\n'));
  EXPECT_EQ(lines.filter(QStringLiteral(",\"\",")).size(), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable where crc <> ''")), kTracks - 1);
  EXPECT_TRUE(fileText(errorLog()).contains(QStringLiteral("could not read ") + track(kUnreadable)))
      << qPrintable(fileText(errorLog()));
}

TEST_F(BackupAsUser, RestoreBesideAnUnreadableTrackBringsBackTheOthersAndNamesWhatItMissed) {
  rateTracks(false);
  makeUnreadable();
  const Outcome backedUp = start(kNobody, {}, {}, QStringLiteral("mnuXmlBackUp"));
  ASSERT_TRUE(backedUp.finished) << qPrintable(backedUp.output);
  ASSERT_TRUE(backedUp.boxes.contains(QStringLiteral("Exported to Xml Successfully."))) << qPrintable(backedUp.boxes);
  ASSERT_EQ(fileText(statsFile()).count(QStringLiteral("\r\n")), kTracks - 1);
  // A line for a track the library no longer has.
  {
    QFile f(statsFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QStringLiteral("\"%1gone.mp3\",\"\",1,2,3,4\r\n").arg(base).toUtf8());
  }
  onLibrary(QStringLiteral("update %1 set rating = 0, playcount = 0, fav = 0; update mytable set mood = 0;").arg(stats()));

  const Outcome run = start(kNobody, {}, {}, QStringLiteral("mnuRestoreUserSettings"), {QStringLiteral("Yes")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  const QString restored = QString::number(kTracks - 1);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("User Stats Updated: ") + restored + QStringLiteral(" User Settings Imported")))
      << qPrintable(run.boxes);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("1 line matched no track of the library, or several:\n") + base +
                                 QStringLiteral("gone.mp3")))
      << qPrintable(run.boxes);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("1 file could not be read (its CRC is unknown):\n") + track(kUnreadable)))
      << qPrintable(run.boxes);
  EXPECT_FALSE(run.boxes.contains(QStringLiteral("could not be restored"))) << qPrintable(run.boxes);
  EXPECT_EQ(statusAfter(run, QStringLiteral("mnuRestoreUserSettings")),
            QStringLiteral("User Stats Updated.") + restored + QStringLiteral(" User Settings Imported"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where rating = 3 and playcount = 2 and fav = 1").arg(stats())),
            kTracks - 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable where mood = 1")), kTracks - 1);
  EXPECT_EQ(count(QStringLiteral("select rating from %1 where id = (select id from mytable where file = '%2')")
                      .arg(stats(), track(kUnreadable))),
            0);
}

// Show Errors is off (the settings file does not name it). The backup's file is a folder, the
// page is to go into a folder that does not exist, and the statistics file cannot be read.
TEST_F(BackupAsUser, AFailingBackupExportOrRestoreIsToldAndLoggedWithShowErrorsOff) {
  ASSERT_FALSE(fileText(base + QStringLiteral("data/vexo.ini")).contains(QStringLiteral("showerrors=1")));
  ASSERT_TRUE(QDir().mkpath(backup()));
  giveTo(kNobody, backup());
  {
    QFile f(statsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("\"%1\",\"\",1,2,3,4\r\n").arg(track(1)).toUtf8());
  }
  ASSERT_TRUE(QFile::setPermissions(statsFile(), {}));
  const QString page = base + QStringLiteral("missing/list.htm");
  const Outcome run = start(kNobody, {}, {}, QStringLiteral("mnuXmlBackUp,htmllist,mnuRestoreUserSettings"),
                            {QStringLiteral("OK"), page, QStringLiteral("OK"), QStringLiteral("Yes")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  const QString log = fileText(errorLog());
  const struct {
    const char* command;
    QString box;     // in the box and the error log
    QString status;  // the status bar after the command
  } rows[] = {
      {"mnuXmlBackUp", QStringLiteral("Could not write the file:\n") + backup(),
       QStringLiteral("Could not back up the music library: ") + backup() +
           QStringLiteral(": Filename refers to a directory.")},
      {"htmllist", QStringLiteral("Could not write the file:\n") + page,
       QStringLiteral("Could not export the HTML list: ") + page + QStringLiteral(": No such file or directory.")},
      {"mnuRestoreUserSettings",
       QStringLiteral("The User Settings could not be restored: the library is as it was.\n\nThe file\n") + statsFile() +
           QStringLiteral("\ncould not be read."),
       QStringLiteral("The User Settings could not be restored: the library is as it was.")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    EXPECT_TRUE(run.boxes.contains(r.box)) << qPrintable(run.boxes);
    EXPECT_TRUE(log.contains(QString(r.box).replace(u'\n', QStringLiteral("\r\n")))) << qPrintable(log);
    EXPECT_EQ(statusAfter(run, QString::fromLatin1(r.command)).toStdString(), r.status.toStdString());
  }
  EXPECT_FALSE(QFile::exists(page));
  EXPECT_TRUE(QFileInfo(backup()).isDir());
}

}  // namespace

// Commands the user starts that fail in the user's world (a library disk and a music disk that
// turn read-only while the program runs, names no file system takes) are told in the status bar
// with the file and the system's reason, show nothing as made that was not stored, and leave a
// line in the error log, whether "Show Errors" is off or on.

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modLog.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/ReportListView.h"
#include "tags/modID3v2Tags.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/QueryFixture.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>

using namespace testing_support;

namespace {

class FailuresToldTest : public LibraryTest {
protected:
  void SetUp() override {
    libraryDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("db")));
    if (!libraryDisk->whyNot().isEmpty()) GTEST_SKIP() << libraryDisk->whyNot().toStdString();
    musicDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("romusic")));
    ASSERT_EQ(musicDisk->whyNot(), QString());
    LibraryTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    modLog::OpenErrorLogFile();
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    window = std::make_unique<frmMain>();
    modListview::Create_ListViewColumns();
    modID3v2Tags::installFolderTagSource();
    app::setHooks(&statusBar);
    app::MainWindowLoaded = true;
  }
  void TearDown() override {
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    window.reset();
    modLog::CloseErrorLogFile();
    LibraryTest::TearDown();
  }

  int addTrack(const QString& path, const QString& title) {
    Mp3Tags tags;
    tags.title = title;
    tags.artist = QStringLiteral("Band");
    EXPECT_TRUE(writeMp3(path, tags));
    RecordInfo r;
    r.file = path;
    r.track = title;
    r.artist = tags.artist;
    r.id = modDB::Add_File(r);
    EXPECT_GT(r.id, 0);
    modListview::Add_ListViewItem(r);
    window->ListView1->flush();
    return r.id;
  }
  void select(int id) {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      window->ListView1->setSelected(i, window->ListView1->item(i).key.section(u'|', 0, 0).toInt() == id);
  }

  // What the library holds, read by a connection of the test's own.
  QString stored(const QString& sql) { return libraryValueFromCopy(modDB::DatabasePath, sql); }
  QString stat(const char* column, int id) {
    return stored(QStringLiteral("select %1 from [%2_statstable] where id = %3")
                      .arg(QLatin1String(column), modDB::userTableStem(app::UserName))
                      .arg(id));
  }
  QString row(const char* column, int id) {
    return stored(QStringLiteral("select %1 from mytable where id = %2").arg(QLatin1String(column)).arg(id));
  }

  QStringList logLines() {
    modLog::CloseErrorLogFile();
    const QStringList lines = QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    modLog::OpenErrorLogFile();
    return lines;
  }

  std::unique_ptr<FailingDisk> libraryDisk, musicDisk;
  std::unique_ptr<frmMain> window;
  RecordingWindow statusBar;
};

TEST_F(FailuresToldTest, EveryCommandThatFailsSaysWhatAndWhyAndShowsWhatIsStored) {
  const QString a = root.file(QStringLiteral("music/a.mp3"));
  const QString b = root.file(QStringLiteral("music/b.mp3"));
  const QString n = root.file(QStringLiteral("music/n.mp3"));
  const QString r = root.file(QStringLiteral("romusic/r.mp3"));
  const int idA = addTrack(a, QStringLiteral("A"));
  const int idB = addTrack(b, QStringLiteral("B"));
  const int idN = addTrack(n, QStringLiteral("N"));
  const int idR = addTrack(r, QStringLiteral("R"));
  const QString s = root.file(QStringLiteral("music/s.mp3"));
  const int idS = addTrack(s, QStringLiteral("S"));
  // Track A a favourite rated 2 with mood 3, B nothing, before the disks fail.
  modDB::Set_Stat(QStringLiteral("fav"), 1, idA);
  modDB::Set_Stat(QStringLiteral("rating"), 2, idA);
  modDB::Update_Record(idA, QStringLiteral("mood"), QStringLiteral("3"));
  for (const int id : {idB, idN, idR, idS}) modDB::Update_Record(id, QStringLiteral("mood"), QStringLiteral("0"));
  const QString shots = root.file(QStringLiteral("db/shots"));
  ASSERT_TRUE(QDir().mkpath(shots));
  ASSERT_TRUE(QFile::link(shots, root.file(QStringLiteral("screenshots"))));
  ASSERT_TRUE(libraryDisk->turnReadOnly()) << "the library's disk did not turn read-only";
  ASSERT_TRUE(musicDisk->turnReadOnly()) << "the music disk did not turn read-only";

  const QString readOnly = QStringLiteral("Read-only file system");
  const QString library = modDB::DatabasePath;
  const QString longName(300, u'a');
  const QStringList ratings = modDB::StandardRatingNames();
  const QStringList moods = modDB::StandardMoodNames();
  // The titles the panel saves into s.mp3, a new one each run, and whether a list cell shows one.
  int saves = 0;
  const auto savedTitle = [&saves] { return QStringLiteral("Saved ") + QString::number(saves); };
  const auto listShows = [&](int id, const QString& text) {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).key.section(u'|', 0, 0).toInt() == id)
        return window->ListView1->item(i).subItems.contains(text);
    return false;
  };
  struct Case {
    const char* name;
    int id;
    QStringList said;  // what the status bar must name
    std::function<void(ScriptedDialogs&)> run;
    std::function<void()> nothingMade;
  };
  const std::vector<Case> cases{
      {"favourite by keypad +", idB, {library, readOnly},
       [&](ScriptedDialogs&) { window->ListView1_KeyDown(107, 0); },
       [&] {
         EXPECT_EQ(stat("fav", idB), QStringLiteral("0"));
         EXPECT_FALSE(window->lblFavState->text().contains(QStringLiteral("yes"), Qt::CaseInsensitive))
             << window->lblFavState->text().toStdString();
       }},
      {"favourite taken away by keypad -", idA, {library, readOnly},
       [&](ScriptedDialogs&) { window->ListView1_KeyDown(109, 0); },
       [&] { EXPECT_EQ(stat("fav", idA), QStringLiteral("1")); }},
      {"rating by a star", idB, {library, readOnly}, [&](ScriptedDialogs&) { window->imgRating_Click(3); },
       [&] {
         EXPECT_EQ(stat("rating", idB), QStringLiteral("0"));
         EXPECT_EQ(window->lblRateTrack->text(), QStringLiteral("Rating: ") + ratings[0]);
       }},
      {"rating by the list's popup", idB, {library, readOnly}, [&](ScriptedDialogs&) { window->mnRateTrack_Click(4); },
       [&] { EXPECT_EQ(stat("rating", idB), QStringLiteral("0")); }},
      {"mood by an icon", idB, {library, readOnly}, [&](ScriptedDialogs&) { window->imgMood_Click(2); },
       [&] {
         EXPECT_EQ(row("mood", idB), QStringLiteral("0"));
         EXPECT_EQ(window->lblMood->text(), QStringLiteral("Mood: ") + moods[0]);
       }},
      {"rename on a read-only disk", idR, {r, QStringLiteral("r2"), readOnly},
       [&](ScriptedDialogs& d) {
         d.answerText(QStringLiteral("r2"));
         window->mnuRename_Click();
       },
       [&] {
         EXPECT_TRUE(QFileInfo::exists(r));
         EXPECT_EQ(row("file", idR), r);
       }},
      {"rename to a name with a slash", idN, {n, QStringLiteral("x/y"), QStringLiteral("Invalid name")},
       [&](ScriptedDialogs& d) {
         d.answerText(QStringLiteral("x/y"));
         window->mnuRename_Click();
       },
       [&] {
         EXPECT_TRUE(QFileInfo::exists(n));
         EXPECT_EQ(row("file", idN), n);
       }},
      {"rename to a name of 300 letters", idN, {n, QStringLiteral("File name too long")},
       [&](ScriptedDialogs& d) {
         d.answerText(longName);
         window->mnuRename_Click();
       },
       [&] {
         EXPECT_TRUE(QFileInfo::exists(n));
         EXPECT_EQ(row("file", idN), n);
       }},
      {"screenshot into a folder on a read-only disk", idB, {QStringLiteral("screenshot"), readOnly},
       [&](ScriptedDialogs&) { window->mnuScreenshot->trigger(); },
       [&] {
         EXPECT_EQ(QDir(shots).entryList(QDir::Files), QStringList());
         EXPECT_NE(statusBar.panels.value(1), QStringLiteral("Screenshot Taken"));
       }},
      {"artist for all selected tracks", idB, {library, readOnly},
       [&](ScriptedDialogs&) {
         window->SetAllValue = QStringLiteral("Other");
         window->File_Operations(frmMain::FileOp::SetArtist);
       },
       [&] { EXPECT_EQ(row("artist", idB), QStringLiteral("Band")); }},
      {"ID3 Tag saved into the file, not into the library", idS, {library, readOnly},
       [&](ScriptedDialogs&) {
         ++saves;
         window->txtTitle->setText(savedTitle());
         window->cmdSaveId3_Click();
       },
       [&] {
         ASSERT_EQ(window->TagPanelFile(), s);
         EXPECT_EQ(row("track", idS), QStringLiteral("S"));
         EXPECT_TRUE(listShows(idS, QStringLiteral("S")));
         EXPECT_FALSE(listShows(idS, savedTitle()));
       }},
      {"remove from the library", idB, {library, readOnly},
       [&](ScriptedDialogs& d) {
         d.answer(ui::Answer::Yes);
         window->File_Operations(frmMain::FileOp::RemoveFromLibrary);
       },
       [&] { EXPECT_EQ(row("id", idB), QString::number(idB)); }},
  };
  for (const bool showErrors : {false, true}) {
    app::settings.ShowErrorsEnabled = showErrors;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (showErrors ? ", Show Errors on" : ", Show Errors off"));
      ScriptedDialogs dialogs;
      select(c.id);
      window->ListView1_ItemClick();  // the panel shows the selected track, as a click on it does
      statusBar.panels.clear();
      dialogs.clear();
      const int linesBefore = logLines().size();
      c.run(dialogs);
      const QString status = statusBar.panels.value(1);
      for (const QString& said : c.said)
        EXPECT_TRUE(status.contains(said, Qt::CaseInsensitive)) << "status: " << status.toStdString() << "\nlacks: " << said.toStdString();
      EXPECT_TRUE(status.startsWith(QStringLiteral("Could not")) || status.startsWith(QStringLiteral("No ")))
          << status.toStdString();
      c.nothingMade();
      const QStringList lines = logLines();
      ASSERT_GT(lines.size(), linesBefore) << "no line in the error log";
      EXPECT_TRUE(lines.mid(linesBefore).join(u'\n').contains(status)) << lines.mid(linesBefore).join(u'\n').toStdString();
      int errorBoxes = 0;
      for (const Prompt& p : dialogs.prompts()) errorBoxes += p.title == QStringLiteral("ERROR:");
      if (showErrors) EXPECT_GT(errorBoxes, 0);
      else EXPECT_EQ(errorBoxes, 0);
    }
  }
}

}  // namespace

// A failure that comes from a file's or a setting's content is told with its own cause: each
// command of the main window, started on its one road over content another program or the user
// left unusable, says in the status bar the file (or the library) and what in it could not be
// used, never sends the user to the tree or the list, and never says the program's inner words.
// What a command could use it uses: a skin is applied though a size of its style file is not,
// and a play is recorded though the count stands at its limit.

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "library/modDB.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "library/modPlayHistory.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/ReportListView.h"
#include "playback/modPlayCounts.h"
#include "tags/modID3v2Tags.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/QueryFixture.h"
#include "tests/mainwindow/MainWindowRoad.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>
#include <limits>
#include <memory>

using namespace testing_support;

namespace {

class ToldCausesTest : public LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("screenshots"))));
    modLog::OpenErrorLogFile();
    modIni::UseINIFile(root.write(QStringLiteral("vexo.ini"), "[options]\r\n"));
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    ASSERT_TRUE(modPlayHistory::Create_PlayHistoryTable());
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

  int addTrack(const QString& path) {
    Mp3Tags tags;
    tags.title = QStringLiteral("Song");
    EXPECT_TRUE(writeMp3(path, tags));
    RecordInfo r;
    r.file = path;
    r.track = tags.title;
    r.id = modDB::Add_File(r);
    EXPECT_GT(r.id, 0);
    return r.id;
  }
  QString stored(const QString& sql) { return libraryValueFromCopy(modDB::DatabasePath, sql); }

  std::unique_ptr<frmMain> window;
  RecordingWindow statusBar;
};

TEST_F(ToldCausesTest, EachCommandOverUnusableContentNamesTheFileAndWhatInItCouldNotBeUsed) {
  const QString settings = modIni::IniFile;
  const QString library = modDB::DatabasePath;
  const QString joined = root.write(QStringLiteral("joins/joined.mp3"), "aaaabbbb");
  const QString parts = root.file(QStringLiteral("joins/joined.ini"));
  const QString skin = root.file(QStringLiteral("skins/mine/"));
  ASSERT_TRUE(QDir().mkpath(skin));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(skin + QStringLiteral("background.jpg"), "JPG"));
  window->Setup_SkinMenu();
  const QString track = root.file(QStringLiteral("music/a.mp3"));
  const int id = addTrack(track);
  const QString stats = QStringLiteral("[%1_statstable]").arg(modDB::userTableStem(app::UserName));
  const auto onLibrary = [&](const QString& sql) { modDB::MusicDB.execute(sql); };
  // A play of the track as a player outside the program is handed it.
  const auto play = [&](ScriptedDialogs&) { modPlayCounts::countWhenHeard(modPlayCounts::Road::WinampButton, track); };
  const auto command = [&](const char* name) {
    return [this, name](ScriptedDialogs&) { window->runCommand(QLatin1String(name), 0); };
  };
  // File > Join And Split Files > Split, the joined file chosen in its box.
  const auto split = [&](ScriptedDialogs& dialogs) {
    dialogs.answerText(joined);
    window->runCommand(QStringLiteral("mnuSplitFromJoinedFile"), 0);
  };

  struct Row {
    const char* content;
    std::function<void()> prepare;  // leaves the content unusable
    std::function<void(ScriptedDialogs&)> run;  // the command, from its road
    QString told;                   // what the status bar ends on
  };
  const auto listOfParts = [&](const QByteArray& entries) {
    return [&, entries] { root.write(QStringLiteral("joins/joined.ini"), "[vexojoinedfile]\r\n" + entries); };
  };
  const auto splitTold = [&](const QString& what) {
    return QStringLiteral("Could not split the files joined in %1: its list of parts %2 is damaged (%3).").arg(joined, parts, what);
  };
  const auto style = [&](const QByteArray& text) {
    return [&, text] { root.write(QStringLiteral("skins/mine/style.ini"), text); };
  };
  const auto setting = [&](const char* section, const char* key, const char* value) {
    return [=] { ASSERT_TRUE(modIni::WriteINI(QLatin1String(section), QLatin1String(key), QLatin1String(value))); };
  };
  const Row rows[] = {
      {"a joined file's count of parts below 0", listOfParts("total=-3\r\n1=4\r\n"), split,
       splitTold(QStringLiteral("total=-3"))},
      {"a joined file's count of parts that is no number", listOfParts("total=abc\r\n1=4\r\n"),
       split, splitTold(QStringLiteral("total=abc"))},
      {"a joined file's part length that is no number", listOfParts("total=2\r\n1=4\r\n2=12k\r\n"),
       split, splitTold(QStringLiteral("2=12k"))},
      {"a joined file's parts longer than the file", listOfParts("total=2\r\n1=4\r\n2=9\r\n"),
       split,
       splitTold(QStringLiteral("its parts are longer than the 8 bytes of the joined file"))},
      {"a skin's list font size that is no number", style("[listview]\r\nsize=big\r\n"), command("mnuSkin"),
       QStringLiteral("Applied the skin mine; not used from %1style.ini: [listview] size=big (not a font size).").arg(skin)},
      {"a skin's list font size of 0", style("[listview]\r\nsize=0\r\n[id3tag]\r\nsize=-2\r\n"), command("mnuSkin"),
       QStringLiteral("Applied the skin mine; not used from %1style.ini: [listview] size=0 (not a font size); "
                      "[id3tag] size=-2 (not a font size).")
           .arg(skin)},
      {"a count of screenshots beyond any count", setting("screenshot", "count", "1e20"), command("mnuScreenshot"),
       QStringLiteral("Could not take a screenshot: %1: [screenshot] count=1e20 is not a count of screenshots.").arg(settings)},
      {"an option's box value that is no number", setting("options", "showfolders", "yes"), command("mnuProgramOptions"),
       QStringLiteral("Could not open the options: %1: [options] showfolders=yes is not a number.").arg(settings)},
      {"a player mode of no player", setting("options", "playermode", "9"), command("mnuProgramOptions"),
       QStringLiteral("Could not open the options: %1: [options] playermode=9 is not a player (0 to 2).").arg(settings)},
      {"a play count another program left empty", [&] { onLibrary(QStringLiteral("update %1 set playcount = null").arg(stats)); },
       play, QStringLiteral("Could not record the play of %1: %2: the playcount of %1 is empty.").arg(track, library)},
      {"a play count another program wrote as text", [&] { onLibrary(QStringLiteral("update %1 set playcount = 'many'").arg(stats)); },
       play, QStringLiteral("Could not record the play of %1: %2: the playcount of %1 is \"many\", not a number it can count.").arg(track, library)},
      {"a play count beyond what a count holds", [&] { onLibrary(QStringLiteral("update %1 set playcount = 9999999999").arg(stats)); },
       play, QStringLiteral("Could not record the play of %1: %2: the playcount of %1 is \"9999999999\", not a number it can count.").arg(track, library)},
      {"a play count at its limit", [&] { onLibrary(QStringLiteral("update %1 set playcount = 2147483647").arg(stats)); },
       play, QStringLiteral("The play count of a.mp3 is at its limit (2147483647) and stays there.")},
  };
  WindowsUser user;  // a window a command opens is closed again
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("options"), QStringLiteral("showfolders"), QStringLiteral("0")));
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("options"), QStringLiteral("playermode"), QStringLiteral("0")));
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("screenshot"), QStringLiteral("count"), QStringLiteral("0")));
    row.prepare();
    statusBar.panels.clear();
    ScriptedDialogs dialogs;
    const qsizetype logged = errorLogLines(app::RootFolder).size();
    row.run(dialogs);
    const QString said = statusBar.panels.value(1);
    EXPECT_EQ(said.toStdString(), row.told.toStdString());
    EXPECT_FALSE(said.contains(QStringLiteral("Select a view")) || said.contains(QStringLiteral("in the list")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("unexpected fault"))) << said.toStdString();
    EXPECT_FALSE(tellsInternalText(said)) << said.toStdString();
    // The error log keeps what the status bar said of a value not used; a count that stays at
    // its limit is no failure.
    if (!row.told.startsWith(QStringLiteral("The play count")))
      EXPECT_TRUE(errorLogLines(app::RootFolder).mid(logged).join(u'\n').contains(row.told))
          << errorLogLines(app::RootFolder).mid(logged).join(u'\n').toStdString();
  }
  // Nothing was split out of the damaged lists, the skin is the one stored, and the count at its
  // limit stayed there.
  EXPECT_EQ(QDir(root.file(QStringLiteral("joins"))).entryList(QDir::Files),
            (QStringList{QStringLiteral("joined.ini"), QStringLiteral("joined.mp3")}));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path")), skin);
  EXPECT_EQ(stored(QStringLiteral("select playcount from %1 where id = %2").arg(stats).arg(id)), QStringLiteral("2147483647"));
}

}  // namespace

// Commands the user starts that fail in the user's world (a library disk, with the settings and
// playlists, and a music disk that turn read-only while the program runs, names no file system
// takes, a list or a program the user named that is not usable) are told in the status bar
// with the file and the system's reason, show nothing as made that was not stored, and leave a
// line in the error log, whether "Show Errors" is off or on.

#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/frmAddSongToPlayList.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "playback/modPlaylist_MyPlaylist.h"
#include "tags/modID3v2Tags.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/QueryFixture.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <functional>
#include <memory>

using namespace testing_support;

namespace {

// Runs the main window's commands against a library disk and a music disk that have turned
// read-only, and checks that the status bar, the error log and the stored data all tell the same
// failure. The fixture makes the disks, opens the library, creates the window and records the
// status texts. The test prepares its tracks, playlist and settings while the disks still take
// writes, then goes through a table of commands twice, with "Show Errors" off and on. One window
// and one library serve the whole table, so a command that changes the list or the settings file
// has to be followed by putting them back.
class FailuresToldTest : public LibraryTest {
protected:
  void SetUp() override {
    // Both disks are made before LibraryTest::SetUp, so what is created later under db and romusic
    // lies on them. A reason from whyNot skips the test on a machine that cannot provide such a
    // disk.
    libraryDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("db")));
    if (!libraryDisk->whyNot().isEmpty()) GTEST_SKIP() << libraryDisk->whyNot().toStdString();
    musicDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("romusic")));
    // The first disk worked, so the machine can provide them: a reason given for the second one is
    // a failure, not a skip.
    ASSERT_EQ(musicDisk->whyNot(), QString());
    LibraryTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    modLog::OpenErrorLogFile();
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    window = std::make_unique<frmMain>();
    modListview::Create_ListViewColumns();
    modID3v2Tags::installFolderTagSource();
    // The hooks take a plain pointer to the fixture's recorder. The test reads the status text
    // from its panel 1.
    app::setHooks(&statusBar);
    app::MainWindowLoaded = true;
  }
  void TearDown() override {
    // The hooks are cleared here because the recorder is a member of the fixture: a pointer left
    // in place would outlive it and reach the next test.
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    window.reset();
    modLog::CloseErrorLogFile();
    LibraryTest::TearDown();
  }

  // Writes the MP3, adds its library row, lists it and remembers the record for relist. The checks
  // are EXPECT because an ASSERT cannot be used in a function that returns a value.
  int addTrack(const QString& path, const QString& title, bool withV1 = false) {
    Mp3Tags tags;
    tags.title = title;
    tags.artist = QStringLiteral("Band");
    tags.withV1 = withV1;
    EXPECT_TRUE(writeMp3(path, tags));
    RecordInfo r;
    r.file = path;
    r.track = title;
    r.artist = tags.artist;
    // The id has to be in the record before the row is listed, since the row's key begins with it
    // and select and listedFile find rows by that id.
    r.id = modDB::Add_File(r);
    EXPECT_GT(r.id, 0);
    modListview::Add_ListViewItem(r);
    window->ListView1->flush();
    records << r;
    return r.id;
  }
  // The list as the tracks were added, after a command showed another.
  void relist() {
    window->ListView1->clearItems();
    for (const RecordInfo& r : std::as_const(records)) modListview::Add_ListViewItem(r);
    window->ListView1->flush();
  }
  // Rows count from 1 and their key is "id|path", so "2|/x/b.mp3" gives 2. Each row is set to true
  // or false, which also drops whatever was selected before.
  void select(int id) {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      window->ListView1->setSelected(i, window->ListView1->item(i).key.section(u'|', 0, 0).toInt() == id);
  }

  // What the library holds, read by a connection of the test's own.
  QString stored(const QString& sql) { return libraryValueFromCopy(modDB::DatabasePath, sql); }
  // The statistics table carries the current user's name in its own, so this reads the values of
  // app::UserName. The column name goes into the SQL as it stands.
  QString stat(const char* column, int id) {
    return stored(QStringLiteral("select %1 from [%2_statstable] where id = %3")
                      .arg(QLatin1String(column), modDB::userTableStem(app::UserName))
                      .arg(id));
  }
  QString row(const char* column, int id) {
    return stored(QStringLiteral("select %1 from mytable where id = %2").arg(QLatin1String(column)).arg(id));
  }

  // The log is closed first so that its last lines are on disk when they are read, then opened
  // again for the next command. The caller compares counts taken before and after a command, which
  // works because opening the log again keeps the lines already there.
  QStringList logLines() {
    modLog::CloseErrorLogFile();
    const QStringList lines = QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    modLog::OpenErrorLogFile();
    return lines;
  }

  // Members are destroyed in reverse order, so the disks declared here go after the window and the
  // recorder, and before the base fixture's folder they lie in.
  std::unique_ptr<FailingDisk> libraryDisk, musicDisk;
  std::unique_ptr<frmMain> window;
  RecordingWindow statusBar;
  QVector<RecordInfo> records;
};

TEST_F(FailuresToldTest, EveryCommandThatFailsSaysWhatAndWhyAndShowsWhatIsStored) {
  const QString a = root.file(QStringLiteral("music/a.mp3"));
  const QString b = root.file(QStringLiteral("music/b.mp3"));
  const QString n = root.file(QStringLiteral("music/n.mp3"));
  const QString r = root.file(QStringLiteral("romusic/r.mp3"));
  const int idA = addTrack(a, QStringLiteral("A"));
  const int idB = addTrack(b, QStringLiteral("B"));
  const int idN = addTrack(n, QStringLiteral("N"));
  const int idR = addTrack(r, QStringLiteral("R"), true);
  const QString s = root.file(QStringLiteral("music/s.mp3"));
  const int idS = addTrack(s, QStringLiteral("S"));
  // Track A a favourite rated 2 with mood 3, B nothing, before the disks fail.
  modDB::Set_Stat(QStringLiteral("fav"), 1, idA);
  // A starts with values that differ from the defaults, so that a failed change back to 0 can be
  // told from one that was stored.
  modDB::Set_Stat(QStringLiteral("rating"), 2, idA);
  modDB::Update_Record(idA, QStringLiteral("mood"), QStringLiteral("3"));
  // The mood of the others is written as "0", so the mood case can compare with that text and not
  // with an empty column.
  for (const int id : {idB, idN, idR, idS}) modDB::Update_Record(id, QStringLiteral("mood"), QStringLiteral("0"));
  const QString shots = root.file(QStringLiteral("db/shots"));
  ASSERT_TRUE(QDir().mkpath(shots));
  // The link places the screenshots folder on the library's disk. The root folder itself stays
  // writable, so the screenshot command fails at the folder it writes to and nowhere earlier.
  ASSERT_TRUE(QFile::link(shots, root.file(QStringLiteral("screenshots"))));
  // A joined file with its list of parts, on the music disk.
  const QString joined = root.file(QStringLiteral("romusic/pair.mp3"));
  const QString joinedParts = root.file(QStringLiteral("romusic/pair.ini"));
  ASSERT_TRUE(root.write(QStringLiteral("romusic/pair.mp3"), "AAAABBBB") == joined);
  // Two parts of 4 bytes each, which together make the 8 bytes "AAAABBBB" of the joined file. A
  // split would write one.mp3 and two.mp3.
  root.write(QStringLiteral("romusic/pair.ini"),
             "[vexojoinedfile]\r\ntotal=2\r\n1=4\r\n1_filename=one.mp3\r\n2=4\r\n2_filename=two.mp3\r\n");
  const QByteArray rBytes = root.read(QStringLiteral("romusic/r.mp3"));
  // A folder that has the name the list of parts of a joined file would take.
  ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("music/taken.ini"))));
  // The user's playlist Rock holding track A, its list file and a settings file on the library's
  // disk (a command below works with those settings), the tree with its categories and the list.
  const QString usualPlaylists = app::UserPlaylistFolder;
  // The playlist folder is a global. The guard puts it back on every way out, also when an ASSERT
  // further down leaves the test early.
  const auto restorePlaylists = qScopeGuard([&usualPlaylists] { app::UserPlaylistFolder = usualPlaylists; });
  app::UserPlaylistFolder = root.file(QStringLiteral("db/playlists/tester/"));
  ASSERT_TRUE(QDir().mkpath(app::UserPlaylistFolder + QStringLiteral("myplaylist")));
  const QString rock = app::UserPlaylistFolder + QStringLiteral("myplaylist/Rock.txt");
  const QString diskSettings = root.file(QStringLiteral("db/vexo.ini"));
  const QString playlists = modPlaylist::PlayListSection();
  for (const auto& [id, file] : {std::pair{idA, a}, {idB, b}}) modCRC::Update_FileCRC(id, file);
  ASSERT_TRUE(modPlaylist::addToMyPlaylist({modPlaylist::playListEntry(idA)}, rock));
  const QByteArray rockBytes = root.read(QStringLiteral("db/playlists/tester/myplaylist/Rock.txt"));
  // Rock and the bookmark Genre are written to the settings file on the library's disk, not to the
  // usual one. Commands find them while withDiskSettings has that file in use.
  ASSERT_TRUE(modIni::WriteINI(playlists, QStringLiteral("Rock"), rock, diskSettings));
  ASSERT_TRUE(modIni::WriteINI(QStringLiteral("bookmarks"), QStringLiteral("Genre"), QStringLiteral("Genre"), diskSettings));
  modTreeview::Setup_TreeCategories();
  modTreeview::Setup_Treeview();
  // The node is added by hand because the settings in use at this point do not list Rock; the
  // playlist commands below need it to select.
  modTreeview::Add_Child(QStringLiteral("MyPlaylist"), QStringLiteral("MyPlaylist\\Rock"), QStringLiteral("Rock"), 58);
  // Gives one new name, built as artist, title and album: "Band - T - Alb.mp3".
  const QString renameList = root.write(QStringLiteral("lists/t.txt"),
                                        "[album]\r\ntracks=1\r\nartist=Band\r\nalbum=Alb\r\n1=T\r\n");
  // The title alone has 300 letters. Linux file systems commonly take 255 bytes in a name, so the
  // system refuses the rename even on a writable disk.
  const QString longList = root.write(QStringLiteral("lists/long.txt"),
                                      "[album]\r\ntracks=1\r\nartist=Band\r\nalbum=Alb\r\n1=" + QByteArray(300, 'a') +
                                          "\r\n");
  const QString countlessList = root.write(QStringLiteral("lists/countless.txt"), "[album]\r\nartist=Band\r\n");
  // This has to come after all the preparation above, which writes to both disks. From here on a
  // write to db or romusic fails.
  ASSERT_TRUE(libraryDisk->turnReadOnly()) << "the library's disk did not turn read-only";
  ASSERT_TRUE(musicDisk->turnReadOnly()) << "the music disk did not turn read-only";

  const QString readOnly = QStringLiteral("Read-only file system");
  const QString library = modDB::DatabasePath;
  const QString longName(300, u'a');
  // The names are indexed by value: entry 0 is what the labels must show for track B, whose rating
  // and mood stay 0.
  const QStringList ratings = modDB::StandardRatingNames();
  const QStringList moods = modDB::StandardMoodNames();
  // The titles the panel saves into s.mp3, a new one each run, and whether a list cell shows one.
  int saves = 0;
  // The file s.mp3 lies on a writable disk, so each run really changes its tag. A counted title
  // keeps the second round from writing what the first one left: "Saved 1", then "Saved 2".
  const auto savedTitle = [&saves] { return QStringLiteral("Saved ") + QString::number(saves); };
  // Looks in the cells of the row with this id, and gives false when the id is not listed at all.
  const auto listShows = [&](int id, const QString& text) {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).key.section(u'|', 0, 0).toInt() == id)
        return window->ListView1->item(i).subItems.contains(text);
    return false;
  };
  // The file the list's row of a track names.
  const auto listedFile = [&](int id) {
    // Takes the key from its second field to the end, so a path that holds a bar stays whole. The
    // result is empty when the track has no row.
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).key.section(u'|', 0, 0).toInt() == id)
        return window->ListView1->item(i).key.section(u'|', 1);
    return QString();
  };
  // The boxes and questions of the row just run.
  std::vector<Prompt> shown;
  // Matches the beginning of a box's text or its whole title. It reads the prompts of the last
  // command, which the loop below stores before it calls nothingMade.
  const auto wasShown = [&shown](const QString& text) {
    for (const Prompt& p : shown)
      if (p.text.startsWith(text) || p.title == text) return true;
    return false;
  };
  // Runs a command with the settings on the library's disk.
  const auto withDiskSettings = [&](const std::function<void()>& command) {
    // Commands run on the settings file in use, so the failing one is put in place for this one
    // command and the former file is taken back at once. Otherwise later cases would fail for
    // their settings and not for their own reason.
    const QString usual = modIni::IniFile;
    modIni::UseINIFile(diskSettings);
    command();
    modIni::UseINIFile(usual);
  };
  // A failed ASSERT_NE leaves this lambda and not the test, so the command that follows would
  // still run, on the node selected before.
  const auto selectNode = [&](const QString& key) {
    QTreeWidgetItem* node = window->TreeView1->node(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    window->TreeView1->setCurrentItem(node);
  };
  const auto playlistShown = [&](const QString& key) { return window->TreeView1->node(key) != nullptr; };
  // The rename list imported, its one rename agreed to; and a file that kept its name on disk,
  // in the library and in the list, with no word of the renames as finished.
  const auto renameFromList = [&](const QString& list) {
    // The list is captured by value: the function is stored in the table and runs long after the
    // parameter is gone. The captures by reference are locals of the test and live as long as the
    // table. The same holds for id and file in keepsItsName.
    return [&, list](ScriptedDialogs& d) {
      d.answerText(list);
      d.answer(ui::Answer::Yes);
      window->mnuImportTxtFileToRename->trigger();
    };
  };
  const auto keepsItsName = [&](int id, const QString& file) {
    return [&, id, file] {
      EXPECT_TRUE(QFileInfo::exists(file));
      EXPECT_EQ(row("file", id), file);
      EXPECT_EQ(listedFile(id), file);
      EXPECT_FALSE(wasShown(QStringLiteral("Finished Renaming Files.")));
    };
  };
  // Each run asks for a playlist name not used before, Mix1 and then Mix2, so the second round
  // cannot meet traces of the first. The counter is raised in run, and nothingMade then names the
  // same file.
  int mixes = 0;
  const auto mix = [&mixes] { return QStringLiteral("Mix") + QString::number(mixes); };
  // The loop selects id, calls run, looks for each text of said in the status without regard to
  // case, and then calls nothingMade. Answers have to be queued inside run, since earlier ones are
  // cleared before it.
  struct Case {
    const char* name;
    int id;
    QStringList said;  // what the status bar must name
    std::function<void(ScriptedDialogs&)> run;
    std::function<void()> nothingMade;
  };
  // The rows share one library and run in this order, twice. A new one must leave the tracks, the
  // playlist Rock and the list as it found them, or the rows after it start from something else.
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
         // The label must be back at the text for 0: a panel that showed three stars while the
         // library holds none would tell the user something untrue.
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
         // A slash would turn the name into a path to another folder. The music folder is
         // writable, so the refusal comes from the name and not from the disk.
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
         // The status bar has one panel for success and failure, so the success text must not have
         // been written over the reason.
         EXPECT_NE(statusBar.panels.value(1), QStringLiteral("Screenshot Taken"));
       }},
      {"artist for all selected tracks", idB, {library, readOnly},
       [&](ScriptedDialogs&) {
         // File_Operations takes its new value from SetAllValue, so it is set before the call.
         window->SetAllValue = QStringLiteral("Other");
         window->File_Operations(frmMain::FileOp::SetArtist);
       },
       [&] { EXPECT_EQ(row("artist", idB), QStringLiteral("Band")); }},
      {"ID3 Tag saved into the file, not into the library", idS, {library, readOnly},
       [&](ScriptedDialogs&) {
         // The counter goes up before the title is built, so that nothingMade looks for the title
         // of this very run.
         ++saves;
         window->txtTitle->setText(savedTitle());
         window->cmdSaveId3_Click();
       },
       [&] {
         // The tag in s.mp3 has changed by now, and the library's row has not. The list has to
         // side with the library and keep "S". The panel is checked first, because a save into
         // another file would prove nothing here.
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
      {"join the selected files into a folder on a read-only disk", idA,
       {root.file(QStringLiteral("romusic/joined.mp3")), readOnly},
       [&](ScriptedDialogs& d) {
         // The selected track is readable; the target lies on the music disk. Neither the joined
         // file nor its list of parts may be left behind.
         d.answerText(root.file(QStringLiteral("romusic/joined.mp3")));
         window->mnuJoinSelectedFiles->trigger();
       },
       [&] {
         EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("romusic/joined.mp3"))));
         EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("romusic/joined.ini"))));
       }},
      {"join the selected files over a joined file on a read-only disk", idA, {joined, readOnly},
       [&](ScriptedDialogs& d) {
         d.answerText(joined);
         d.answer(ui::Answer::Yes);  // overwrite it, as the save box asks
         d.answer(ui::Answer::Yes);  // replace it, as the join asks
         window->mnuJoinSelectedFiles->trigger();
       },
       [&] { EXPECT_EQ(root.read(QStringLiteral("romusic/pair.mp3")), QByteArray("AAAABBBB")); }},
      {"join the selected files where their list of parts cannot be written", idA,
       {root.file(QStringLiteral("music/taken.ini")), QStringLiteral("cannot be read")},
       [&](ScriptedDialogs& d) {
         // The joined file itself could be written here, but its list would be music/taken.ini,
         // which is a folder. Without the list the parts could not be told apart, so taken.mp3
         // must not remain either.
         d.answerText(root.file(QStringLiteral("music/taken.mp3")));
         window->mnuJoinSelectedFiles->trigger();
       },
       [&] { EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("music/taken.mp3")))); }},
      {"split a joined file on a read-only disk", idA, {joined, readOnly},
       [&](ScriptedDialogs& d) {
         d.answerText(joined);
         window->mnuSplitFromJoinedFile->trigger();
       },
       [&] {
         EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("romusic/one.mp3"))));
         EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("romusic/two.mp3"))));
         EXPECT_FALSE(wasShown(QStringLiteral("Extract Files")));
       }},
      {"edit with a music editor that is not there", idA,
       {root.file(QStringLiteral("editors/gone")), QStringLiteral("No such file or directory")},
       [&](ScriptedDialogs&) {
         // The path names a program in a folder that does not exist, so the system's reason for
         // the failed start is known beforehand.
         app::settings.MusicEditorPath = root.file(QStringLiteral("editors/gone"));
         window->mnuPopup->mnuMusicEditor->trigger();
       },
       [&] {
         // Told once, with its reason: not also as the plain warning that gives none.
         EXPECT_FALSE(wasShown(QStringLiteral("Cannot Run the Application")));
       }},
      {"rename from a list on a read-only disk", idR, {r, QStringLiteral("Band - T - Alb.mp3"), readOnly},
       renameFromList(renameList), keepsItsName(idR, r)},
      {"rename from a list to a name of 300 letters", idN, {n, QStringLiteral("File name too long")},
       renameFromList(longList), keepsItsName(idN, n)},
      {"rename from a list that gives no number of tracks", idN, {countlessList, QStringLiteral("number of tracks")},
       [&](ScriptedDialogs& d) {
         d.answerText(countlessList);
         window->mnuImportTxtFileToRename->trigger();
       },
       [&] {
         EXPECT_TRUE(QFileInfo::exists(n));
         EXPECT_EQ(listedFile(idN), n);
       }},
      {"remove the ID3 tag of a file on a read-only disk", idR, {r, readOnly},
       [&](ScriptedDialogs&) { window->mnuPopup->mnuRemoveTag->trigger(); },
       [&] {
         // File, library row and panel are compared one by one: a tag that could not be removed
         // from the file must not vanish from the other two.
         EXPECT_EQ(root.read(QStringLiteral("romusic/r.mp3")), rBytes);
         EXPECT_EQ(row("track", idR), QStringLiteral("R"));
         EXPECT_EQ(window->txtTitle->text(), QStringLiteral("R"));
       }},
      {"new playlist with the settings on a read-only disk", idA, {diskSettings, readOnly},
       [&](ScriptedDialogs& d) {
         d.answerText(QStringLiteral("Jazz"));
         withDiskSettings([&] { window->mnuCreateNewPlaylist->trigger(); });
       },
       [&] {
         EXPECT_FALSE(playlistShown(QStringLiteral("MyPlaylist\\Jazz")));
         EXPECT_EQ(modIni::GetINI(playlists, QStringLiteral("Jazz"), diskSettings), QString());
       }},
      {"new playlist from the selection into a folder on a read-only disk", idA, {app::UserPlaylistFolder, readOnly},
       [&](ScriptedDialogs& d) {
         // The folder named in this row's expected text was read when the table was built, after
         // the global had been pointed at the library's disk.
         ++mixes;
         d.answerText(mix());
         window->mnuPopup->mnuNewPlayListFromSelection->trigger();
       },
       [&] {
         EXPECT_FALSE(QFileInfo::exists(app::UserPlaylistFolder + QStringLiteral("myplaylist/") + mix() +
                                        QStringLiteral(".txt")));
       }},
      {"add to a playlist on a read-only disk by the Add To Playlist box", idB, {rock, readOnly},
       [&](ScriptedDialogs&) {
         // The box is created inside, while the settings on the disk are in use, because its
         // playlist choices have to include Rock, which those settings hold.
         withDiskSettings([&] {
           frmAddSongToPlayList box(window.get());
           box.cboAddToPlayList->setCurrentIndex(box.cboAddToPlayList->findText(QStringLiteral("Rock")));
           box.Command2_Click();
         });
       },
       [&] { EXPECT_EQ(root.read(QStringLiteral("db/playlists/tester/myplaylist/Rock.txt")), rockBytes); }},
      {"remove from a playlist on a read-only disk by the list's popup", idA, {rock, readOnly},
       [&](ScriptedDialogs&) {
         selectNode(QStringLiteral("MyPlaylist\\Rock"));
         withDiskSettings([&] { window->mnuPopup->mnuRemoveFromMyPlayList->trigger(); });
       },
       [&] {
         // The file is compared byte by byte, so a playlist cut short by the failed write would be
         // noticed as well as a missing entry.
         EXPECT_EQ(root.read(QStringLiteral("db/playlists/tester/myplaylist/Rock.txt")), rockBytes);
         // The list shows the playlist as its file holds it.
         EXPECT_EQ(window->ListView1->itemCount(), 1);
         EXPECT_EQ(listedFile(idA), a);
         relist();
       }},
      {"remove from a playlist on a read-only disk by the toolbar", idA, {rock, readOnly},
       [&](ScriptedDialogs&) {
         selectNode(QStringLiteral("MyPlaylist\\Rock"));
         withDiskSettings([&] { window->Toolbar1_ButtonClick(QStringLiteral("minus")); });
       },
       [&] {
         EXPECT_EQ(root.read(QStringLiteral("db/playlists/tester/myplaylist/Rock.txt")), rockBytes);
         EXPECT_EQ(listedFile(idA), a);
         // Selecting Rock replaced the list, and the next case selects its track by the row it has
         // there, so the rows are listed again.
         relist();
       }},
      {"delete a playlist with the settings on a read-only disk", idA, {diskSettings, readOnly},
       [&](ScriptedDialogs&) {
         selectNode(QStringLiteral("MyPlaylist\\Rock"));
         withDiskSettings([&] { window->mnuDeletePlayList->trigger(); });
       },
       [&] {
         EXPECT_TRUE(playlistShown(QStringLiteral("MyPlaylist\\Rock")));
         EXPECT_EQ(modIni::GetINI(playlists, QStringLiteral("Rock"), diskSettings), rock);
       }},
      {"bookmark with the settings on a read-only disk", idA, {diskSettings, readOnly},
       [&](ScriptedDialogs&) {
         // Artist is not bookmarked yet, unlike Genre, which the removal case below starts from. A
         // failed write must leave each of them as it is.
         selectNode(QStringLiteral("Artist"));
         withDiskSettings([&] { window->mnuAddBookmark->trigger(); });
       },
       [&] {
         EXPECT_EQ(modIni::GetINI(QStringLiteral("bookmarks"), QStringLiteral("Artist"), diskSettings), QString());
         EXPECT_EQ(window->cboBookmark->findText(QStringLiteral("Artist")), -1);
       }},
      {"bookmark removed with the settings on a read-only disk", idA, {diskSettings, readOnly},
       [&](ScriptedDialogs&) {
         selectNode(QStringLiteral("Genre"));
         withDiskSettings([&] { window->cmdRemoveBookMark_Click(); });
       },
       [&] {
         EXPECT_EQ(modIni::GetINI(QStringLiteral("bookmarks"), QStringLiteral("Genre"), diskSettings),
                   QStringLiteral("Genre"));
       }},
  };
  // The order matters little, but both rounds use the same tracks, so the second one also shows
  // that the first changed nothing a command depends on.
  for (const bool showErrors : {false, true}) {
    app::settings.ShowErrorsEnabled = showErrors;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (showErrors ? ", Show Errors on" : ", Show Errors off"));
      // A new script of answers for each case: an answer that one command did not take cannot be
      // given to the next one.
      ScriptedDialogs dialogs;
      select(c.id);
      window->ListView1_ItemClick();  // the panel shows the selected track, as a click on it does
      // The click above may write to the status bar or ask something. Both records are emptied so
      // that what is checked comes from the command itself.
      statusBar.panels.clear();
      dialogs.clear();
      // Counted after the click, so lines that the click may have logged are not taken for the
      // command's.
      const int linesBefore = logLines().size();
      c.run(dialogs);
      shown = dialogs.prompts();
      const QString status = statusBar.panels.value(1);
      for (const QString& said : c.said)
        EXPECT_TRUE(status.contains(said, Qt::CaseInsensitive)) << "status: " << status.toStdString() << "\nlacks: " << said.toStdString();
      // The texts of said could also stand in a harmless message. The opening words make sure that
      // it is told as a failure.
      EXPECT_TRUE(status.startsWith(QStringLiteral("Could not")) || status.startsWith(QStringLiteral("No ")))
          << status.toStdString();
      c.nothingMade();
      const QStringList lines = logLines();
      ASSERT_GT(lines.size(), linesBefore) << "no line in the error log";
      EXPECT_TRUE(lines.mid(linesBefore).join(u'\n').contains(status)) << lines.mid(linesBefore).join(u'\n').toStdString();
      // A failure may open more than one error box with "Show Errors" on, so at least one is asked
      // for. With it off there must be none.
      int errorBoxes = 0;
      for (const Prompt& p : dialogs.prompts()) errorBoxes += p.title == QStringLiteral("ERROR:");
      if (showErrors) EXPECT_GT(errorBoxes, 0);
      else EXPECT_EQ(errorBoxes, 0);
    }
  }
}

}  // namespace

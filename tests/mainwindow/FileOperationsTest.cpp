// The main window's batch jobs on the selected tracks: the library and the playlists' fix-up
// list follow the disk, bad values change nothing, and nothing is lost or silently replaced.

#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "platform/system/clsDiskInfo.h"
#include "platform/system/clsREg.h"
#include "core/modFileFunctions.h"
#include "core/modBrowseFolder2Xp.h"
#include "core/modIni.h"
#include "mainwindow/modGeneralGames.h"
#include "core/clsMp3.h"
#include "core/modFileCopy.h"
#include "platform/base/VbError.h"
#include "library/modDB.h"
#include "library/modDB_Disks.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modFileOperations.h"
#include "core/modMp3Decode.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modPlaylist.h"
#include "playback/modPlaylist_MyPlaylist.h"
#include "platform/system/ShellFileOperation.h"
#include "tags/clsID3.h"
#include "tags/modID3v2Tags.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/QueryFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

using Op = frmMain::FileOp;

// Drives the main window's commands on selected tracks (move, copy, delete, rename, tag, rate,
// join, decode and game exports) on real files in a temporary folder, and compares disk, library
// rows, list and playlist records afterwards. Each test gets its own library and window; addTrack
// writes a file, stores its row and selects it in the list. Answers are queued in a
// ScriptedDialogs before a command runs, since its questions take them in order. Some tests
// replace the encoder, the free space or the system's rename and remove, and have to put the real
// ones back. GameExportTest builds on this fixture and adds a temporary home folder.
class FileOperationsTest : public LibraryTest {
protected:
  QTemporaryDir trashHome;
  QByteArray savedData;
  std::unique_ptr<frmMain> window;

  void SetUp() override {
    LibraryTest::SetUp();
    // A variable that is not set comes back as a null array, an empty one as an empty array.
    // TearDown needs the difference to unset the variable or to write it back.
    savedData = qgetenv("XDG_DATA_HOME");
    // On Linux the trash lies under XDG_DATA_HOME, so deleted test files go to trashHome and not
    // to the trash of whoever runs the test. It is set before the window exists.
    qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome.path() + QStringLiteral("/data")));
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    window = std::make_unique<frmMain>();
    modListview::Create_ListViewColumns();
    modID3v2Tags::installFolderTagSource();
    // These lists are globals and outlive a test. One blank entry is their empty state, because
    // real entries count from 1 like the list's rows.
    modListview::SelectedFiles = {QString()};
    modListview::SelectedIDs = {0};
  }
  void TearDown() override {
    window.reset();
    if (savedData.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedData);
    LibraryTest::TearDown();
  }

  // A generated MP3 under music/ with its library row, listed and selected.
  int addTrack(const QString& relative, const Mp3Tags& tags) {
    // The relative name may contain folders, as "abba/live/b.mp3" does; they are made before the
    // file is written.
    const QString path = root.file(QStringLiteral("music/") + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(writeMp3(path, tags));
    return addRow(path, tags);
  }
  // Stores and lists a path without writing a file, so it also serves for files of zero bytes. The
  // new row is the last one and is selected in addition to those before: three calls leave three
  // rows selected.
  int addRow(const QString& path, const Mp3Tags& tags = {}) {
    RecordInfo r;
    r.file = path;
    r.artist = tags.artist;
    r.track = tags.title;
    r.album = tags.album;
    const int id = modDB::Add_File(r);
    EXPECT_GT(id, 0);
    modDB::Remember_FileDisks({path});  // as the scan that finds a file does
    r.id = id;
    modListview::Add_ListViewItem(r);
    window->ListView1->flush();
    window->ListView1->setSelected(window->ListView1->itemCount(), true);
    return id;
  }
  // Lists a track again without touching the library, for use after a command has shown the view
  // anew. The row carries the id and path and no other values.
  void relist(int id, const QString& path) {
    RecordInfo r;
    r.id = id;
    r.file = path;
    modListview::Add_ListViewItem(r);
    window->ListView1->flush();
    window->ListView1->setSelected(window->ListView1->itemCount(), true);
  }
  // Exactly the rows of these ids selected.
  void select(const QVector<int>& ids) {
    // Goes through all rows and sets each one, so an empty list of ids clears the selection.
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      window->ListView1->setSelected(i, ids.contains(window->ListView1->item(i).key.section('|', 0, 0).toInt()));
  }
  // The value is written before each job, also when it is empty, so no job sees the value of the
  // one before.
  void run(Op op, const QString& value = QString()) {
    window->SetAllValue = value;
    window->File_Operations(op);
  }
  QString column(int id, const QString& name) {
    // The name goes into the query unquoted, so an expression such as "file & '|' & artist" works
    // too. "<no row>" tells a removed track from one with an empty column.
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select ") + name +
                                                    QStringLiteral(" from mytable where id = ") + QString::number(id));
    return rs.eof() ? QStringLiteral("<no row>") : rs.value(0).toString();
  }
  // Opens the file anew for each question, so the answer is what is on disk and not what the
  // window remembers.
  static clsID3 tagOf(const QString& path) {
    clsID3 tag;
    tag.FileName(path);
    return tag;
  }
  QString music(const QString& relative = QString()) const { return root.file(QStringLiteral("music/") + relative); }
};

// Three tracks cover the three outcomes of a move: one goes, one meets a file of its name at the
// destination, and one is no longer on disk. The rows must follow the first and leave the other
// two alone.
TEST_F(FileOperationsTest, MoveFollowsTheDiskAndRecordsTheOldPathForThePlaylists) {
  const int a = addTrack("a.mp3", {"A", "Abba"});
  const int b = addTrack("b.mp3", {"B", "Abba"});
  const int gone = addTrack("gone.mp3", {"G", "Abba"});
  const QString dest = root.file("dest/");
  QDir().mkpath(dest);
  QFile::copy(music("b.mp3"), dest + "b.mp3");  // a collision
  QFile::remove(music("gone.mp3"));             // vanished since it was listed
  const QString playlist = root.file("playlists/mine.m3u");
  root.write("playlists/mine.m3u", (music("a.mp3") + "\r\n" + music("b.mp3") + "\r\n").toUtf8());

  ScriptedDialogs dialogs;
  // The first answer goes to the folder picker, the second to the question whether to move.
  dialogs.answerText(dest);
  dialogs.answer(ui::Answer::Yes);
  run(Op::Move);

  // Prompt 0 is the folder picker and prompt 1 the confirmation. Its count is of the selected
  // rows, so the vanished file is included: 3, not 2.
  EXPECT_EQ(dialogs.prompts()[1].title, "Copy 3");
  EXPECT_TRUE(QFileInfo::exists(dest + "a.mp3"));
  EXPECT_FALSE(QFileInfo::exists(music("a.mp3")));
  EXPECT_EQ(column(a, "file"), dest + "a.mp3");
  EXPECT_TRUE(QFileInfo::exists(music("b.mp3")));  // not moved over the other b.mp3
  EXPECT_EQ(column(b, "file"), music("b.mp3"));
  EXPECT_EQ(column(gone, "file"), music("gone.mp3"));
  EXPECT_FALSE(QFileInfo::exists(dest + "gone.mp3"));
  bool collisionSaid = false;
  for (const Prompt& p : dialogs.prompts()) collisionSaid |= p.text == "File Already Exists in Folder; \r\n" + dest;
  EXPECT_TRUE(collisionSaid);
  // The folder chosen is remembered as the place where the next picker starts.
  EXPECT_EQ(modBrowseFolder2Xp::BrowseStartFolder, dest);

  // The move has recorded the old path of a.mp3. This step rewrites the playlist from those
  // records, so the line of a.mp3 changes and that of b.mp3, which stayed, does not.
  modPlaylist::Update_PlayLists(root.file("playlists"));
  EXPECT_EQ(root.read("playlists/mine.m3u"), (dest + "a.mp3\r\n" + music("b.mp3") + "\r\n").toUtf8());
  Q_UNUSED(playlist);
}

// After Move Selected the row, the path box and the tag panel name the file where it is now, so
// the commands on that row act on it: a Delete answered No keeps both rows, Save ID3 Tag and
// Rename reach the moved file.
TEST_F(FileOperationsTest, AfterAMoveTheRowPathBoxAndPanelFollowTheFile) {
  const int a = addTrack("a.mp3", {"A", "Abba"});
  const int b = addTrack("b.mp3", {"B", "Abba"});
  select({a});
  // The click loads the row into the tag panel; selecting it in code does not stand for that.
  window->ListView1_ItemClick();
  ASSERT_EQ(window->TagPanelFile(), music("a.mp3"));
  const QString dest = root.file("dest/");
  QDir().mkpath(dest);
  ScriptedDialogs dialogs;
  dialogs.answerText(dest);
  dialogs.answer(ui::Answer::Yes);
  run(Op::Move);
  ASSERT_TRUE(QFileInfo::exists(dest + "a.mp3"));
  ASSERT_EQ(column(a, "file"), dest + "a.mp3");
  EXPECT_EQ(modListview::Get_SelectedFile(), dest + "a.mp3");
  // Row 1, column 1 is the file name cell, so it is the bare name, while the key behind the row
  // holds the full path.
  EXPECT_EQ(window->ListView1->cellText(1, 1), "a.mp3");
  EXPECT_EQ(window->txtFilePath->text(), dest + "a.mp3");
  EXPECT_EQ(window->TagPanelFile(), dest + "a.mp3");

  // The tag panel still shows the moved file: its Save writes that file.
  window->txtTitle->setText("A moved");
  window->cmdSaveId3_Click();
  EXPECT_EQ(tagOf(dest + "a.mp3").Title(), "A moved");

  // Delete with a second row, answered No: nothing goes.
  select({a, b});
  dialogs.answer(ui::Answer::No);
  run(Op::Delete);
  EXPECT_EQ(column(a, "file"), dest + "a.mp3");
  EXPECT_EQ(column(b, "file"), music("b.mp3"));

  // Rename reaches the moved file (the Delete showed the view again: empty here, as this list
  // was filled by hand).
  window->ListView1->clearItems();
  relist(a, dest + "a.mp3");
  // The name is given without its extension; the rename keeps ".mp3", which makes "a2.mp3".
  dialogs.answerText("a2");
  window->mnuRename_Click();
  EXPECT_TRUE(QFileInfo::exists(dest + "a2.mp3"));
  EXPECT_EQ(column(a, "file"), dest + "a2.mp3");
}

// A row that still names a track's old path (listed before it moved): a Delete of it with
// another row keeps the track's row, since its file is where the library has it.
TEST_F(FileOperationsTest, DeleteKeepsTheRowOfATrackWhoseLibraryFileIsThere) {
  const int a = addTrack("a.mp3", {"A"});
  const int b = addTrack("b.mp3", {"B"});
  const QString moved = root.file("elsewhere/a.mp3");
  QDir().mkpath(root.file("elsewhere"));
  ASSERT_TRUE(QFile::rename(music("a.mp3"), moved));
  // The library is told of the new place and the list is not, so row and library disagree from
  // here on, as after a move made elsewhere.
  modDB::Update_Record(a, "file", moved);
  select({a, b});
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  run(Op::Delete);
  // Track b is there and goes to the trash. The path in a's row leads nowhere, but that alone must
  // not cost the track its library row: the path the library holds is looked at, and that file
  // exists.
  EXPECT_FALSE(QFileInfo::exists(music("b.mp3")));
  EXPECT_EQ(column(b, "file"), "<no row>");
  EXPECT_TRUE(QFileInfo::exists(moved));
  EXPECT_EQ(column(a, "file"), moved);
}

TEST_F(FileOperationsTest, DeleteTrashesUsableFilesAndDropsOnlyTheRowsOfFilesGone) {
  const int a = addTrack("a.mp3", {"A"});
  // A file of zero bytes counts as not usable, so it is never handed to the trash and must keep
  // both its file and its row.
  const int empty = addRow(root.write("music/empty.mp3", QByteArray()));
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::No);  // the trash's question
  run(Op::Delete);
  EXPECT_TRUE(QFileInfo::exists(music("a.mp3")));
  EXPECT_EQ(column(a, "file"), music("a.mp3"));

  // The view on display was shown again: list both rows once more.
  window->ListView1->clearItems();
  relist(a, music("a.mp3"));
  relist(empty, music("empty.mp3"));
  dialogs.answer(ui::Answer::Yes);
  run(Op::Delete);
  EXPECT_FALSE(QFileInfo::exists(music("a.mp3")));
  // The trash keeps its files in a "files" folder, so this proves that a.mp3 was moved there and
  // not removed for good.
  EXPECT_TRUE(QFileInfo::exists(trashHome.path() + "/data/Trash/files/a.mp3"));
  EXPECT_EQ(column(a, "file"), "<no row>");
  EXPECT_TRUE(QFileInfo::exists(music("empty.mp3")));  // never sent: keeps its row
  EXPECT_EQ(column(empty, "file"), music("empty.mp3"));
}

TEST_F(FileOperationsTest, DeleteWithNoUsableFileSendsNothingAndSaysSo) {
  const int empty = addRow(root.write("music/empty.mp3", QByteArray()));
  ScriptedDialogs dialogs;
  run(Op::Delete);
  // With no file to send there is nothing to confirm, so no question may appear.
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_EQ(column(empty, "file"), music("empty.mp3"));
}

// With nothing to send, the status bar tells why: a file that cannot be reached is not called
// missing. Whether a folder of mode 000 stops the reader depends on who runs the test.
TEST_F(FileOperationsTest, DeleteWithNothingToSendTellsFilesThatCannotBeReached) {
  // A user with root's rights can enter a folder of mode 000 and simply finds no file there.
  // Anyone else cannot look inside, so the same track gives two different messages.
  const bool asRoot = ::geteuid() == 0;
  RecordingWindow statusBar;
  app::setHooks(&statusBar);
  const bool savedLoaded = app::MainWindowLoaded;
  app::MainWindowLoaded = true;
  QDir().mkpath(music("locked"));
  // The locked folder's track was seen there once, so its disk is known.
  root.write("music/locked/a.mp3", QByteArray("ID3"));
  modDB::Remember_FileDisks({music("locked/a.mp3")});
  // The file is taken away before the folder is locked. Afterwards root would find it missing, and
  // another user could not tell.
  ASSERT_TRUE(QFile::remove(music("locked/a.mp3")));
  // A link that points to itself: following it fails with a loop error and not with "not found",
  // so a path behind it counts as unreachable, for root too.
  ASSERT_TRUE(QFile::link(music("loop"), music("loop")));
  ASSERT_EQ(::chmod(QFile::encodeName(music("locked")).constData(), 0), 0);
  // A file that is not there, or empty, is told as what it is, never as "in use".
  const auto missing = [](const QString& file, const char* why) {
    return QStringLiteral("Could not delete the selected files: ") + file + QStringLiteral(": ") +
           QLatin1String(why) + u'.';
  };
  const QString unreachable = QStringLiteral(
      "No File To Delete: 1 of 1 selected files cannot be reached (a folder on the path cannot be read, or the disk "
      "is away).");
  // The empty file is written while the table is built. The expected text of the locked folder is
  // chosen by asRoot.
  const struct {
    const char* name;
    QString file;
    QString said;
  } cases[] = {
      {"empty", root.write("music/empty.mp3", QByteArray()), missing(music("empty.mp3"), "No data available")},
      {"behind a link loop", music("loop/a.mp3"), unreachable},
      {"in a folder this user may not enter", music("locked/a.mp3"),
       asRoot ? missing(music("locked/a.mp3"), "No such file or directory") : unreachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty list, because the message counts the selected files: "1 of
    // 1".
    window->ListView1->clearItems();
    const int id = addRow(c.file);
    ScriptedDialogs dialogs;
    run(Op::Delete);
    EXPECT_TRUE(dialogs.prompts().empty());
    EXPECT_EQ(statusBar.panels.value(1), c.said);
    EXPECT_EQ(column(id, "file"), c.file);
  }
  ::chmod(QFile::encodeName(music("locked")).constData(), 0755);
  app::MainWindowLoaded = savedLoaded;
  // The recorder is a local of this test, so the hooks must let go of it before it goes out of
  // scope.
  app::setHooks(nullptr);
}

TEST_F(FileOperationsTest, YearGoesIntoTagsAndRowsAndABadYearChangesNothing) {
  const int a = addTrack("a.mp3", {"A", "Abba", "", "1975"});
  const int b = addTrack("b.mp3", {"B", "Abba", "", "1975"});
  ScriptedDialogs dialogs;
  // "1e10" and "19.5" read as numbers but are no years, the empty value and "abc" are not numbers.
  // Each is refused once, which makes the four prompts counted below.
  for (const QString bad : {"1e10", "19.5", "", "abc"}) {
    run(Op::SetYear, bad);
    EXPECT_EQ(tagOf(music("a.mp3")).Year(), "1975") << bad.toStdString();
  }
  EXPECT_EQ(dialogs.prompts().size(), 4u);
  // A good year asks nothing and reaches both tags and both rows.
  run(Op::SetYear, "1999");
  for (const char* f : {"a.mp3", "b.mp3"}) EXPECT_EQ(tagOf(music(f)).Year(), "1999") << f;
  EXPECT_EQ(column(a, "year"), "1999");
  EXPECT_EQ(column(b, "year"), "1999");
}

// The tag keeps the genre's number and the library its name: 17 becomes "Rock". 255 stands for no
// genre and is stored as "Unknown". 148 is refused with one message, and tag and row stay as 255
// left them.
TEST_F(FileOperationsTest, GenreNumberInTheTagNameInTheRowAndUnknownClearsIt) {
  const int a = addTrack("a.mp3", {"A", "Abba", "", "", "(9)"});
  ScriptedDialogs dialogs;
  run(Op::SetGenre, "17");
  EXPECT_EQ(tagOf(music("a.mp3")).GenreID(), 17);
  EXPECT_EQ(column(a, "genre"), "Rock");
  run(Op::SetGenre, "255");
  EXPECT_EQ(tagOf(music("a.mp3")).GenreID(), 255);
  EXPECT_EQ(column(a, "genre"), "Unknown");
  run(Op::SetGenre, "148");
  EXPECT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(column(a, "genre"), "Unknown");
}

TEST_F(FileOperationsTest, ArtistAndAlbumSkipEmptyFiles) {
  const int a = addTrack("a.mp3", {"A", "Old"});
  // The row claims an artist but the file has no bytes. Writing a tag would turn it into a file
  // that holds nothing but a tag, so both file and row are left alone.
  const int empty = addRow(root.write("music/empty.mp3", QByteArray()), {"E", "Old"});
  ScriptedDialogs dialogs;
  // The apostrophe has to survive the SQL statement that updates the row as well as the tag.
  run(Op::SetArtist, "O'Brien");
  run(Op::SetAlbum, "Gold");
  EXPECT_EQ(tagOf(music("a.mp3")).Artist(), "O'Brien");
  EXPECT_EQ(column(a, "artist"), "O'Brien");
  EXPECT_EQ(column(a, "album"), "Gold");
  EXPECT_EQ(column(empty, "artist"), "Old");
  EXPECT_EQ(root.read("music/empty.mp3").size(), 0);
}

// Each menu command of the table runs its own job: the first question is that job's, and
// declining it changes nothing.
TEST_F(FileOperationsTest, EachFileMenuCommandStartsItsOwnJob) {
  const int a = addTrack("Abba - Waterloo.mp3", {"Waterloo", "Abba"});
  // Holds pointers to the window's methods, so each command is called as the menu would call it.
  // The title tells which job has started.
  const struct {
    const char* name;
    void (frmMain::*command)();
    bool folder;  // asks for a folder first
    const char* title;
  } commands[] = {
      {"copy", &frmMain::mnuCopySelectedFiles_Click, true, "Select Folder to Copy File(s) to."},
      {"move", &frmMain::mnuMoveSelectedFiles_Click, true, "Select Folder to Move File(s) to."},
      {"remove from the library", &frmMain::mnuRemoveFromDb_Click, false, "Remove"},
      {"tags from file names", &frmMain::mnuParseFielnamestoId3_Click, false, "Parse FileNames to Id3 Tag"},
      {"file names from tags", &frmMain::mnuParseID3toFilenames_Click, false, "Parse Filenames Using Id3 Tag"},
      // Last: a declined delete shows the view again, which drops the selection.
      {"delete", &frmMain::mnuDeleteFile_Click, false, "Confirm File Delete"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    // An empty answer is a cancelled folder picker; the other jobs begin with a yes or no
    // question.
    if (c.folder) dialogs.answerText(QString());
    else dialogs.answer(ui::Answer::No);
    (window.get()->*c.command)();
    // Exactly one prompt: a job that went on after being declined would ask again or report
    // something.
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].title, c.title);
    EXPECT_TRUE(QFileInfo::exists(music("Abba - Waterloo.mp3")));
    EXPECT_EQ(column(a, "file & '|' & artist").toStdString(), (music("Abba - Waterloo.mp3") + "|Abba").toStdString());
  }
}

// A name with three parts gives artist, track and album: "Abba - Waterloo - Gold". "Plain" has no
// separator, so its row keeps "Q". The bytes of the file are compared to show that the rows change
// and the tags do not.
TEST_F(FileOperationsTest, RowsFromFileNamesOnly) {
  const int a = addTrack("Abba - Waterloo - Gold.mp3", {"x", "y", "z"});
  const int plain = addTrack("Plain.mp3", {"P", "Q", "R"});
  const QByteArray before = root.read("music/Abba - Waterloo - Gold.mp3");
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  run(Op::RowsFromFileNames);
  EXPECT_EQ(column(a, "artist"), "Abba");
  EXPECT_EQ(column(a, "track"), "Waterloo");
  EXPECT_EQ(column(a, "album"), "Gold");
  EXPECT_EQ(column(plain, "artist"), "Q");
  EXPECT_EQ(root.read("music/Abba - Waterloo - Gold.mp3"), before);
}

TEST_F(FileOperationsTest, FileNamesFromTags) {
  struct Case {
    Mp3Tags tags;
    QString expected;
  };
  // The first title contains ".mp3", which is taken out before the extension is added. An empty
  // artist still leaves its dash: "- Waterloo - Gold.mp3". The slash in "AC/DC" would name a
  // folder, so it becomes an underscore.
  const std::vector<Case> cases{
      {{"Live.mp3 Version", "Abba"}, "Abba - Live Version.mp3"},
      {{"Waterloo", "", "Gold"}, "- Waterloo - Gold.mp3"},
      {{"Live", "AC/DC"}, "AC_DC - Live.mp3"},
  };
  for (const Case& c : cases) {
    window->ListView1->clearItems();
    const int id = addTrack("old.mp3", c.tags);
    ScriptedDialogs dialogs;
    // Two questions come up in this job, so two answers are queued.
    dialogs.answer(ui::Answer::Yes);
    dialogs.answer(ui::Answer::Yes);
    run(Op::FileNamesFromTags);
    EXPECT_TRUE(QFileInfo::exists(music(c.expected))) << c.expected.toStdString();
    EXPECT_EQ(column(id, "file"), music(c.expected));
    // Each case starts from old.mp3 again, and the result is removed so that it cannot be in the
    // way of the next.
    QFile::remove(music(c.expected));
  }

  // The name taken by another file: the file keeps its name and its row stays with it.
  window->ListView1->clearItems();
  const int id = addTrack("old.mp3", {"Waterloo", "Abba"});
  root.write("music/Abba - Waterloo.mp3", "another file");
  // The record of renamed files is a global that the cases above have filled. It is emptied so
  // that the last check speaks of the refused rename.
  modPlaylist::RenamedFiles.clear();
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  dialogs.answer(ui::Answer::Yes);
  run(Op::FileNamesFromTags);
  EXPECT_EQ(dialogs.prompts().back().text, "File Name Already Exists.");
  EXPECT_EQ(column(id, "file"), music("old.mp3"));
  EXPECT_TRUE(QFileInfo::exists(music("old.mp3")));
  EXPECT_EQ(root.read("music/Abba - Waterloo.mp3"), "another file");
  EXPECT_TRUE(modPlaylist::RenamedFiles.isEmpty());
}

// The apostrophe goes through the box, the disk, the library's SQL and the playlist's line, and
// has to arrive unchanged in each.
TEST_F(FileOperationsTest, RenameOneRowWithAnApostropheRecordsTheOldPath) {
  const int a = addTrack("a.mp3", {"A"});
  ScriptedDialogs dialogs;
  dialogs.answerText("Don't Stop");
  window->mnuRename_Click();
  EXPECT_EQ(dialogs.prompts()[0].text, "Rename File: a.mp3");
  EXPECT_EQ(column(a, "file"), music("Don't Stop.mp3"));
  root.write("list.m3u", (music("a.mp3") + "\r\n").toUtf8());
  modPlaylist::Update_PlayLists(root.path());
  EXPECT_EQ(root.read("list.m3u"), (music("Don't Stop.mp3") + "\r\n").toUtf8());
}

// Every command that takes the selection, run after an earlier selection was gathered and
// then let go: none acts on the earlier one. Those that would ask or claim something say "No
// Files Selected." instead and ask nothing; the others' questions asked before the selection is
// looked at get their answers, and any other question fails the test, as nothing queued answers it.
TEST_F(FileOperationsTest, WithNothingSelectedNoCommandActsOnAnEarlierSelection) {
  const int a = addTrack("a.mp3", {"Song", "Abba", "Gold", "1975"});
  const QString dest = root.file("dest/");
  QDir().mkpath(dest);
  const QString renameList = root.write("gold.txt", "[album]\r\ntracks=1\r\nartist=Abba\r\nalbum=Gold\r\n1=SOS\r\n");
  // Joins the columns a command could change into one text, so one comparison before and after
  // covers them all.
  const QString kRow = "file & '|' & artist & '|' & track & '|' & album & '|' & year & '|' & genre & '|' & mood";
  const QString stateBefore = column(a, kRow);
  // The moods' genre list in place, so that only the selection can stop that command.
  root.write(QStringLiteral("vexo_moodgenresettings.ini"), "[Sad]\r\ngenre=Pop,Rock,Blues\r\n");
  // The popup as it was opened on the row, and the panel showing that row.
  window->mnuPopup->setFindBy("Abba", "Gold", "1975", "Song", "Pop");
  const QString viewBefore = modDB::CurrentViewSQL;
  const QString starsBefore = window->lblRateTrack->text();
  const QString moodBefore = window->lblMood->text();
  RecordingWindow statusBar;
  app::setHooks(&statusBar);
  const bool savedLoaded = app::MainWindowLoaded;
  app::MainWindowLoaded = true;
  struct Command {
    // With saysNone set, a command may open no box and must write "No Files Selected." to the
    // status bar. Without it, only the unchanged state below is checked.
    const char* name;
    bool saysNone;
    std::function<void(ScriptedDialogs&)> run;
  };
  // The code and the value are captured by value, since the returned function runs after this call
  // has ended.
  const auto op = [this](Op code, const QString& value = QString()) {
    return [this, code, value](ScriptedDialogs&) { run(code, value); };
  };
  const std::vector<Command> commands{
      {"copy", true, op(Op::Copy)},
      {"move", true, op(Op::Move)},
      {"delete", true, op(Op::Delete)},
      {"remove from the library", true, op(Op::RemoveFromLibrary)},
      {"set artist", true, op(Op::SetArtist, "Other")},
      {"set album", true, op(Op::SetAlbum, "Other")},
      {"set year", true, op(Op::SetYear, "1999")},
      {"set genre", true, op(Op::SetGenre, "17")},
      {"tags from file names", true, op(Op::RowsFromFileNames)},
      {"file names from tags", true, op(Op::FileNamesFromTags)},
      {"copy to a folder", true, [&](ScriptedDialogs&) { modFileOperations::File_Operation_CopyFiles(dest, 2); }},
      {"rate", true, [this](ScriptedDialogs&) { window->imgRating_Click(4); }},
      {"rate from the popup", true, [this](ScriptedDialogs&) { window->mnRateTrack_Click(4); }},
      {"mood", true, [this](ScriptedDialogs&) { window->imgMood_Click(2); }},
      {"moods from genres", true, [this](ScriptedDialogs&) { window->mnuGenerateMoodsonSelectedFiles_Click(); }},
      {"new playlist from the selection", true, [this](ScriptedDialogs&) { window->mnuNewPlayListFromSelection_Click(); }},
      {"edit with", true, [this](ScriptedDialogs&) { window->mnuMusicEditor_Click(); }},
      {"find by artist", true, [this](ScriptedDialogs&) { window->mnuTracksBy_Click(); }},
      {"find similar", true, [this](ScriptedDialogs&) { window->mnuFindMoreTracks_Click(); }},
      {"find by genre", true, [this](ScriptedDialogs&) { window->mnuGenreBy_Click(); }},
      {"counter-strike export", true, [this](ScriptedDialogs&) {
         // The game's folder is there, so a missing folder cannot be what stops the export; the
         // empty selection has to.
         QDir().mkpath(root.file("cs/valve"));
         modGeneral::ExportToCS(root.file("cs/"), true, false);
       }},
      {"add to favourites", false, [this](ScriptedDialogs&) { window->Add_Favorites(); }},
      {"remove from favourites", false, [this](ScriptedDialogs&) { window->Remove_Favorites(); }},
      {"remove the tag", false, [this](ScriptedDialogs&) { window->mnuRemoveTag_Click(); }},
      {"decode to wav", false, [this](ScriptedDialogs&) { window->mnuDecodeToWav_Click(); }},
      {"join", true, [this](ScriptedDialogs&) { window->mnuJoinSelectedFiles_Click(); }},
      {"names from a list", false, [&](ScriptedDialogs& d) {
         d.answerText(renameList);
         window->mnuImportTxtFileToRename_Click();
       }},
      {"play", false, [](ScriptedDialogs&) { frmMainPlayback::cmdPlaySelected_Click(); }},
      {"enqueue", false, [](ScriptedDialogs&) { frmMainPlayback::mnuEnqueuetoWinamp_Click(); }},
      {"save as a playlist", false, [this](ScriptedDialogs&) { EXPECT_FALSE(modPlaylist::Save_Selected(root.file("sel.m3u"))); }},
      {"to my playlist", false, [](ScriptedDialogs&) { EXPECT_TRUE(modPlaylist::selectedTrackIds().isEmpty()); }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    window->ListView1->setSelected(1, true);
    // Gathering the selection fills SelectedFiles and SelectedIDs. Taking the row's mark away
    // afterwards does not empty them, so a command that trusts these lists would act on the track.
    ASSERT_EQ(modListview::Get_SelectedFiles(), 1);
    window->ListView1->setSelected(1, false);
    statusBar.panels.clear();
    {
      // The block ends the life of this command's answers before the state is checked.
      ScriptedDialogs dialogs;
      c.run(dialogs);
      if (c.saysNone) {
        EXPECT_TRUE(dialogs.prompts().empty()) << dialogs.prompts().front().text.toStdString();
        EXPECT_EQ(statusBar.panels.value(1), "No Files Selected.");
      }
    }
    // Back to the one blank entry: the command has looked at the selection anew and found it
    // empty, so the old entries are gone for whatever comes next.
    EXPECT_EQ(modListview::SelectedFiles, QStringList{QString()});
    EXPECT_EQ(modListview::SelectedIDs, QVector<int>{0});
    EXPECT_TRUE(QFileInfo::exists(music("a.mp3")));
    EXPECT_EQ(column(a, kRow), stateBefore);
    EXPECT_EQ(tagOf(music("a.mp3")).Artist(), "Abba");
    for (const char* stat : {"rating", "fav", "playcount"}) EXPECT_EQ(modDB::Get_Stat(stat, a), 0) << stat;
    EXPECT_EQ(modDB::CurrentViewSQL, viewBefore);
    EXPECT_EQ(window->lblRateTrack->text(), starsBefore);
    EXPECT_EQ(window->lblMood->text(), moodBefore);
    // No entry in the section means that no playlist was registered, even if its file was never
    // written.
    EXPECT_EQ(modIni::GetINISection(modPlaylist::PlayListSection()), 0);
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.file("joined.mp3")));
    EXPECT_FALSE(QFileInfo::exists(root.file("sel.m3u")));
    EXPECT_FALSE(QFileInfo::exists(root.file("wav")));
    EXPECT_FALSE(QFileInfo::exists(root.file("cs/valve/mymp3")));
  }
  app::setHooks(nullptr);
  app::MainWindowLoaded = savedLoaded;
  ScriptedDialogs dialogs;
  window->mnuRename_Click();  // no box without exactly one row
  EXPECT_TRUE(dialogs.prompts().empty());
}

// With a folder per artist the copy's name need not repeat the artist: "Queen - Killer Queen.mp3"
// becomes "Queen/Killer Queen.mp3". The comparison ignores case, as "ABBA" and "Abba" show, while
// the name beginning with "U2" stays as it is.
TEST_F(FileOperationsTest, PerArtistCopyDropsTheFolderNameFromTheCopy) {
  struct Case {
    QString file, artist, expected;
  };
  const std::vector<Case> cases{
      {"Queen - Killer Queen.mp3", "Queen", "Queen/Killer Queen.mp3"},
      {"Killer Queen.mp3", "Queen", "Queen/Killer Queen.mp3"},
      {"U2 - One.mp3", "U2", "U2/U2 - One.mp3"},
      {"ABBA - Waterloo.mp3", "Abba", "Abba/Waterloo.mp3"},
  };
  const QString dest = root.file("stick/");
  QDir().mkpath(dest);
  for (const Case& c : cases) {
    window->ListView1->clearItems();
    addTrack(c.file, {"T", c.artist});
    ScriptedDialogs dialogs;
    // The first answer agrees to the copy, the second to a folder for each artist.
    dialogs.answer(ui::Answer::Yes);
    dialogs.answer(ui::Answer::Yes);
    modFileOperations::File_Operation_CopyFiles(dest, 1);
    EXPECT_TRUE(QFileInfo::exists(dest + c.expected)) << c.expected.toStdString();
    QFile::remove(dest + c.expected);
  }
  // The short name taken: the copy keeps its own name.
  window->ListView1->clearItems();
  // The shortened name would be Queen/Bicycle.mp3, which is occupied. The copy then falls back to
  // "Queen - Bicycle.mp3", and the file already there keeps its bytes.
  root.write("stick/Queen/Bicycle.mp3", "taken");
  addTrack("Queen - Bicycle.mp3", {"T", "Queen"});
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  dialogs.answer(ui::Answer::Yes);
  modFileOperations::File_Operation_CopyFiles(dest, 1);
  EXPECT_TRUE(QFileInfo::exists(dest + "Queen/Queen - Bicycle.mp3"));
  EXPECT_EQ(root.read("stick/Queen/Bicycle.mp3"), "taken");
}

TEST_F(FileOperationsTest, RenameListNamesTheSelectedFilesInOrder) {
  addTrack("one/a.mp3", {"A"});
  addTrack("two/b.mp3", {"B"});
  addTrack("two/c.mp3", {"C"});
  // The list promises four titles but leaves out number 2 and has one more than there are selected
  // files. The second file is therefore offered a name with an empty title, and number 4 is used
  // for nothing.
  const QString list = root.write("gold.txt", "[album]\r\ntracks=4\r\nartist=Abba\r\nalbum=Gold\r\n1=Waterloo\r\n"
                                              "3=Fernando\r\n4=Extra\r\n");
  ScriptedDialogs dialogs;
  dialogs.answerText(list);
  // Yes, No, Yes for the three files in list order. A fourth question would find no answer.
  dialogs.answer(ui::Answer::Yes);
  dialogs.answer(ui::Answer::No);
  dialogs.answer(ui::Answer::Yes);
  window->mnuImportTxtFileToRename_Click();
  EXPECT_TRUE(QFileInfo::exists(music("one/Abba - Waterloo - Gold.mp3")));
  EXPECT_TRUE(QFileInfo::exists(music("two/b.mp3")));  // answered No; "Abba -  - Gold.mp3" not taken
  // Prompt 0 is the file picker and prompt 1 the first rename, so this is the second. The two
  // spaces in "Abba -  - Gold.mp3" are where the missing title would be.
  EXPECT_EQ(dialogs.prompts()[2].text, "Rename File; 2\r\n" + music("two/b.mp3") + "\r\n\r\n to \r\n\r\nAbba -  - Gold.mp3");
  EXPECT_TRUE(QFileInfo::exists(music("two/Abba - Fernando - Gold.mp3")));
  EXPECT_EQ(dialogs.prompts().back().text, "Finished Renaming Files.");
  EXPECT_EQ(dialogs.prompts()[0].title, "Open TextFile.");
}

TEST_F(FileOperationsTest, RenameListWithNothingSelectedShowsBothBoxes) {
  const QString list = root.write("gold.txt", "[album]\r\ntracks=1\r\nartist=Abba\r\nalbum=Gold\r\n1=SOS\r\n");
  ScriptedDialogs dialogs;
  dialogs.answerText(list);
  window->mnuImportTxtFileToRename_Click();
  // The three are the file picker, the error about the selection and the closing message, in that
  // order.
  ASSERT_EQ(dialogs.prompts().size(), 3u);
  EXPECT_EQ(dialogs.prompts()[1].text, "Error Importing Files, Selected Tracks.");
  EXPECT_EQ(dialogs.prompts()[2].text, "Finished Renaming Files.");
}

TEST_F(FileOperationsTest, EditWithTwoRowsAndJoinWithoutSelectionOrName) {
  addTrack("a.mp3", {"A"});
  addTrack("b.mp3", {"B"});
  ScriptedDialogs dialogs;
  // Both rows are still selected, as addTrack leaves them, and an editor is opened for a single
  // file.
  window->mnuMusicEditor_Click();
  EXPECT_EQ(dialogs.prompts().back().text, "Error Cant open File ");
  dialogs.answerText(QString());  // the save dialog cancelled
  window->mnuJoinSelectedFiles_Click();
  window->ListView1->setSelected(1, false);
  window->ListView1->setSelected(2, false);
  // Without a selection no name is asked for: nothing to join.
  const size_t asked = dialogs.prompts().size();
  // Compared with the count taken just before, as the earlier commands have already left their
  // prompts in the same record.
  window->mnuJoinSelectedFiles_Click();
  EXPECT_EQ(dialogs.prompts().size(), asked);
  EXPECT_FALSE(QFileInfo::exists(root.file("joined.mp3")));
}

// A stand-in encoder first on the search path: it logs its arguments and writes a small RIFF
// file to its last argument, then ends with the exit code given.
class StubEncoder {
public:
  // Writes a shell script named lame and puts its folder at the front of PATH, so a search by name
  // finds it before a real one. PATH is changed for the whole process, so the object has to live
  // as long as the commands that should use it.
  explicit StubEncoder(int exitCode) : savedPath_(qgetenv("PATH")) {
    QFile f(dir_.filePath("lame"));
    f.open(QIODevice::WriteOnly);
    // The loop over the arguments leaves the last one in "last", which is the output file. The
    // script writes it even when it is told to fail, so the caller has something to clean up after
    // a bad exit code.
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nfor last; do :; done\nprintf 'RIFF\\044\\0\\0\\0WAVE' > \"$last\"\nexit %2\n")
                .arg(dir_.filePath("calls.log"))
                .arg(exitCode)
                .toUtf8());
    f.close();
    // Without the execute right the search along PATH would pass this script over.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + savedPath_);
  }
  ~StubEncoder() { qputenv("PATH", savedPath_); }
  // One line for each start, so the size is the number of starts. The list is empty if the script
  // has never run.
  QStringList calls() const {
    QFile f(dir_.filePath("calls.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
  }

private:
  QTemporaryDir dir_;
  QByteArray savedPath_;
};

TEST_F(FileOperationsTest, DecodeToWavThroughTheEncoderOnce) {
  addTrack("song.mp3", {"S"});
  StubEncoder lame(0);
  ScriptedDialogs dialogs;
  window->mnuDecodeToWav_Click();
  const QString wav = root.file("wav/song.wav");
  ASSERT_TRUE(QFileInfo::exists(wav));
  EXPECT_TRUE(root.read("wav/song.wav").startsWith("RIFF"));
  ASSERT_EQ(lame.calls().size(), 1);
  // The source follows the switches and is followed by a space; the output comes after it and is
  // not compared, since it need not be the final name.
  EXPECT_TRUE(lame.calls()[0].startsWith("--decode -S -b 128 " + music("song.mp3") + " "));
  EXPECT_EQ(root.read("wav/testdecodewav.m3u").contains(wav.toUtf8()), true);
  window->mnuDecodeToWav_Click();
  EXPECT_EQ(lame.calls().size(), 1);  // the WAV is there: nothing started
  // Hidden files are counted too: the WAV and the playlist are all there is, so no temporary file
  // of the decoding is left.
  EXPECT_EQ(QDir(root.file("wav")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FileOperationsTest, AFailingEncoderLeavesNoWav) {
  addTrack("song.mp3", {"S"});
  StubEncoder lame(1);
  // The encoder has written its output and then ended with 1. The empty result reports that, and
  // the half-made file must be gone.
  EXPECT_EQ(modMp3Decode::Decode_Mp3File(music("song.mp3"), root.file("wav/")), "");
  EXPECT_EQ(lame.calls().size(), 1);
  EXPECT_TRUE(QDir(root.file("wav")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Mp3Encoder, PropertiesKeepTheirRules) {
  clsMp3 mp3;
  // A switch text always ends in one space, so that the next argument can be put behind it: "-b
  // 128" gets one, "-S " has it, and the empty text becomes a single space.
  for (const auto& [in, out] : std::vector<std::pair<QString, QString>>{{"", " "}, {"-b 128", "-b 128 "}, {"-S ", "-S "}}) {
    mp3.MP3Switches(in);
    EXPECT_EQ(mp3.MP3Switches(), out) << in.toStdString();
  }
  // The number names what is missing: 2 while there is no source, 3 once a source is set and
  // nothing else is.
  EXPECT_EQ(mp3.MP3Encode(nullptr), 2);
  mp3.SrcFilename("/a.mp3");
  EXPECT_EQ(mp3.MP3Encode(nullptr), 3);
  try {
    mp3.SrcFilename("");
    // Reached if the setter accepts an empty name, which would otherwise let the test pass without
    // any exception.
    ADD_FAILURE() << "no error";
  } catch (const vb::VbError& e) {
    // The constant is larger than an int can hold as a positive number. The cast gives it the
    // negative value that number() returns.
    EXPECT_EQ(e.number(), int(0x80040FA0));
    EXPECT_EQ(e.description(), "Class MP3 - Invalid Source Filename!");
  }
  // The refused empty name has not replaced the earlier one.
  EXPECT_EQ(mp3.SrcFilename(), "/a.mp3");
}

// "abba gold" begins with the same letters as "abba". The rows must be matched by the folder with
// its slash, or the track in the neighbouring folder would be given a path where no file is.
TEST_F(FileOperationsTest, MoveFolderTakesOnlyTheRowsBelowThatFolder) {
  const int inside = addTrack("abba/a.mp3", {"A"});
  const int deeper = addTrack("abba/live/b.mp3", {"B"});
  const int other = addTrack("abba gold/c.mp3", {"C"});
  const int queen = addTrack("queen/q.mp3", {"Q"});
  const QString dest = root.file("moved");
  QDir().mkpath(dest);
  modPlaylist::RenamedFiles.clear();
  ScriptedDialogs dialogs;
  dialogs.answerText(dest + "/");
  dialogs.answer(ui::Answer::Yes);
  // One selected track names the folder; the one in its sub-folder is not selected and moves all
  // the same.
  select({inside});
  window->cmdMoveFolder_Click();
  EXPECT_EQ(column(inside, "file"), dest + "/abba/a.mp3");
  EXPECT_EQ(column(deeper, "file"), dest + "/abba/live/b.mp3");
  EXPECT_TRUE(QFileInfo::exists(dest + "/abba/live/b.mp3"));
  EXPECT_EQ(column(other, "file"), music("abba gold/c.mp3"));
  // The playlists follow the moved tracks at their next update.
  ASSERT_EQ(modPlaylist::RenamedFiles.size(), 2);
  EXPECT_EQ(modPlaylist::RenamedFiles[0].OldPath, music("abba/a.mp3"));

  // The list's rows follow the files they moved; the others keep theirs.
  QStringList keys;
  // The order of the rows is part of the check: the moved rows change their path in place.
  for (int i = 1; i <= window->ListView1->itemCount(); ++i) keys << window->ListView1->itemKey(i);
  EXPECT_EQ(keys, (QStringList{QString::number(inside) + '|' + dest + "/abba/a.mp3",
                               QString::number(deeper) + '|' + dest + "/abba/live/b.mp3",
                               QString::number(other) + '|' + music("abba gold/c.mp3"),
                               QString::number(queen) + '|' + music("queen/q.mp3")}));

  // The list's popup command is the same command.
  dialogs.answerText(dest + "/");
  dialogs.answer(ui::Answer::Yes);
  select({queen});
  EXPECT_TRUE(window->mnuPopup->mnuMoveFolder->isEnabled());
  window->mnuPopup->mnuMoveFolder->trigger();
  EXPECT_EQ(column(queen, "file"), dest + "/queen/q.mp3");
  // The folder itself has to be gone, not just emptied.
  EXPECT_FALSE(QFileInfo::exists(music("queen")));
}

TEST_F(FileOperationsTest, CopyFolderCopiesTheSelectedTracksFolderAndLeavesTheLibrary) {
  const int inside = addTrack("abba/a.mp3", {"A"});
  addTrack("abba/live/b.mp3", {"B"});
  const QString dest = root.file("copies");
  QDir().mkpath(dest);
  select({inside});
  ScriptedDialogs dialogs;
  dialogs.answerText(dest + "/");
  dialogs.answer(ui::Answer::Yes);
  window->mnuPopup->mnuCopyFolder->trigger();
  EXPECT_EQ(dialogs.prompts().at(1).title, QStringLiteral("Warning"));
  EXPECT_EQ(root.read("copies/abba/live/b.mp3"), root.read("music/abba/live/b.mp3"));
  EXPECT_TRUE(QFileInfo::exists(music("abba/a.mp3")));
  EXPECT_EQ(column(inside, "file"), music("abba/a.mp3"));
  // The library still has the two tracks it had: the copies are not added to it.
  EXPECT_EQ(modDB::Get_RecordCount(), 2);

  // Into itself: refused with a message, nothing copied; No, and nothing selected, do nothing.
  dialogs.clear();
  // The destination lies two levels inside the folder to be copied, which would go on copying its
  // own copy. The picker and the confirmation come first, so the refusal is prompt 3.
  dialogs.answerText(music("abba/live/"));
  dialogs.answer(ui::Answer::Yes);
  window->mnuPopup->mnuCopyFolder->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 3u);
  EXPECT_TRUE(dialogs.prompts()[2].text.contains(QStringLiteral("the destination folder is the source folder or inside it")));
  EXPECT_FALSE(QFileInfo::exists(music("abba/live/abba")));
  dialogs.clear();
  dialogs.answerText(root.file("elsewhere/"));
  QDir().mkpath(root.file("elsewhere"));
  dialogs.answer(ui::Answer::No);
  window->mnuPopup->mnuCopyFolder->trigger();
  EXPECT_TRUE(QDir(root.file("elsewhere")).isEmpty());
  dialogs.clear();
  select({});
  window->mnuPopup->mnuCopyFolder->trigger();
  EXPECT_TRUE(dialogs.prompts().empty()) << "no folder picker without a track";
}

// Move Folder and Copy Folder into a folder that already holds the folder's name, with the
// replace questions answered: each row must name its own file where it is now on disk (its
// statistics stay with it), and a foreign file of the same name is never taken for it.
TEST_F(FileOperationsTest, FolderMoveAndCopyRowsFollowTheFilesReallyMoved) {
  // Positions of the buttons in the replace question, as answerChoice expects them. Position 1 is
  // not used here.
  enum { Yes = 0, No = 2, Cancel = 3 };
  struct Case {
    const char* name;
    bool move;
    QStringList foreign;  // files already in the destination's folder of the same name
    std::vector<int> answers;  // the folder's own name is asked about first (Yes merges)
    QStringList moved;         // the tracks that end up in the destination
  };
  const std::vector<Case> cases{
      {"move, all moved", true, {}, {}, {"a.mp3", "b.mp3", "c.mp3"}},
      {"move, No for one", true, {"b.mp3"}, {Yes, No}, {"a.mp3", "c.mp3"}},
      {"move, Cancel after the first file", true, {"b.mp3", "c.mp3"}, {Yes, Cancel}, {"a.mp3"}},
      {"copy, all copied", false, {}, {}, {}},
      {"copy, No for one", false, {"b.mp3"}, {Yes, No}, {}},
      {"copy, Cancel after the first file", false, {"b.mp3", "c.mp3"}, {Yes, Cancel}, {}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has an album and a destination of its own, so files left by one case cannot
    // collide with the next.
    const QString album = QStringLiteral("album%1").arg(++k);
    const QString dest = root.file(QStringLiteral("dest%1").arg(k));
    QMap<int, QString> nameOf;
    QMap<int, QByteArray> bytesOf;
    for (const QString name : {"a.mp3", "b.mp3", "c.mp3"}) {
      const int id = addTrack(album + u'/' + name, {name, "Abba", album});
      nameOf[id] = name;
      bytesOf[id] = root.read("music/" + album + u'/' + name);
      // The play count is the track's own id, so every track has a different one. If two rows were
      // mixed up, or a row were made anew, its count would no longer match.
      modDB::Set_Stat(QStringLiteral("playcount"), id, id);
    }
    for (const QString& name : c.foreign) root.write(QStringLiteral("dest%1/%2/%3").arg(k).arg(album, name), "foreign");
    QDir().mkpath(dest);
    // The map is ordered by id and the first track added is a.mp3, so this selects that one; the
    // whole folder is meant all the same.
    select({nameOf.firstKey()});
    ScriptedDialogs dialogs;
    dialogs.answerText(dest + u'/');
    dialogs.answer(ui::Answer::Yes);
    // The replace answers are queued after the folder and the confirmation. In "No for one" the
    // first Yes merges the folders and No keeps the foreign b.mp3.
    for (int answer : c.answers) dialogs.answerChoice(answer);
    if (c.move) window->mnuPopup->mnuMoveFolder->trigger();
    else window->mnuPopup->mnuCopyFolder->trigger();

    for (auto it = nameOf.cbegin(); it != nameOf.cend(); ++it) {
      const int id = it.key();
      // A track listed in moved is expected below the destination, any other at its old place. For
      // the copies that list is empty, so all rows stay.
      const QString where = c.moved.contains(it.value()) ? dest + u'/' + album + u'/' + it.value()
                                                         : music(album + u'/' + it.value());
      EXPECT_EQ(column(id, "file"), where) << it.value().toStdString();
      // Cutting off the root's length gives the path that root.read takes. The title in each tag
      // is the file's name, so the bytes tell a track from its neighbours and from "foreign".
      EXPECT_EQ(root.read(where.mid(root.path().size())), bytesOf[id]) << it.value().toStdString();
      EXPECT_EQ(modDB::Get_Stat(QStringLiteral("playcount"), id), id);
    }
    for (const QString& name : c.foreign)
      EXPECT_EQ(root.read(QStringLiteral("dest%1/%2/%3").arg(k).arg(album, name)), "foreign") << name.toStdString();
  }
}

// Move Folder onto another file system copies each file and then removes it: every row follows
// a file that really left, also when part of the folder cannot be removed; a file copied but
// still at its old place keeps its row there.
TEST_F(FileOperationsTest, MoveFolderAcrossFileSystemsRowsFollowEveryFileThatLeft) {
  struct Case {
    const char* name;
    const char* cannotRemove;  // under the moved folder: this folder and what is in it ("." the folder alone)
    bool realReadOnlyParent;   // the folder's parent made read-only instead (a normal user only)
    QStringList moved;
  };
  const std::vector<Case> cases{
      {"all removed", nullptr, false, {"a.mp3", "live/b.mp3"}},
      {"a sub-folder cannot be removed", "live", false, {"a.mp3"}},
      {"the folder itself cannot be removed", ".", false, {"a.mp3", "live/b.mp3"}},
      {"the folder's parent is read-only", nullptr, true, {"a.mp3", "live/b.mp3"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Skipped before the counter goes up, so no folders are made for a case that does not run.
    if (c.realReadOnlyParent && ::geteuid() == 0) continue;  // root removes from read-only folders
    const QString parent = QStringLiteral("parent%1").arg(++k);
    const QString album = music(parent + QStringLiteral("/album"));
    const QString dest = root.file(QStringLiteral("other%1").arg(k));
    QMap<QString, int> idOf;
    for (const QString name : {"a.mp3", "live/b.mp3"}) {
      idOf[name] = addTrack(parent + QStringLiteral("/album/") + name, {name, "Abba"});
      modDB::Set_Stat(QStringLiteral("playcount"), 7, idOf[name]);
    }
    QDir().mkpath(dest);
    modPlaylist::RenamedFiles.clear();
    // EXDEV is what the system answers to a rename between two file systems. Returning it each
    // time forces the way by copy and remove while all the files lie on one disk.
    fileops::setRenameFunctionForTests([](const QString&, const QString&) { return EXDEV; });
    // A "." is cleaned away and gives the album folder itself; "live" gives the folder below it.
    const QString blocked = c.cannotRemove ? QDir::cleanPath(album + u'/' + QLatin1String(c.cannotRemove)) : QString();
    // With "live" the files in that folder are refused too. With "." just the folder is, so its
    // files leave and both rows have to follow them.
    const bool below = c.cannotRemove && QLatin1String(c.cannotRemove) != QLatin1String(".");
    fileops::setRemoveFunctionForTests([blocked, below](const QString& path) {
      // The function gives 0 for success or an error number, like the rename one. What is not
      // blocked is really removed, so the checks on disk hold.
      if (!blocked.isEmpty() && (path == blocked || (below && path.startsWith(blocked + u'/')))) return EACCES;
      return std::remove(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
    });
    // Removing an entry needs the write right on the folder that holds it. Without it on the
    // parent, the files inside the album can go but the album folder cannot.
    if (c.realReadOnlyParent) QFile::setPermissions(music(parent), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    select({idOf["a.mp3"]});
    ScriptedDialogs dialogs;
    dialogs.answerText(dest + u'/');
    dialogs.answer(ui::Answer::Yes);
    window->mnuPopup->mnuMoveFolder->trigger();
    // Given back at once, so that the folder can be cleaned up later. For the other cases it
    // changes nothing that matters.
    QFile::setPermissions(music(parent), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An empty function brings the real calls back; left in place, these would be used by every
    // test that follows.
    fileops::setRemoveFunctionForTests({});
    fileops::setRenameFunctionForTests({});

    QStringList recorded;
    for (const modPlaylist::RenamedFile& r : std::as_const(modPlaylist::RenamedFiles)) recorded << r.OldPath;
    QStringList expectedRecorded;
    for (auto it = idOf.cbegin(); it != idOf.cend(); ++it) {
      const QString from = album + u'/' + it.key();
      const QString to = dest + QStringLiteral("/album/") + it.key();
      const bool moved = c.moved.contains(it.key());
      EXPECT_EQ(column(it.value(), "file"), moved ? to : from) << it.key().toStdString();
      EXPECT_TRUE(QFileInfo::exists(moved ? to : from)) << it.key().toStdString();
      EXPECT_EQ(QFileInfo::exists(from), !moved) << it.key().toStdString();
      // A track that could not be removed exists twice. Its row then names the old file, since
      // that one never left.
      EXPECT_TRUE(QFileInfo::exists(to)) << "copied either way: " << it.key().toStdString();
      EXPECT_EQ(modDB::Get_Stat(QStringLiteral("playcount"), it.value()), 7);
      if (moved) expectedRecorded << from;
    }
    // The order in which the files were moved is not fixed, while the expected paths come in the
    // order of the map's keys, which is sorted already.
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, expectedRecorded);
    // Whatever stays behind is told, once.
    const bool leftBehind = c.cannotRemove || c.realReadOnlyParent;
    // One message for the whole folder, however many files stay behind, and none when all of it
    // has gone.
    int told = 0;
    for (const auto& p : dialogs.prompts()) told += p.text.contains(QStringLiteral("after copying it")) ? 1 : 0;
    EXPECT_EQ(told, leftBehind ? 1 : 0);
  }
}

// The machine's own mount table with a free space the test sets.
class FixedSpace : public diskinfo::SystemTree {
public:
  qint64 available = 0;
  // Gives the same answer for any path, so the test need not know which mount the destination is
  // on.
  bool space(const QString&, qint64& total, qint64& free) const override {
    total = available + 1000000;
    free = available;
    return true;
  }
};

TEST_F(FileOperationsTest, CopyNeedsMoreFreeSpaceThanTheFilesTake) {
  addTrack("a.mp3", {"A"});
  addTrack("b.mp3", {"B"});
  const qint64 size = QFileInfo(music("a.mp3")).size() + QFileInfo(music("b.mp3")).size();
  // The test and the disk object share this one, so a new value of available takes effect without
  // building the disk object again.
  auto tree = std::make_shared<FixedSpace>();
  clsDiskInfo disk(tree);
  modFileOperations::setDiskInfo(&disk);
  const QString dest = root.file("stick/");
  QDir().mkpath(dest);
  // The boundary from both sides: free space equal to the files' size is refused, one byte more is
  // enough.
  for (qint64 available : {size, size + 1}) {
    tree->available = available;
    ScriptedDialogs dialogs;
    dialogs.answer(ui::Answer::Yes);
    dialogs.answer(ui::Answer::No);  // no artist folders: one copy of all
    modFileOperations::File_Operation_CopyFiles(dest, 2);
    if (available == size) {
      // At equal size the shortage is 0 bytes, and that is the amount the message names.
      EXPECT_EQ(dialogs.prompts().back().title, "Error: Not Enough Space");
      EXPECT_EQ(dialogs.prompts().back().text, "Error: Not Enough disk space for requested Operation.\r\n\r\n"
                                               "You need to free up at least " + modFileFunctions::Get_FileSize2(0));
      EXPECT_FALSE(QFileInfo::exists(dest + "a.mp3"));
    } else {
      EXPECT_TRUE(QFileInfo::exists(dest + "a.mp3"));
      EXPECT_TRUE(QFileInfo::exists(dest + "b.mp3"));
    }
  }
  // The object set above is a local of this test, so the module has to drop its pointer before the
  // test ends.
  modFileOperations::setDiskInfo(nullptr);
}

TEST(FileCopy, ChunkedCopyAtTheBlockBoundariesAndAFailureKeepsTheOldFile) {
  QTemporaryDir dir;
  // Empty, exactly one chunk, one byte over, and several chunks with a rest of 7 bytes. These are
  // the sizes at which a loop over chunks would lose or repeat its last piece.
  for (qint64 size : {qint64(0), modFileCopy::ChunkSize, modFileCopy::ChunkSize + 1, 3 * modFileCopy::ChunkSize + 7}) {
    QByteArray bytes(size, '\0');
    // Neighbouring bytes differ (0, 7, 14 and so on), so a shifted or missing byte shows in the
    // comparison.
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(i * 7);
    const QString src = dir.filePath("src.bin"), dst = dir.filePath("dst.bin");
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile::remove(dst);
    // A source without bytes is reported as a failure; all other sizes succeed.
    EXPECT_EQ(modFileCopy::Copy_FileChunked(src, dst), size > 0) << size;
    if (size > 0) {
      QFile d(dst);
      ASSERT_TRUE(d.open(QIODevice::ReadOnly));
      EXPECT_EQ(d.readAll(), bytes);
    }
  }
  const QString old = dir.filePath("old.bin");
  QFile o(old);
  ASSERT_TRUE(o.open(QIODevice::WriteOnly));
  o.write("old");
  o.close();
  // The source is missing, so the copy must fail before it touches the existing target; its
  // content is read back below.
  EXPECT_FALSE(modFileCopy::Copy_FileChunked(dir.filePath("missing.bin"), old));
  EXPECT_FALSE(modFileCopy::Copy_FileChunked(dir.filePath("src.bin"), dir.filePath("no/such/folder/x.bin")));
  QFile check(old);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), "old");
  EXPECT_TRUE(modFileCopy::Check_DriveWritable(dir.filePath("x.bin")));
  // Names with "$$$" are the copy's temporary files. None may remain, neither after a success nor
  // after the two failures.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("$$$").size(), 0);
}

}  // namespace

namespace {

// Game folders in a temporary home: documents, the registry store and the games' folders.
class GameExportTest : public FileOperationsTest {
protected:
  QTemporaryDir home;
  QByteArray savedHome, savedConfig;

  // The home and configuration folders are replaced before the base fixture builds the window, so
  // whatever it looks up there on the way is already the temporary one.
  void SetUp() override {
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    QDir().mkpath(home.path() + "/Documents");
    FileOperationsTest::SetUp();
  }
  void TearDown() override {
    // The window goes first, while the temporary home is still in force; after that the variables
    // get their former values.
    FileOperationsTest::TearDown();
    qputenv("HOME", savedHome);
    if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig);
  }
  // "<missing>" tells a file that is not there from one that is empty.
  QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
  }
};

TEST_F(GameExportTest, CounterStrikeExportsFifteenSlotsAndAnExactConfiguration) {
  const QString cs = home.path() + "/cs/";
  QDir().mkpath(cs + "valve");
  QDir().mkpath(cs + "cstrike");
  // Slot 1 already holds a file of 5 bytes under the name the export will use. The sizes compared
  // below show whether it was replaced.
  root.write("music/x/1.mp3", "stale");  // a same-named file is not what slot 1 gets
  QDir().mkpath(cs + "valve/mymp3");
  QFile::copy(music("x/1.mp3"), cs + "valve/mymp3/1.mp3");
  QStringList names;
  // Five tracks more than there are slots, so the export has to stop at 15 by itself.
  for (int i = 1; i <= 20; ++i) {
    QString name = QStringLiteral("Song %1.mp3").arg(i);
    // The shown name ends at the first dot: this one becomes "No". The next name has quotes and a
    // semicolon, which would end the quoted command in the configuration early or begin another
    // one.
    if (i == 5) name = "No. 5 Suite.mp3";
    if (i == 6) name = "Say \"Hi\"; quit.mp3";
    names << name;
    addTrack("cs/" + name, {QString::number(i)});
  }
  modIni::WriteINI("options", "cs", cs);
  ScriptedDialogs dialogs;
  window->mnuCS16_Click();

  const QStringList keys = modGeneral::CounterStrikeKeys();
  EXPECT_EQ(keys[10], "*");
  QString cfg, report;
  for (int i = 1; i <= 15; ++i) {
    QString shown = names[i - 1].section('.', 0, 0);
    QString safe = shown;
    // The configuration leaves these two signs out; the report is no command file and keeps them.
    safe.remove('"').remove(';');
    // For slot 1 this gives: alias playsong1 "mp3 play mymp3\1;echo Playing Mp3 file: Song 1". The
    // slot's number appears twice, and both places are filled by the first arg.
    cfg += QStringLiteral("alias playsong%1 \"mp3 play mymp3\\%1;echo Playing Mp3 file: %2\"\r\n").arg(i).arg(safe);
    cfg += QStringLiteral("bind \"%1\" \"playsong%2\"\r\n").arg(keys[i - 1]).arg(i);
    // Each line is put before the earlier ones, so the report begins with slot 15 and ends with
    // slot 1.
    report = "Key: " + keys[i - 1] + " will play " + shown + "\r\n" + report;
    EXPECT_EQ(QFileInfo(cs + QStringLiteral("valve/mymp3/%1.mp3").arg(i)).size(), QFileInfo(music("cs/" + names[i - 1])).size());
  }
  cfg += "bind \"KP_ENTER\" \"mp3 stop \"\r\n";
  EXPECT_EQ(readText(cs + "cstrike/userconfig.cfg"), cfg);
  EXPECT_TRUE(cfg.contains("Playing Mp3 file: No\""));
  EXPECT_EQ(readText(root.file("csreport.txt")), report + "\r\n");
  EXPECT_FALSE(QFileInfo::exists(cs + "valve/mymp3/16.mp3"));
  EXPECT_EQ(dialogs.prompts().back().title, "CS 1.6");

  // Nothing selected: the export keeps what is there.
  window->ListView1->clearItems();
  window->mnuCS16_Click();
  EXPECT_EQ(readText(cs + "cstrike/userconfig.cfg"), cfg);
  EXPECT_EQ(readText(root.file("csreport.txt")), report + "\r\n");
}

TEST_F(GameExportTest, UT2004ListsThePlaylistInItsOwnSectionAfterEveryExport) {
  const QString ut = home.path() + "/ut2004";
  QDir().mkpath(ut + "/System");
  QFile ini(ut + "/System/UPlaylists.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // A section of another playlist, with a value of its own. The export may add to this file but
  // must leave these lines as they are.
  ini.write("[Other StreamPlaylist]\r\nCurrent=2\r\nPlaylist=/x.mp3\r\n");
  ini.close();
  clsREg reg;
  reg.setHkey(HKEY_LOCAL_MACHINE);
  reg.setKeyRoot("Software\\Unreal Technology\\Installed Apps\\UT2004");
  reg.CreateKey("");
  // The game is found by this registry value, whose data is the game's folder. Another game
  // without such an entry stays disabled in the menu.
  ASSERT_TRUE(reg.SetRegistryValue("folder", ut, REG_SZ));
  // The window was created before the registry value was written, so its menus are set up once
  // more to notice the game.
  window->Setup_GameMenus();
  EXPECT_TRUE(window->mnuUT2004->isEnabled());
  EXPECT_FALSE(window->mnuBFVietnam->isEnabled());

  const QString savedPlaylists = app::UserPlaylistFolder;
  app::UserPlaylistFolder = root.file("playlists/tester/");
  addTrack("a.mp3", {"A"});
  addTrack("b.mp3", {"B"});
  ScriptedDialogs dialogs;
  dialogs.answerText("Mine");
  window->mnuUT2004_Click();
  window->ListView1->clearItems();
  addTrack("c.mp3", {"C"});
  // The same name again, with another track: the section of the first export must be replaced, not
  // doubled, so a.mp3 and b.mp3 are gone from it and c.mp3 stands alone.
  dialogs.answerText("Mine");
  window->mnuUT2004_Click();
  EXPECT_EQ(readText(ut + "/System/UPlaylists.ini").toStdString(),
            ("[Other StreamPlaylist]\r\nCurrent=2\r\nPlaylist=/x.mp3\r\n[Mine StreamPlaylist]\r\nCurrent=0\r\n"
            "bNeedSave=false\r\nPlaylist=" + music("c.mp3") + "\r\n").toStdString());
  EXPECT_TRUE(QFileInfo::exists(app::UserPlaylistFolder + "auto/Mine.m3u"));
  app::UserPlaylistFolder = savedPlaylists;
}

TEST_F(GameExportTest, StationsDocumentsFoldersAndMissingGames) {
  // The visible text and the stored data differ in case. The data is what ends the path in the
  // message below, "/Music/Stations/countryd/".
  EXPECT_EQ(window->mnuExportTheSims[3]->text(), "CountryD");
  EXPECT_EQ(window->mnuExportTheSims[3]->data().toString(), "countryd");
  EXPECT_EQ(window->mnuSims2.size(), 10);

  ScriptedDialogs dialogs;
  window->mnuExportTheSims_Click(3);  // nothing selected, no game
  // Both complaints are made one after the other: the empty selection does not keep the missing
  // folder from being told.
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[0].title, "No Files Selected");
  EXPECT_TRUE(dialogs.prompts()[1].text.startsWith("Cannot find The Sims Music Folder;\r\n\r\n"));
  EXPECT_TRUE(dialogs.prompts()[1].text.endsWith("/Music/Stations/countryd/"));
  dialogs.clear();
  window->mnuRCT3_Click();
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[1].text, "Error Exporting Music\r\n\r\n" + home.path() + "/Documents/My Music/RCT3/");

  const QString tracks = home.path() + "/Documents/GTA San Andreas User Files/User Tracks/";
  // The folder has to exist, or the command would stop with a message about it before it asks
  // about the copy.
  QDir().mkpath(tracks);
  addTrack("sa.mp3", {"SA"});
  dialogs.clear();
  dialogs.answer(ui::Answer::Yes);  // copy these?
  dialogs.answer(ui::Answer::No);   // artist folders?
  window->mnuGTASa_Click();
  // The question names the full folder below the temporary home, which shows that the documents
  // folder is derived from it.
  EXPECT_EQ(dialogs.prompts()[0].text, "Are you sure you want to Copy these to the folder\r\n" + tracks + "\r\n\r\n");
}

}  // namespace

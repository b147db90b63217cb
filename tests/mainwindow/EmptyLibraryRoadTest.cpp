// The main window's whole table of commands walked on a library with no rows: one that never had
// any (a newcomer's first start on an empty music folder), and one emptied in the open window,
// by Tools > Remove Kept Tracks with the only music disk away and by Delete of every row; with
// the disks writable, and (on the library that never had rows) with them read-only. Each command
// is started from its own control; none may tell "No current record" (in the status bar, the
// error log or a box), and on writable disks none may tell a failure at all: a library without
// rows is a library. What a command did is judged from the library file with the test's own SQL.
// As root the read-only disks are ext4 images turned read-only by the kernel, and each test runs
// itself again as a normal user (uid 65534), where the places lose their write permission.

#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "library/modDB.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "tags/modID3v2Tags.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/mainwindow/MainWindowRoad.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/UrlRecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Every text a status panel was given, in order.
struct StatusTexts : app::MainWindowHooks {
  QStringList texts;
  void setStatusText(int panel, const QString& text) override { texts << QString::number(panel) + u':' + text; }
  void setSplashStatus(const QString&) override {}
  void showPercent(const QString&) override {}
  void unloadAndEnd() override {}
  // The texts of panel 1, where a command says what it did or what failed.
  QStringList said() const {
    QStringList first;
    for (const QString& t : texts)
      if (t.startsWith(QStringLiteral("1:"))) first << t.mid(2);
    return first;
  }
};

// A user who says yes to every question and OK to every box, takes the offered text (a year where
// a year is asked), opens no file, and saves and picks in a folder of the test's.
class YesDialogs : public ui::Dialogs {
public:
  explicit YesDialogs(QString chosen) : chosen_(std::move(chosen)) { ui::setDialogs(this); }
  ~YesDialogs() override { ui::setDialogs(nullptr); }
  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon) override {
    shown << title + QStringLiteral(": ") + text;
    return buttons == ui::Buttons::YesNo || buttons == ui::Buttons::YesNoCancel ? ui::Answer::Yes : ui::Answer::OK;
  }
  int choose(const QString& text, const QString& title, const QStringList&, ui::Icon) override {
    shown << title + QStringLiteral(": ") + text;
    return 0;
  }
  QString input(const QString&, const QString& title, const QString& defaultText) override {
    return title.contains(QStringLiteral("Year"), Qt::CaseInsensitive) ? QStringLiteral("1999") : defaultText;
  }
  QString password(const QString&, const QString&) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override {
    return chosen_ + QStringLiteral("/empty.txt");
  }
  QString pickFolder(const QString&, const QString&) override { return chosen_; }
  QStringList shown;

private:
  QString chosen_;
};

bool tellsNoCurrentRecord(const QString& text) {
  return text.contains(QStringLiteral("No current record"), Qt::CaseInsensitive) ||
         text.contains(QStringLiteral("Error 3021 "));
}

class EmptyLibraryRoad : public LibraryTest {
protected:
  // The test run again by a normal user (uid 65534), with the files the program ships in a copy
  // that user can reach; as root only.
  void alsoAsNormalUser() {
    if (!asRoot) return;
    QProcessEnvironment env;
    env.insert(QStringLiteral("VEXO_TEST_SHIPPED"),
               reachableCopy(QDir::cleanPath(QStringLiteral(VEXO_SKINS_SOURCE "/.."))));
    if (!runThisTestAsNormalUser(env)) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  }

  void SetUp() override {
    asRoot = ::geteuid() == 0;
    LibraryTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    modLog::OpenErrorLogFile();
    for (const char* folder : {"music", "chosen", "temp", "screenshots", "lyrics", "dat", "playlists/tester"})
      ASSERT_TRUE(QDir().mkpath(root.file(QLatin1String(folder))));
    installShippedFiles(root);
    const QString settings = root.write(QStringLiteral("vexo.ini"), "[options]\r\n");
    modIni::UseINIFile(settings);
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), musicFolder()));
    app::UserPlaylistFolder = root.file(QStringLiteral("playlists/tester/"));
    for (const char* scheme : {"http", "https", "file"})
      QDesktopServices::setUrlHandler(QLatin1String(scheme), &opened, "open");
  }
  void TearDown() override {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    window.reset();
    modLog::CloseErrorLogFile();
    LibraryTest::TearDown();
  }

  QString musicFolder() const { return root.file(QStringLiteral("music/")); }
  QString stored(const QString& sql) { return libraryValueFromCopy(modDB::DatabasePath, sql); }
  int rows() { return stored(QStringLiteral("select count(*) from mytable")).toInt(); }
  QStringList logLines() { return errorLogLines(app::RootFolder); }

  void writeTrack(const QString& name, const QString& title) {
    Mp3Tags tags;
    tags.title = title;
    ASSERT_TRUE(writeMp3(musicFolder() + name, tags));
  }

  // The library as a start makes it, and the main window over it, as a start leaves it.
  void openWindow() {
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    window = std::make_unique<frmMain>();
    modListview::Create_ListViewColumns();
    modID3v2Tags::installFolderTagSource();
    app::setHooks(&status);
    app::MainWindowLoaded = true;
    window->Fill_GenreCombo();
    window->Setup_Ratings();
    window->Setup_moods();
    modTreeview::Setup_TreeCategories();
    modTreeview::Setup_Treeview();
    window->Setup_Bookmarks();
    window->Setup_SkinMenu();
    window->Setup_MusicFolders();
    // The start leaves a node chosen and its view shown: All, here.
    window->TreeView1->setCurrentItem(window->TreeView1->node(QStringLiteral("All")));
    window->Use_Treeview(QStringLiteral("All"));
  }

  // Starts the command from its own control; false when the window has none.
  bool start(const QString& name) {
    const mainwindow::Command* command = mainwindow::findCommand(name);
    return command && startFromItsControl(*window, *command, 1);
  }

  struct Told {
    QStringList said;  // panel 1's texts
    QStringList logged;
    QStringList boxes;
  };
  // Runs the command from its control with every box answered yes: what it told.
  Told run(const QString& name) {
    YesDialogs dialogs(root.file(QStringLiteral("chosen")));
    status.texts.clear();
    const qsizetype before = logLines().size();
    QSignalSpy ran(window.get(), &frmMain::commandRan);
    EXPECT_TRUE(start(name)) << "no control starts " << name.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 1) << name.toStdString() << " did not run on the window's one road";
    return {status.said(), logLines().mid(before), dialogs.shown};
  }

  // Every command of the table, from its own control, on the library as it is now (after
  // prepare, when given, has set the window up for it). Where the places it writes take writes,
  // none tells a failure; nowhere does one tell "No current record" or any other word of the
  // program's inner layers, and a failure told says why. libraryRows: the rows the library keeps
  // throughout (a library without rows keeps its list empty too).
  void walk(bool placesWritable, const std::function<void()>& prepare = {}, int libraryRows = 0) {
    // A window a command opens is used as a user would: its first button pressed, then closed.
    WindowsUser user;
    int walked = 0;
    for (const mainwindow::Command& command : mainwindow::commands()) {
      const QString name = QString::fromLatin1(command.name);
      // Exit ends the window the walk goes on in; the update check asks the network; a list
      // without rows has no row to double-click.
      if (name == QLatin1String("mnuExit") || name == QLatin1String("mnuUpdate") ||
          name == QLatin1String("ListView1_DblClick"))
        continue;
      SCOPED_TRACE(name.toStdString());
      ++walked;
      if (prepare) prepare();
      const Told told = run(name);
      const QString all = (told.said + told.logged + told.boxes).join(u'\n');
      EXPECT_FALSE(tellsNoCurrentRecord(all)) << all.toStdString();
      const QString shown = (told.said + told.boxes).join(u'\n');
      EXPECT_FALSE(tellsInternalText(shown)) << shown.toStdString();
      // A view or a selection the command lacks is said where it found none, never met as a
      // fault of the code.
      EXPECT_FALSE(tellsCodeFault(all)) << all.toStdString();
      // A text of work done names what it was done to.
      for (const QString& said : told.said)
        EXPECT_FALSE(said.contains(QStringLiteral("  as Favorite")) || said.trimmed() == QStringLiteral("Added Bookmark"))
            << said.toStdString();
      for (const QString& said : told.said) {
        if (!said.startsWith(QStringLiteral("Could not"))) continue;
        EXPECT_FALSE(placesWritable) << "a failure told where every place takes writes: " << said.toStdString();
        EXPECT_TRUE(givesAReason(said)) << "a failure told without the system's reason: " << said.toStdString();
      }
      EXPECT_EQ(rows(), libraryRows) << "the walk changed the library's rows";
      // The list and the tree stay as a library without rows shows them.
      if (libraryRows == 0) EXPECT_EQ(window->ListView1->itemCount(), 0);
    }
    EXPECT_GT(walked, 100);
  }

  bool asRoot = false;
  UrlRecorder opened;
  std::unique_ptr<frmMain> window;
  StatusTexts status;
};

// The tree's categories, the list and its status texts on a library without rows.
void expectShownAsEmpty(frmMain& window, const StatusTexts& status) {
  EXPECT_EQ(window.ListView1->itemCount(), 0);
  EXPECT_NE(window.TreeView1->node(QStringLiteral("All")), nullptr);
  for (const QString& text : status.texts) EXPECT_FALSE(tellsNoCurrentRecord(text)) << text.toStdString();
}

TEST_F(EmptyLibraryRoad, EveryCommandWorksOnALibraryThatNeverHadRows) {
  alsoAsNormalUser();
  openWindow();
  if (HasFatalFailure()) return;
  ASSERT_EQ(rows(), 0);
  // A newcomer's first Check For NewFiles on an empty music folder says what it found.
  const Told check = run(QStringLiteral("mnuCheckForNewFiles"));
  EXPECT_EQ(check.said.value(check.said.size() - 1), QStringLiteral("No New Files Found.")) << check.said.join(u'\n').toStdString();
  EXPECT_TRUE(check.logged.isEmpty()) << check.logged.join(u'\n').toStdString();
  window->Use_Treeview(QStringLiteral("All"));
  expectShownAsEmpty(*window, status);
  walk(true);
}

// The common case of one USB music disk: every track of the library is on it, and it is away
// (its mount point left empty). Remove Kept Tracks lets every row go and says so; with the disk
// back, Check For NewFiles in the same window adds the files again. As root the music folder is a
// disk of its own, unmounted and mounted again; as a normal user the folder is moved away and back.
TEST_F(EmptyLibraryRoad, RemoveKeptTracksThatEmptiesTheLibrarySaysSoAndTheFilesComeBackWithoutARestart) {
  alsoAsNormalUser();
  std::unique_ptr<FailingDisk> usb;
  if (asRoot) {
    usb = std::make_unique<FailingDisk>(musicFolder());
    if (!usb->whyNot().isEmpty()) GTEST_SKIP() << usb->whyNot().toStdString();
  }
  for (int i = 1; i <= 3; ++i) writeTrack(QStringLiteral("t%1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
  openWindow();
  if (HasFatalFailure()) return;
  const Told added = run(QStringLiteral("mnuCheckForNewFiles"));
  ASSERT_EQ(rows(), 3) << added.said.join(u'\n').toStdString();
  window->Use_Treeview(QStringLiteral("All"));
  ASSERT_EQ(window->ListView1->itemCount(), 3);

  // The disk goes away: its mount point is left empty.
  const QString away = root.file(QStringLiteral("usb-away"));
  if (usb) {
    ASSERT_TRUE(usb->unplug());
  } else {
    ASSERT_TRUE(QDir().rename(musicFolder(), away));
    ASSERT_TRUE(QDir().mkpath(musicFolder()));
  }
  ASSERT_TRUE(QDir(musicFolder()).isEmpty());
  const Told removed = run(QStringLiteral("mnuRemoveKeptTracks"));
  EXPECT_EQ(rows(), 0);
  const QString all = (removed.said + removed.logged).join(u'\n');
  EXPECT_FALSE(tellsNoCurrentRecord(all)) << all.toStdString();
  EXPECT_EQ(removed.said.value(removed.said.size() - 1), QStringLiteral("3 Kept Tracks Removed")) << all.toStdString();
  EXPECT_TRUE(removed.logged.isEmpty()) << all.toStdString();
  // The list on display no longer shows the tracks that went.
  expectShownAsEmpty(*window, status);
  walk(true);

  // The user looks at the whole library again, and the disk is back.
  window->TreeView1->setCurrentItem(window->TreeView1->node(QStringLiteral("All")));
  window->Use_Treeview(QStringLiteral("All"));
  if (usb) {
    ASSERT_TRUE(usb->plugIn());
  } else {
    ASSERT_TRUE(QDir().rmdir(musicFolder()));
    ASSERT_TRUE(QDir().rename(away, musicFolder()));
  }
  const Told back = run(QStringLiteral("mnuCheckForNewFiles"));
  EXPECT_EQ(rows(), 3) << back.said.join(u'\n').toStdString() << back.logged.join(u'\n').toStdString();
  EXPECT_EQ(back.said.value(back.said.size() - 1), QStringLiteral("Adding 3 New Files")) << back.said.join(u'\n').toStdString();
  EXPECT_TRUE(back.logged.isEmpty()) << back.logged.join(u'\n').toStdString();
  // The view on display lists them at once.
  EXPECT_EQ(window->ListView1->itemCount(), 3);
}

// Delete of every row, the list's own key: the files go to the trash and the rows with them.
TEST_F(EmptyLibraryRoad, EveryCommandWorksOnALibraryEmptiedByDeletingEveryRow) {
  alsoAsNormalUser();
  for (int i = 1; i <= 3; ++i) writeTrack(QStringLiteral("t%1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
  openWindow();
  if (HasFatalFailure()) return;
  run(QStringLiteral("mnuCheckForNewFiles"));
  ASSERT_EQ(rows(), 3);
  window->Use_Treeview(QStringLiteral("All"));
  ASSERT_EQ(window->ListView1->itemCount(), 3);
  // Select All, then the list's Delete key, as a user empties it.
  run(QStringLiteral("mnuSelectAll"));

  const Told deleted = run(QStringLiteral("keyDelete"));
  const QString all = (deleted.said + deleted.logged).join(u'\n');
  EXPECT_EQ(rows(), 0) << all.toStdString();
  EXPECT_TRUE(QDir(musicFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(tellsNoCurrentRecord(all)) << all.toStdString();
  for (const QString& said : deleted.said) EXPECT_FALSE(said.startsWith(QStringLiteral("Could not"))) << all.toStdString();

  window->Use_Treeview(QStringLiteral("All"));
  expectShownAsEmpty(*window, status);
  walk(true);
}

// The settings file's text as it is on disk.
QString settingsText() {
  QFile file(modIni::IniFile);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The whole table walked right after a start, as the start leaves the window: its last view shown
// (Favorites when none was chosen yet, as at a first start), no tree node and no row selected.
// Each command works on the view shown or says what it needs; none tells a word of the program's
// inner layers. The bookmark commands bookmark the view shown, and remove its bookmark; the
// favourite items store nothing and say what they need. Judged by the settings file's text and
// the library's rows read with the test's own SQL.
TEST_F(EmptyLibraryRoad, RightAfterAStartWithNoNodeSelectedEveryCommandWorksOnTheViewShownOrSaysWhatItNeeds) {
  alsoAsNormalUser();
  openWindow();
  if (HasFatalFailure()) return;
  const QString stats = QStringLiteral("select count(*) from ") + modDB::userTableStem(app::UserName) +
                        QStringLiteral("_statstable where fav = 1");
  struct Start {
    const char* shape;
    const char* lastView;  // the view the last run left; "" for none chosen yet
    const char* shown;     // the key of the view the start shows
    int tracks;            // the library's rows
    int favourites;        // of them favourites
  } starts[] = {
      {"a first start on an empty library", "", "Favorites", 0, 0},
      {"a later start, no view chosen yet, 3 favourites", "", "Favorites", 3, 3},
      {"a later start whose last view's node is gone", "Artist\\Z\\Zed", "Artist\\Z\\Zed", 3, 3},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.shape);
    if (rows() < start.tracks) {
      for (int i = 1; i <= start.tracks; ++i) writeTrack(QStringLiteral("t%1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
      run(QStringLiteral("mnuCheckForNewFiles"));
      ASSERT_EQ(rows(), start.tracks);
      window->Use_Treeview(QStringLiteral("All"));
      run(QStringLiteral("mnuSelectAll"));
      run(QStringLiteral("addfav"));
      ASSERT_EQ(stored(stats).toInt(), start.favourites);
    }
    const QString shown = QString::fromLatin1(start.shown);
    // As a start leaves the window: the last view shown, nothing selected.
    const auto asStarted = [&] {
      ASSERT_TRUE(modIni::WriteINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"), QLatin1String(start.lastView)));
      window->TreeView1->clearSelection();
      window->TreeView1->setCurrentItem(nullptr);
      for (int row : window->ListView1->selectedItemIndexes()) window->ListView1->setSelected(row, false);
      window->Get_LastView();
      ASSERT_EQ(window->TreeView1->selectedNode(), nullptr);
      ASSERT_TRUE(window->ListView1->selectedItemIndexes().isEmpty());
    };
    asStarted();
    if (HasFatalFailure()) return;
    EXPECT_EQ(window->ListView1->itemCount(), QString::fromLatin1(start.shown) == QLatin1String("Favorites") ? start.favourites : 0);

    // Tools > Add Bookmark, and the bookmark bar's "-": the view shown.
    const QString line = QStringLiteral("\r\n") + shown + u'=';
    asStarted();
    Told added = run(QStringLiteral("mnuAddBookmark"));
    EXPECT_EQ(added.said.value(added.said.size() - 1), QStringLiteral("Added Bookmark ") + shown) << added.said.join(u'\n').toStdString();
    EXPECT_TRUE(settingsText().contains(line + shown + QStringLiteral("\r\n"))) << settingsText().toStdString();
    asStarted();
    run(QStringLiteral("cmdRemoveBookMark"));
    EXPECT_TRUE(settingsText().contains(line + QStringLiteral("\r\n"))) << settingsText().toStdString();
    EXPECT_FALSE(settingsText().contains(line + shown)) << settingsText().toStdString();
    asStarted();
    added = run(QStringLiteral("cmdBookmark"));
    EXPECT_TRUE(settingsText().contains(line + shown + QStringLiteral("\r\n"))) << added.said.join(u'\n').toStdString();

    // The favourite items with no track chosen: nothing stored, and what they need is said.
    for (const char* item : {"addfav", "removefav", "keyAddFavourite", "keyRemoveFavourite"}) {
      asStarted();
      const Told told = run(QLatin1String(item));
      EXPECT_EQ(told.said.value(told.said.size() - 1), QStringLiteral("No Files Selected.")) << item << ": " << told.said.join(u'\n').toStdString();
      EXPECT_EQ(stored(stats).toInt(), start.favourites) << item;
    }

    walk(true, asStarted, start.tracks);
  }
}

// The library that never had rows on a data disk and a music disk that take no writes: a failure
// is told with its reason, never as "No current record". As root the library's disk and the disk
// of every other place are disks of their own that the kernel turns read-only; as a normal user
// the places lose their write permission, and the library keeps its own (one its user may not
// write is not opened at all).
class EmptyLibraryOnReadOnlyDisks : public EmptyLibraryRoad {
protected:
  void SetUp() override {
    if (::geteuid() == 0) {
      libraryDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("db")));
      if (!libraryDisk->whyNot().isEmpty()) GTEST_SKIP() << libraryDisk->whyNot().toStdString();
      placesDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("disk")));
      ASSERT_EQ(placesDisk->whyNot(), QString());
    }
    EmptyLibraryRoad::SetUp();
  }
  void TearDown() override {
    EmptyLibraryRoad::TearDown();
    if (!asRoot) makeWritable(root.file(QStringLiteral("disk")));
  }
  std::unique_ptr<FailingDisk> libraryDisk, placesDisk;
};

TEST_F(EmptyLibraryOnReadOnlyDisks, EveryCommandTellsAFailureWithItsReasonAndNoMissingRecord) {
  alsoAsNormalUser();
  // The places the commands write, on the disk that refuses.
  for (const char* folder : {"disk/chosen", "disk/temp", "disk/screenshots", "disk/lyrics", "disk/playlists/tester",
                             "disk/music", "disk/settings"})
    ASSERT_TRUE(QDir().mkpath(root.file(QLatin1String(folder))));
  for (const char* place : {"chosen", "temp", "screenshots", "lyrics", "music"}) {
    ASSERT_TRUE(QDir(root.file(QLatin1String(place))).removeRecursively());
    ASSERT_TRUE(QFile::link(root.file(QStringLiteral("disk/") + QLatin1String(place)), root.file(QLatin1String(place))));
  }
  app::UserPlaylistFolder = root.file(QStringLiteral("disk/playlists/tester/"));
  const QString settings = root.file(QStringLiteral("disk/settings/vexo.ini"));
  ASSERT_TRUE(QFile::copy(modIni::IniFile, settings));
  modIni::UseINIFile(settings);
  openWindow();
  if (HasFatalFailure()) return;
  window->Use_Treeview(QStringLiteral("All"));
  if (asRoot) {
    ASSERT_TRUE(libraryDisk->turnReadOnly());
    ASSERT_TRUE(placesDisk->turnReadOnly());
  } else {
    takeWriting(root.file(QStringLiteral("disk")));
  }
  walk(false);
}

}  // namespace

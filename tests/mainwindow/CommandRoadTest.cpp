// Every command of the main window's table runs through the one road: started from its own
// control (a menu item, a button, a toolbar item, a key, a click), it reaches frmMain::runCommand,
// and each one whose work writes, started where every place it writes refuses (the music disk
// and the data disk with the library, the settings, the playlists, the temporary files and the
// screenshots read-only), says in the status bar what failed and why in the system's words,
// writes that sentence into the error log, shows no box with Show Errors off, and shows what the
// file and the library hold, not what the command meant to make. The walk is over the table
// itself: a command added to it is walked, and a control taken out of the road fails it.
// The exports into other programs' folders (the games, Virtual DJ, the portable player) find
// those folders where the programs keep them, on the data disk.
// As root the disks are ext4 images turned read-only by the kernel; the test then runs itself
// again as a normal user (uid 65534), where the same places are folders and files without write
// permission.

#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "playback/MediaPlayerControl.h"
#include "playback/modPlaylist.h"
#include "playback/modPlaylist_MyPlaylist.h"
#include "tags/modID3v2Tags.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/QueryFixture.h"
#include "tests/mainwindow/MainWindowRoad.h"
#include "platform/system/clsREg.h"
#include "platform/system/modSpecialFolders.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/UrlRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// The words the suite shows for why a place was refused.
const char* const kReasons[] = {"Read-only file system", "Permission denied", "No space left on device",
                                "In use by another program", "No such file or directory"};

// A user who answers every box and picker at once: yes to every question, the offered text (a
// year where a year is asked), and places on the data disk for every file or folder to choose.
class AnsweringDialogs : public ui::Dialogs {
public:
  AnsweringDialogs(QString chosen, QString musicFile, QString textList, QString lyrics)
      : chosen_(std::move(chosen)), musicFile_(std::move(musicFile)), textList_(std::move(textList)),
        lyrics_(std::move(lyrics)) {
    ui::setDialogs(this);
  }
  ~AnsweringDialogs() override { ui::setDialogs(nullptr); }

  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon) override {
    shown << title + QStringLiteral(": ") + text;
    if (title == QStringLiteral("ERROR:")) ++errorBoxes;
    switch (buttons) {
      case ui::Buttons::YesNo:
      case ui::Buttons::YesNoCancel: return ui::Answer::Yes;
      default: return ui::Answer::OK;
    }
  }
  int choose(const QString&, const QString&, const QStringList&, ui::Icon) override { return 0; }
  QString input(const QString&, const QString& title, const QString& defaultText) override {
    if (title.contains(QStringLiteral("Year"), Qt::CaseInsensitive)) return QStringLiteral("1999");
    return QStringLiteral("Road ") + defaultText;
  }
  QString password(const QString&, const QString&) override { return {}; }
  QString openFile(const QString&, const QString& filter, const QString&) override {
    if (filter.contains(QStringLiteral("*.mp3"))) return musicFile_;
    if (filter.contains(QStringLiteral("*.txt"))) return textList_;
    if (filter.contains(QStringLiteral("*.lrc"))) return lyrics_;
    return {};
  }
  QString saveFile(const QString&, const QString& filter, const QString&, const QString&) override {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    const QString extension = star < 0 ? QStringLiteral("txt") : filter.mid(star + 2).section(u'|', 0, 0).section(u';', 0, 0);
    return chosen_ + QStringLiteral("/road.") + extension;
  }
  QString pickFolder(const QString&, const QString&) override { return chosen_; }

  QStringList shown;
  int errorBoxes = 0;

private:
  QString chosen_, musicFile_, textList_, lyrics_;
};

class CommandRoadTest : public LibraryTest {
protected:
  void SetUp() override {
    asRoot = ::geteuid() == 0;
    if (asRoot) {
      dataDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("db")));
      if (!dataDisk->whyNot().isEmpty()) GTEST_SKIP() << dataDisk->whyNot().toStdString();
      musicDisk = std::make_unique<FailingDisk>(root.file(QStringLiteral("romusic")));
      ASSERT_EQ(musicDisk->whyNot(), QString());
    }
    LibraryTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    modLog::OpenErrorLogFile();
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    for (const QString& link : std::as_const(documentLinks)) QFile::remove(link);
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    window.reset();
    modLog::CloseErrorLogFile();
    LibraryTest::TearDown();
    // Whatever a normal user's run left without write permission goes with the test's folder.
    if (!asRoot)
      for (const char* place : {"db", "romusic"}) makeWritable(root.file(QLatin1String(place)));
  }

  int addTrack(const QString& path, const QString& title) {
    Mp3Tags tags;
    tags.title = title;
    tags.artist = QStringLiteral("Band");
    tags.album = QStringLiteral("Disc");
    tags.year = QStringLiteral("1980");
    tags.genre = QStringLiteral("17");  // Rock, by its number
    tags.track = QStringLiteral("7");
    tags.withV1 = true;
    EXPECT_TRUE(writeMp3(path, tags));
    RecordInfo r;
    r.file = path;
    r.track = title;
    r.artist = tags.artist;
    r.album = tags.album;
    // The row differs from the tag in year, genre and track number, so a rescan has to write.
    r.year = 1970;
    r.genre = QStringLiteral("Pop");
    r.id = modDB::Add_File(r);
    EXPECT_GT(r.id, 0);
    records << r;
    return r.id;
  }
  void listAll() {
    window->ListView1->clearItems();
    for (const RecordInfo& r : std::as_const(records)) modListview::Add_ListViewItem(r);
    window->ListView1->flush();
    modListview::Get_DisplayedFiles();
  }
  int rowOf(int id) {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).key.section(u'|', 0, 0).toInt() == id) return i;
    return 0;
  }
  void select(int id) {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i) window->ListView1->setSelected(i, false);
    window->ListView1->setSelected(rowOf(id), true);
    window->ListView1_ItemClick();
  }
  QString stored(const QString& sql) { return libraryValueFromCopy(modDB::DatabasePath, sql); }
  QStringList logLines() {
    modLog::CloseErrorLogFile();
    const QStringList lines = QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    modLog::OpenErrorLogFile();
    return lines;
  }

  // Starts a command from its own control, as the user does; a double click lands on R's row.
  bool startFromItsControl(const mainwindow::Command& command) {
    return testing_support::startFromItsControl(*window, command, rowOf(trackR));
  }

  // The folders of other programs the exports write into, on the data disk: each game's own
  // music folder where the game's settings, the registry store or the documents folder name it,
  // Virtual DJ's folder and the portable player's folder.
  void installOtherPrograms() {
    const QString other = root.file(QStringLiteral("db/other/"));
    const auto folder = [&](const QString& path) {
      EXPECT_TRUE(QDir().mkpath(other + path)) << path.toStdString();
      return other + path;
    };
    // The games that keep their music under the documents folder, reached through links there.
    const QString documents = modSpecialFolders::Get_MyDocumentsFolder();
    ASSERT_FALSE(documents.isEmpty());
    ASSERT_TRUE(QDir().mkpath(documents));
    for (const QString& path :
         {QStringLiteral("Rockstar Games/GTA IV/User Music"), QStringLiteral("GTA San Andreas User Files/User Tracks"),
          QStringLiteral("My Music/RCT3"),
          QStringLiteral("Ea Games/The Sims 2/Music/") + window->mnuSims2.value(0)->data().toString()})
      folder(QStringLiteral("docs/") + path);
    for (const char* top : {"Rockstar Games", "GTA San Andreas User Files", "My Music", "Ea Games"}) {
      const QString link = documents + u'/' + QLatin1String(top);
      ASSERT_TRUE(QFile::link(other + QStringLiteral("docs/") + QLatin1String(top), link)) << link.toStdString();
      documentLinks << link;
    }
    // The games the registry store names.
    const auto machineKey = [](const char* key, const char* value, const QString& path) {
      clsREg reg;
      reg.setHkey(HKEY_LOCAL_MACHINE);
      reg.setKeyRoot(QString::fromLatin1(key));
      reg.CreateKey(QString());
      EXPECT_TRUE(reg.SetRegistryValue(QString::fromLatin1(value), path, REG_SZ)) << key;
    };
    machineKey("Software\\Unreal Technology\\Installed Apps\\UT2004", "folder", folder(QStringLiteral("ut2004/System")).chopped(7));
    machineKey("Software\\EA Games\\BattleField Vietnam", "GAMEDIR", folder(QStringLiteral("bfv/my music")).chopped(9));
    machineKey("Software\\Maxis\\SimCity 4", "Install Dir", folder(QStringLiteral("simcity4/Radio/Stations/") +
                                                                     window->mnuExportSimCity4.value(0)->text() +
                                                                     QStringLiteral("/Music"))
                                                                  .section(QStringLiteral("/Radio/"), 0, 0));
    window->Setup_GameMenus();
    machineKey("Software\\Maxis\\The Sims", "InstallPath",
               folder(QStringLiteral("sims/Music/Stations/") + window->mnuExportTheSims.value(0)->data().toString())
                   .section(QStringLiteral("/Music/"), 0, 0));
    // The games and programs the settings name, and the portable player.
    const QString options = QStringLiteral("options");
    EXPECT_TRUE(modIni::WriteINI(options, QStringLiteral("gtavicecitydir"), folder(QStringLiteral("gtavc/mp3")) + u'/'));
    folder(QStringLiteral("cs/cstrike"));
    EXPECT_TRUE(modIni::WriteINI(options, QStringLiteral("cs"), folder(QStringLiteral("cs/valve")).chopped(5)));
    EXPECT_TRUE(modIni::WriteINI(options, QStringLiteral("virtualdjpath"), folder(QStringLiteral("vdj"))));
    EXPECT_TRUE(modIni::WriteINI(options, QStringLiteral("mp3deviceserialnumber"), QStringLiteral("ABCD1234")));
    EXPECT_TRUE(modIni::WriteINI(options, QStringLiteral("mp3devicefolder"), folder(QStringLiteral("player"))));
    // A folder a game's command opens goes to no program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
  }

  bool asRoot = false;
  QStringList documentLinks;
  UrlRecorder opened;
  std::unique_ptr<FailingDisk> dataDisk, musicDisk;
  std::unique_ptr<frmMain> window;
  RecordingWindow statusBar;
  QVector<RecordInfo> records;
  int trackR = 0;
};

// How many slots a control's signal reaches. QObject keeps the count to itself; a pointer to its
// own member, taken through a class that makes it visible, reads it on any object without
// pretending the object is of another class.
struct ReceiversPeek : QObject {
  using QObject::receivers;
};
int receiversOf(const QObject* object, const char* signal) { return (object->*(&ReceiversPeek::receivers))(signal); }
int heard(const QAction* action) { return receiversOf(action, SIGNAL(triggered(bool))); }
int heard(const QAbstractButton* button) { return receiversOf(button, SIGNAL(clicked(bool))); }

// The slots of the window's own code a menu item reaches: those of the menus and toolbars that
// show it (Qt's own) are counted on an item of nothing, shown in the same places.
int ownSlots(QAction* action) {
  QAction bare;
  QList<QWidget*> shownIn;
  for (QObject* place : action->associatedObjects())
    if (auto* widget = qobject_cast<QWidget*>(place)) shownIn << widget;
  for (QWidget* widget : shownIn) widget->addAction(&bare);
  const int qts = heard(&bare);
  for (QWidget* widget : shownIn) widget->removeAction(&bare);
  return heard(action) - qts;
}

// Every menu item and button of the main window that starts anything starts it through the one
// road, and through it alone. The embedded player's own buttons (play and pause, stop, the
// lyrics switch and its mode) belong to the player, which works wherever it is placed.
TEST_F(CommandRoadTest, EveryControlOfTheWindowThatStartsACommandStartsItThroughTheTable) {
  modDB::openLibraryAtStartup();
  window = std::make_unique<frmMain>();
  const auto playersOwn = [this](QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
      if (w == static_cast<QWidget*>(window->MediaPlayer1) || w == window->picLyrics || w == window->cmdLyrics) return true;
    return false;
  };
  QStringList off;
  int onRoad = 0;
  for (QAction* action : window->findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || action->menu()) continue;
    const int own = ownSlots(action);
    const bool wired = action->property("vexoCommand").isValid();
    if (own > 0 && (!wired || own > 1)) off << name;
    onRoad += wired;
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    const QString name = button->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || qobject_cast<QToolBar*>(button->parentWidget()) ||
        playersOwn(button))
      continue;
    const int own = heard(button);
    const bool wired = button->property("vexoCommand").isValid();
    if (own > 0 && (!wired || own > 1)) off << name;
    onRoad += wired;
  }
  EXPECT_TRUE(off.isEmpty()) << "started off the road: " << off.join(QStringLiteral(", ")).toStdString();
  EXPECT_GT(onRoad, 100);
}

TEST_F(CommandRoadTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  // The same walk as a normal user, where the places refuse by their permissions.
  if (asRoot) {
    // The files the program ships lie in the source tree, which that user may not enter.
    QProcessEnvironment env;
    env.insert(QStringLiteral("VEXO_TEST_SHIPPED"),
               testing_support::reachableCopy(QDir::cleanPath(QStringLiteral(VEXO_SKINS_SOURCE "/.."))));
    if (!runThisTestAsNormalUser(env)) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  }
  const QString settings = root.file(QStringLiteral("db/settings/vexo.ini"));
  ASSERT_TRUE(root.write(QStringLiteral("db/settings/vexo.ini"), "[options]\r\n") == settings);
  modIni::UseINIFile(settings);
  modDB::openLibraryAtStartup();
  ASSERT_TRUE(modDB::MusicDB.isOpen());
  app::UserPlaylistFolder = root.file(QStringLiteral("db/playlists/tester/"));
  ASSERT_TRUE(QDir().mkpath(app::UserPlaylistFolder + QStringLiteral("myplaylist")));
  // The data folder's own places (temporary files, screenshots, lyrics) on the data disk.
  for (const char* folder : {"db/temp", "db/shots", "db/lyrics", "db/chosen", "db/dat"})
    ASSERT_TRUE(QDir().mkpath(root.file(QLatin1String(folder))));
  ASSERT_TRUE(QFile::link(root.file(QStringLiteral("db/dat")), root.file(QStringLiteral("dat"))));
  ASSERT_TRUE(QFile::link(root.file(QStringLiteral("db/temp")), root.file(QStringLiteral("temp"))));
  ASSERT_TRUE(QFile::link(root.file(QStringLiteral("db/shots")), root.file(QStringLiteral("screenshots"))));
  ASSERT_TRUE(QFile::link(root.file(QStringLiteral("db/lyrics")), root.file(QStringLiteral("lyrics"))));
  // The lists the Tools commands work from, the export templates and the skins, as the program
  // ships them.
  installShippedFiles(root);
  ASSERT_TRUE(QFileInfo::exists(root.file(QStringLiteral("vexo_moodgenresettings.ini"))));
  ASSERT_TRUE(modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"),
                               root.file(QStringLiteral("romusic/"))));

  window = std::make_unique<frmMain>();
  modListview::Create_ListViewColumns();
  modID3v2Tags::installFolderTagSource();
  app::setHooks(&statusBar);
  app::MainWindowLoaded = true;
  trackR = addTrack(root.file(QStringLiteral("romusic/r.mp3")), QStringLiteral("R"));
  const int trackS = addTrack(root.file(QStringLiteral("romusic/s.mp3")), QStringLiteral("S"));
  modDB::Set_Stat(QStringLiteral("fav"), 1, trackS);
  // A track the library keeps while its disk is away (its mount point left empty), for Remove
  // Kept Tracks to let go.
  addTrack(root.file(QStringLiteral("away/gone.mp3")), QStringLiteral("Gone"));
  ASSERT_TRUE(QFile::remove(root.file(QStringLiteral("away/gone.mp3"))));
  app::settings.PlayerMode = 2;
  // A file the library does not hold yet, for Check For NewFiles.
  Mp3Tags fresh;
  fresh.title = QStringLiteral("New");
  fresh.genre = QStringLiteral("Rock");
  ASSERT_TRUE(writeMp3(root.file(QStringLiteral("romusic/new.mp3")), fresh));
  // The value lists a scan keeps, which the exports read.
  for (const char* list : {"Artist", "Album", "Year", "genre"})
    root.write(QStringLiteral("db/dat/") + QLatin1String(list) + QStringLiteral(".dat"), "Band\r\nDisc\r\n1970\r\nPop\r\n");
  window->Fill_GenreCombo();
  window->Setup_Ratings();
  window->Setup_moods();
  modDB::Set_Stat(QStringLiteral("rating"), 2, trackR);
  modDB::Update_Record(trackR, QStringLiteral("mood"), QStringLiteral("3"));
  // A playlist of the user's with track R, its node and a bookmark, a joined file and a list of
  // names to rename by, all on the disks that will refuse.
  const QString rock = app::UserPlaylistFolder + QStringLiteral("myplaylist/Rock.txt");
  ASSERT_TRUE(modPlaylist::addToMyPlaylist({modPlaylist::playListEntry(trackR)}, rock));
  ASSERT_TRUE(modIni::WriteINI(modPlaylist::PlayListSection(), QStringLiteral("Rock"), rock));
  ASSERT_TRUE(modIni::WriteINI(QStringLiteral("bookmarks"), QStringLiteral("MyPlaylist\\Rock"), QStringLiteral("Rock")));
  const QString joined = root.write(QStringLiteral("romusic/pair.mp3"), "AAAABBBB");
  root.write(QStringLiteral("romusic/pair.ini"),
             "[vexojoinedfile]\r\ntotal=2\r\n1=4\r\n1_filename=one.mp3\r\n2=4\r\n2_filename=two.mp3\r\n");
  const QString renameList =
      root.write(QStringLiteral("db/chosen/t.txt"), "[album]\r\ntracks=1\r\nartist=Band\r\nalbum=Alb\r\n1=T\r\n");
  modTreeview::Setup_TreeCategories();
  modTreeview::Setup_Treeview();
  modTreeview::Add_Child(QStringLiteral("MyPlaylist"), QStringLiteral("MyPlaylist\\Rock"), QStringLiteral("Rock"), 58);
  window->Setup_Bookmarks();
  window->Setup_SkinMenu();
  listAll();
  // The statistics file a restore reads, a lyrics file to associate, a renamed track whose
  // playlists an update would follow.
  window->mnuXmlBackUp_Click();
  const QString lyrics = root.write(QStringLiteral("db/chosen/song.lrc"), "[00:01]la\r\n");
  modPlaylist::Add_RenamedFile(trackR, root.file(QStringLiteral("romusic/old.mp3")));
  root.write(QStringLiteral("db/playlists/tester/old.m3u"), root.file(QStringLiteral("romusic/old.mp3")).toUtf8() + "\r\n");
  modCRC::Update_FileCRC(trackR, root.file(QStringLiteral("romusic/r.mp3")));
  installOtherPrograms();
  if (HasFatalFailure()) return;

  // Every place the commands write refuses from now on.
  if (asRoot) {
    ASSERT_TRUE(dataDisk->turnReadOnly()) << "the data disk did not turn read-only";
    ASSERT_TRUE(musicDisk->turnReadOnly()) << "the music disk did not turn read-only";
  } else {
    // A library its user may not write is not opened at all, so the library keeps its
    // permissions here (the superuser's run makes its disk fail); every other place loses them.
    for (const char* place :
         {"romusic", "db/settings", "db/playlists", "db/temp", "db/shots", "db/lyrics", "db/chosen", "db/other"})
      takeWriting(root.file(QLatin1String(place)));
  }
  app::settings.ShowErrorsEnabled = false;
  const QStringList storedRow{QStringLiteral("R"), QStringLiteral("Band"), QStringLiteral("Disc"), QStringLiteral("1980")};
  const QStringList typed{QStringLiteral("Typed Title"), QStringLiteral("Typed Artist"), QStringLiteral("Typed Album"),
                          QStringLiteral("2001")};

  // A window a command opens is used as a user would: its first list set to the playlist Rock (or
  // its first entry), its first button pressed, then closed.
  WindowsUser user;

  QSignalSpy ran(window.get(), &frmMain::commandRan);
  int walked = 0;
  for (const mainwindow::Command& command : mainwindow::commands()) {
    const QString name = QString::fromLatin1(command.name);
    SCOPED_TRACE(name.toStdString());
    if (command.writes == mainwindow::WritesNothing) continue;
    if (!asRoot && (command.writes & ~unsigned(mainwindow::WritesLibrary | mainwindow::WritesBackup)) == 0) continue;
    ++walked;
    listAll();
    window->TreeView1->setCurrentItem(window->TreeView1->node(QStringLiteral("MyPlaylist\\Rock")));
    select(trackR);
    ASSERT_EQ(window->TagPanelFile(), root.file(QStringLiteral("romusic/r.mp3")));
    // The choices of the panel's lists that differ from what is stored; Play Selected with two
    // tracks, which it hands over in a list.
    window->cboGenre->setCurrentIndex(window->cboGenre->findText(QStringLiteral("Blues")));
    window->cboRatings->setCurrentIndex(4);
    window->cboMood->setCurrentIndex(5);
    if (name == QLatin1String("cmdPlaySelected")) window->ListView1->setSelected(rowOf(trackS), true);
    // A favourite is taken away from S, the favourite; S is added to the playlist that holds R.
    if (name == QLatin1String("removefav") || name == QLatin1String("keyRemoveFavourite") || name == QLatin1String("add"))
      select(trackS);
    // The user typed into the boxes before starting the command.
    window->txtTitle->setText(typed[0]);
    window->txtArtist->setText(typed[1]);
    window->txtAlbum->setText(typed[2]);
    window->txtYear->setText(typed[3]);
    AnsweringDialogs dialogs(root.file(QStringLiteral("db/chosen")), joined, renameList, lyrics);
    // The portable player is plugged in for the commands that copy onto it.
    std::optional<FakeDrives> drives;
    if (name.contains(QStringLiteral("ransfer"))) {
      drives.emplace();
      drives->add({QStringLiteral("PLAYER"), QStringLiteral("ABCD-1234"), 1 << 30, 1 << 29});
    }
    statusBar.panels.clear();
    ran.clear();
    const int linesBefore = logLines().size();

    ASSERT_TRUE(startFromItsControl(command)) << "no control starts it";
    QCoreApplication::processEvents();

    // On the one road.
    EXPECT_EQ(ran.size(), 1) << "its control does not run it through the window's one road";
    if (ran.size() != 1) continue;
    EXPECT_EQ(ran.at(0).at(0).toString(), name);
    // What failed and why.
    const QString status = statusBar.panels.value(1);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Could not"))) << "status: " << status.toStdString();
    bool why = false;
    for (const char* reason : kReasons) why = why || status.contains(QLatin1String(reason));
    EXPECT_TRUE(why) << "status gives no reason: " << status.toStdString();
    // Logged, and no box with Show Errors off.
    const QStringList lines = logLines();
    EXPECT_GT(lines.size(), linesBefore) << "no line in the error log";
    EXPECT_TRUE(lines.mid(linesBefore).join(u'\n').contains(status)) << lines.mid(linesBefore).join(u'\n').toStdString();
    EXPECT_EQ(dialogs.errorBoxes, 0);
    // Nothing shown as made: the list's row and the panel hold what the file and the library hold.
    EXPECT_EQ(stored(QStringLiteral("select artist from mytable where id = %1").arg(trackR)), QStringLiteral("Band"));
    if (const int row = rowOf(trackR); row > 0) {
      for (const QString& text : typed) EXPECT_FALSE(window->ListView1->item(row).subItems.contains(text));
    }
    // The boxes of a command on the file show its tag; the stars of one on the library its rating.
    const bool panelOnR = window->TagPanelFile() == root.file(QStringLiteral("romusic/r.mp3"));
    if (panelOnR && (command.writes & mainwindow::WritesLibrary))
      EXPECT_EQ(window->lblRateTrack->text(), QStringLiteral("Rating: ") + modDB::StandardRatingNames().value(2));
    if (panelOnR && (command.writes & mainwindow::WritesMusicFiles)) {
      EXPECT_EQ(window->txtTitle->text(), storedRow[0]);
      EXPECT_EQ(window->txtArtist->text(), storedRow[1]);
      EXPECT_EQ(window->txtAlbum->text(), storedRow[2]);
      EXPECT_EQ(window->txtYear->text(), storedRow[3]);
    }
    for (const QString& text : dialogs.shown) {
      EXPECT_FALSE(text.contains(QStringLiteral("success"), Qt::CaseInsensitive)) << text.toStdString();
    }
  }
  EXPECT_GT(walked, 0);
}

}  // namespace

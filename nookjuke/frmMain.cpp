/*
 * Runs the tray program: it builds the right-button menu, finds the playlists and favourite
 * tracks, and passes clicks on to the player functions in modGeneral. The constructor makes the
 * menu and registers the window and player; Form_Load then takes the instance lock, shows the
 * icon, reads the settings and fills the submenus, and returns false when the program should not
 * go on. Each filled menu item carries its full path as data, and the click handlers play that
 * path. Leaving goes through Form_Unload, except that an exit during the playlist search is first
 * handed back to Form_Load.
 */
#include "nookjuke/frmMain.h"

#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "nookjuke/frmAbout.h"
#include "nookjuke/modGeneral.h"
#include "nookjuke/modHotKey.h"
#include "nookjuke/modINI.h"
#include "nookjuke/modMRU.h"
#include "nookjuke/modSort.h"
#include "core/cDirEx.h"
#include "platform/base/TextFile.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ShownText.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/TrayIcon.h"
#include "platform/ui/ClosingWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace nookjuke {

namespace {
const QString crlf = QStringLiteral("\r\n");
// Items in each recent submenu; they sit at indexes 1 to 8 of their arrays.
constexpr int kRecentItems = 8;
}  // namespace

// Draws the icon in code, so no picture file is needed at run time. QPixmap needs a running GUI
// application, so this cannot be called before one exists.
QIcon frmMain::programIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2a, 0x6f, 0xb0));
  p.setPen(Qt::NoPen);
  // The circle stays one pixel inside the 32 by 32 picture, which leaves room for its smoothed
  // edge.
  p.drawEllipse(1, 1, 30, 30);
  // A quaver in white.
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(8, 19, 8, 6));
  p.drawRect(QRectF(14, 7, 2.5, 15));
  QPainterPath flag;
  flag.moveTo(16, 7);
  flag.cubicTo(20, 9, 24, 11, 22, 17);
  flag.cubicTo(21, 13, 19, 12, 16, 12);
  flag.closeSubpath();
  p.drawPath(flag);
  // Painting has to end before the pixmap is handed on, as the painter is still active on it until
  // then.
  p.end();
  return QIcon(pixmap);
}

// Builds the whole menu before Form_Load runs, because start-up only fills, shows or adds items.
// The player and tray pointers are kept as given and not deleted here.
frmMain::frmMain(media::Player* player, sys::TrayIcon* tray, QWidget* parent)
    : QMainWindow(parent), player_(player), tray_(tray) {
  setObjectName(QStringLiteral("frmMain"));
  // Both windows are registered by name; mnuAbout_Click opens the about box through this name. The
  // about box lives on the stack and is gone once exec returns.
  ui::registerClosingWindow(QStringLiteral("frmAbout"), [](QWidget* owner) { frmAbout(owner).exec(); });
  ui::registerClosingWindow(QStringLiteral("frmOptions"), [](QWidget*) { modGeneral::Show_Options(); });
  setWindowTitle(QStringLiteral("Form1"));
  setWindowIcon(programIcon());

  mnuLoadPlaylist = new QMenu(QStringLiteral("MyMenu"), this);
  mnuLoadPlaylist->setObjectName(QStringLiteral("mnuLoadPlaylist"));
  auto action = [this](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  auto submenu = [this](const char* name, const QString& caption) {
    QMenu* m = mnuLoadPlaylist->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    return m;
  };
  mnuPlayFavouriteList = action(mnuLoadPlaylist, "mnuPlayFavouriteList", QStringLiteral("Play Favourite List"));
  mnuFavTrack = submenu("mnuFavTrack", QStringLiteral("Play Fav Track"));
  // The first item of this array and of mnuPlaylist exists from the start at index 0; the Load_
  // methods add the others once the counts are known.
  newArrayItem(mnuFavTrack, mnuPlayFavTrack, &frmMain::mnuPlayFavTrack_Click);
  mnuLoad = submenu("mnuLoad", QStringLiteral("Load PlayList"));
  newArrayItem(mnuLoad, mnuPlaylist, &frmMain::mnuPlaylist_Click);
  mnuRecentFiles = submenu("mnuRecentFiles", QStringLiteral("Recent Files"));
  mnuRecentPlaylists = submenu("mnuRecentPlaylists", QStringLiteral("Recent PlayLists"));
  // A null placeholder takes index 0 in both recent arrays, so the items made below get indexes 1
  // to 8. Code that walks these arrays must start at 1.
  mnuFileMRU.append(nullptr);
  mnuFileMRU2.append(nullptr);
  for (int i = 1; i <= kRecentItems; ++i) {
    QAction* file = newArrayItem(mnuRecentFiles, mnuFileMRU, &frmMain::mnuFileMRU_Click);
    QAction* list = newArrayItem(mnuRecentPlaylists, mnuFileMRU2, &frmMain::mnuFileMRU2_Click);
    // Until the recent lists fill them, only the first item of each shows (with an empty caption).
    file->setVisible(i == 1);
    list->setVisible(i == 1);
  }
  // Disabled until the recent lists have an entry.
  mnuRecentFiles->menuAction()->setEnabled(false);
  mnuRecentPlaylists->menuAction()->setEnabled(false);
  mnuPlayControl = submenu("mnuPlayControl", QStringLiteral("Play Control"));
  mnuNextTrack = action(mnuPlayControl, "mnuNextTrack", QStringLiteral("Next Track"));
  mnuPreviousTrack = action(mnuPlayControl, "mnuPreviousTrack", QStringLiteral("Previous Track"));
  mnuPause = action(mnuPlayControl, "mnuPause", QStringLiteral("Pause"));
  mnuStop = action(mnuPlayControl, "mnuStop", QStringLiteral("Stop"));
  mnuAbout = action(mnuLoadPlaylist, "mnuAbout", QStringLiteral("About"));
  mnuSetup = action(mnuLoadPlaylist, "mnuSetup", QStringLiteral("Options"));
  mnuExit = action(mnuLoadPlaylist, "mnuExit", QStringLiteral("Exit"));

  connect(mnuPlayFavouriteList, &QAction::triggered, this, &frmMain::mnuPlayFavouriteList_Click);
  connect(mnuNextTrack, &QAction::triggered, this, &frmMain::mnuNextTrack_Click);
  connect(mnuPreviousTrack, &QAction::triggered, this, &frmMain::mnuPreviousTrack_Click);
  connect(mnuPause, &QAction::triggered, this, &frmMain::mnuPause_Click);
  connect(mnuStop, &QAction::triggered, this, &frmMain::mnuStop_Click);
  connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
  connect(mnuSetup, &QAction::triggered, this, &frmMain::mnuSetup_Click);
  connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);

  modGeneral::setMainWindow(this);
  modGeneral::setPlayer(player_);
  modMRU::setWindow(this);
  Form_Initialize();
}

// Releases the tray icon, hot keys and lock while the members still exist. The shared pointers are
// cleared only if they still refer to this window and its player, so a later registration is left
// alone.
frmMain::~frmMain() {
  Form_Terminate();
  if (modGeneral::mainWindow() == this) modGeneral::setMainWindow(nullptr);
  if (modGeneral::player() == player_) modGeneral::setPlayer(nullptr);
}

// The handler receives the item's position at the time it was made: 0 in an empty array, 1 after a
// placeholder. The number is captured by value, so items may be appended, but removing or
// reordering them would make clicks read the wrong entry.
QAction* frmMain::newArrayItem(QMenu* menu, QVector<QAction*>& array, void (frmMain::*handler)(int)) {
  const int index = static_cast<int>(array.size());
  QAction* item = menu->addAction(QString());
  connect(item, &QAction::triggered, this, [this, handler, index] { (this->*handler)(index); });
  array.append(item);
  return item;
}

// The search object is a child of the window and is deleted with it. Its signals must be connected
// before SearchForPlaylists runs, since that is the way the results arrive.
void frmMain::Form_Initialize() {
  DirEx = new cDirEx(this);
  connect(DirEx, &cDirEx::CurrentFile, this, &frmMain::DirEx_CurrentFile);
  connect(DirEx, &cDirEx::CurrentFolder, this, &frmMain::DirEx_CurrentFolder);
  connect(DirEx, &cDirEx::Finished, this, &frmMain::DirEx_Finished);
}

// Returns false when another copy holds the lock, when there is no notification area, or when the
// user chose Exit during the search. A failure inside the numbered steps skips the steps after it,
// but is reported and still returns true.
bool frmMain::Form_Load() {
  companion::openErrorLog();
  // 1. One copy per user and installation.
  instance_ = std::make_unique<sys::SingleInstance>(QStringLiteral("nookjuke"), app::RootFolder);
  // The lock object is dropped on refusal, so releaseEverything finds no instance_ to unlock.
  if (!instance_->tryLock()) {
    ui::msgBox(QStringLiteral("Program Already Running."), modGeneral::ProgramTitle(), ui::Icon::Warning);
    instance_.reset();
    return false;
  }
  // Without a notification area the program could not be reached at all.
  if (!tray_->isAvailable()) {
    ui::msgBox(QStringLiteral("nookjuke lives in the notification area (system tray) of the desktop, and this "
                              "desktop has none.") +
                   crlf + QStringLiteral("Start it on a desktop with a notification area."),
               modGeneral::ProgramTitle(), ui::Icon::Information);
    instance_.reset();
    return false;
  }
  try {
    // 2. The icon with its tip; the menu opens on the right button.
    tray_->setMenu(mnuLoadPlaylist);
    tray_->add(windowIcon(), QStringLiteral("Vexo Agent %1.%2").arg(VersionMajor).arg(VersionMinor));
    // 3.
    hide();
    // 4.
    modINI::InitINI();
    modMRU::GetFileMRU();
    // 5.
    modGeneral::CurrentUser = modGeneral::Get_UserName();
    // The user's name serves as the section of the settings read below, so it has to be known
    // before them.
    const QString& user = modGeneral::CurrentUser;
    // 6.
    if (::modIni::GetINI(user, QStringLiteral("usewallpaper")).isEmpty())
      ::modIni::WriteINI(user, QStringLiteral("usewallpaper"), QStringLiteral("0"));
    // 7.
    modGeneral::PlaylistFolder = ::modIni::GetINI(user, QStringLiteral("PlaylistFolder"));
    modGeneral::FavPlayList = ::modIni::GetINI(user, QStringLiteral("FavPlayList"));
    // 8.
    if (modGeneral::FavPlayList.isEmpty() || !companion::passesExistenceTest(modGeneral::FavPlayList)) {
      ui::msgBox(QStringLiteral("Please select your Favourite Playlist.") + crlf +
                     QStringLiteral("Your favourite list will be loaded for easy access."),
                 modGeneral::ProgramTitle(), ui::Icon::Information);
      modGeneral::Show_Options();
    } else {
      mnuPlayFavouriteList->setText(ui::literalCaption(modFileFunctions::Get_FileName(modGeneral::FavPlayList)));
      mnuPlayFavouriteList->setData(modGeneral::FavPlayList);
    }
    // 9. A value that is not a whole number counts as "0".
    modGeneral::Wallpaper = ::modIni::GetINI(user, QStringLiteral("Wallpaper"));
    bool whole = false;
    // "1" and " 2 " switch the wallpaper on; "0", "yes" and "1.5" leave it off, the last two
    // because toInt fails.
    const int use = ::modIni::GetINI(user, QStringLiteral("usewallpaper")).trimmed().toInt(&whole);
    modGeneral::UseWallpaper = whole && use != 0;
    if (modGeneral::UseWallpaper && !modGeneral::Wallpaper.isEmpty() &&
        companion::passesExistenceTest(modGeneral::Wallpaper))
      modGeneral::Set_Wallpaper(modGeneral::Wallpaper);
    // 10.
    SearchForPlaylists();
    // Exit was chosen while the search ran. mnuExit_Click only stopped the search, so the
    // unloading is done here, before any menu is filled.
    if (exitRequested_) {
      Form_Unload();
      return false;
    }
    // Sorting comes before the menu is filled, because the items take their order and numbers from
    // the list.
    modSort::Sort_ByFileName(PlayLists);
    // 11.
    Load_PlayListMenuArray();
    // Items are hidden first, and Setup_PlayListMenu shows again just those it fills.
    Hide_PlayListMenu();
    Setup_PlayListMenu();
    // 12., 13.
    const int count = Load_Fav_Tracks();
    // The count was taken before sorting and stays valid, as sorting is meant to change only the
    // order.
    modSort::Sort_ByFileName(modGeneral::FavTracks);
    if (count != 0) Load_FavTrackMenuArray(count);
    Setup_FavTrackMenu(count);
    // 14.
    for (const int key : {modHotKey::VK_PRIOR, modHotKey::VK_NEXT, modHotKey::VK_END, modHotKey::VK_HOME,
                          modHotKey::VK_DELETE})
      modHotKey::Set_HotKey(this, modHotKey::MOD_CONTROL, key);
  } catch (...) {
    vb::captureCurrentException();
  }
  // 15.
  modGeneral::Show_Error(QStringLiteral("Form_Load()"));
  return true;
}

// Restarts the list with an empty element at index 0, so found playlists begin at index 1. Without
// a playlist folder the list stays that way and the count is 0.
void frmMain::SearchForPlaylists() {
  PlayLists = {QString()};
  PlayListCount = 0;
  // Without a folder the search would walk the whole file system at every start.
  QString folder = modGeneral::PlaylistFolder;
  if (folder.isEmpty()) return;
  if (!folder.endsWith(u'/')) folder += u'/';
  DirEx->RecursiveSearch(true);
  DirEx->CaseSensitive(true);
  // Set around the search call so that mnuExit_Click can tell that Form_Load is still inside it
  // and must not be unloaded underneath.
  searching_ = true;
  // Results come in through DirEx_CurrentFile during this call; Form_Load uses the list right
  // after it returns.
  DirEx->SearchFile(folder + QStringLiteral("*.m3u"), 0, 0);
  searching_ = false;
}

// Count and list grow together: after two finds PlayListCount is 2 and PlayLists has three
// elements, counting the empty first one.
void frmMain::DirEx_CurrentFile(const QString& FolderPath, const QString& Filename, qint32) {
  ++PlayListCount;
  PlayLists.append(FolderPath + Filename);
}

void frmMain::DirEx_CurrentFolder(const QString&) {}

// Only a missing path is shown to the user; an error goes to the debug output, and other results
// pass silently.
void frmMain::DirEx_Finished(qint32, qint32 Result) {
  if (Result == cDirEx::StatusPathMissing)
    ui::msgBox(QStringLiteral("Path name does not exist."), modGeneral::ProgramTitle(), ui::Icon::Critical);
  else if (Result == cDirEx::StatusError)
    qDebug() << "Search did not finish due to error.";
}

// Fills FavTracks from index 1 with the playlist's tracks that pass the existence test, and
// returns how many there are.
int frmMain::Load_Fav_Tracks() {
  QStringList& tracks = modGeneral::FavTracks;
  tracks = {QString()};
  // Not set: the start-up has already asked for one.
  const QString& list = modGeneral::FavPlayList;
  if (list.isEmpty()) return 0;
  int count = 0;
  try {
    QStringList lines;
    if (!textfile::readLines(list, lines))
      vb::raise(QFileInfo::exists(list) ? vb::ErrPathFileAccess : vb::ErrFileNotFound,
                QStringLiteral("Cannot read ") + list);
    // Relative lines are resolved against the playlist's own folder: in /home/lists/fav.m3u the
    // line ../rock/a.mp3 becomes /home/rock/a.mp3.
    const QString folder = QFileInfo(list).absolutePath() + u'/';
    for (const QString& line : std::as_const(lines)) {
      if (line.isEmpty()) continue;
      const QString path = QDir::isAbsolutePath(line) ? line : QDir::cleanPath(folder + line);
      // Lines such as #EXTM3U are not recognised as such; they turn into paths in the playlist's
      // folder and are dropped when this test fails.
      if (!companion::passesExistenceTest(path)) continue;
      tracks.append(path);
      ++count;
    }
  } catch (...) {
    vb::captureCurrentException();
    // A partly read list is discarded, so the count of 0 and the list agree.
    tracks = {QString()};
    count = 0;
  }
  modGeneral::Show_Error(QStringLiteral("Load_Fav_Tracks()"));
  return count;
}

void frmMain::Load_PlayListMenuArray() {
  while (mnuPlaylist.size() < PlayListCount) newArrayItem(mnuLoad, mnuPlaylist, &frmMain::mnuPlaylist_Click);
}

// Item 0 is left visible, so the submenu still has an entry, with an empty caption, when no
// playlist was found.
void frmMain::Hide_PlayListMenu() {
  for (int i = 1; i < mnuPlaylist.size(); ++i) mnuPlaylist[i]->setVisible(false);
}

// Walks the playlists from index 1 and fills the items from 0, moving to the next item only when
// an entry is used. If the second of three files has vanished, items 0 and 1 get the first and
// third, numbered "0." and "1.". Load_PlayListMenuArray must have run before, or the item index
// could pass the end of the array.
void frmMain::Setup_PlayListMenu() {
  // Form_Load sets this item only when the stored favourite passed its test; here it takes
  // whatever FavPlayList holds after the options window.
  mnuPlayFavouriteList->setText(ui::literalCaption(modFileFunctions::Get_FileName(modGeneral::FavPlayList)));
  mnuPlayFavouriteList->setData(modGeneral::FavPlayList);
  int n = 0;
  for (int i = 1; i <= PlayListCount && i < PlayLists.size(); ++i) {
    const QString& entry = PlayLists.at(i);
    if (entry.isEmpty() || !companion::passesExistenceTest(entry)) continue;
    QAction* item = mnuPlaylist.at(n);
    item->setText(QString::number(n) + QStringLiteral(". ") + ui::literalCaption(modFileFunctions::Get_FileName(entry)));
    item->setData(entry);
    item->setVisible(true);
    ++n;
  }
}

void frmMain::Load_FavTrackMenuArray(int total) {
  try {
    while (mnuPlayFavTrack.size() < total) newArrayItem(mnuFavTrack, mnuPlayFavTrack, &frmMain::mnuPlayFavTrack_Click);
  } catch (...) {
    vb::captureCurrentException();
  }
  modGeneral::Show_Error(QStringLiteral(" Load_FavTrackMenuArray()"));
}

// Track i + 1 goes to item i, so three tracks fill items 0 to 2 with captions from "1." to "3.". A
// total larger than either array raises a subscript error, which is reported; a total of 0 changes
// nothing.
void frmMain::Setup_FavTrackMenu(int total) {
  try {
    for (int i = 0; i < total; ++i) {
      if (i >= mnuPlayFavTrack.size() || i + 1 >= modGeneral::FavTracks.size()) vb::raise(vb::ErrSubscript);
      const QString& track = modGeneral::FavTracks.at(i + 1);
      QAction* item = mnuPlayFavTrack.at(i);
      item->setVisible(true);
      item->setData(track);
      item->setText(QString::number(i + 1) + u'.' + ui::literalCaption(modFileFunctions::Get_FileName(track)));
    }
  } catch (...) {
    vb::captureCurrentException();
  }
  modGeneral::Show_Error(QStringLiteral("Setup_FavTrackMenu()"));
}

void frmMain::mnuPlayFavouriteList_Click() { modGeneral::Play_File(mnuPlayFavouriteList->data().toString()); }

void frmMain::mnuPlayFavTrack_Click(int index) {
  const QString tag = mnuPlayFavTrack.at(index)->data().toString();
  modGeneral::Play_File(tag);
  // An empty item would push a real entry out of the list.
  if (!tag.isEmpty()) modMRU::Add_FileMRU(tag);
}

// Playlists go into the second recent list, tracks into the first; an item without a path adds
// nothing.
void frmMain::mnuPlaylist_Click(int index) {
  const QString tag = mnuPlaylist.at(index)->data().toString();
  modGeneral::Play_File(tag);
  if (!tag.isEmpty()) modMRU::Add_FileMRU2(tag);
}

// The index starts at 1 here, so the null placeholder is never read. Playing from a recent list
// does not add the entry again.
void frmMain::mnuFileMRU_Click(int index) { modGeneral::Play_File(mnuFileMRU.at(index)->data().toString()); }

void frmMain::mnuFileMRU2_Click(int index) { modGeneral::Play_File(mnuFileMRU2.at(index)->data().toString()); }

// The codes the four control handlers pass to Play_control are 1 for stop, 2 for next, 3 for
// previous and 4 for pause.
void frmMain::mnuNextTrack_Click() { modGeneral::Play_control(2); }

void frmMain::mnuPreviousTrack_Click() { modGeneral::Play_control(3); }

void frmMain::mnuPause_Click() { modGeneral::Play_control(4); }

void frmMain::mnuStop_Click() { modGeneral::Play_control(1); }

void frmMain::mnuAbout_Click() { ui::openClosingWindow(QStringLiteral("frmAbout"), this); }

void frmMain::mnuSetup_Click() { modGeneral::Show_Options(); }

// During the search this only notes the wish and stops the search, and Form_Load unloads once the
// call returns. At other times it unloads at once and ends the event loop.
void frmMain::mnuExit_Click() {
  if (searching_) {
    exitRequested_ = true;
    DirEx->StopSearch();
    return;
  }
  Form_Unload();
  QCoreApplication::quit();
}

// Runs from Form_Unload and again from the destructor, so each step must bear being repeated. The
// lock goes last: another copy can start only after this one has given up its hot keys and icon.
void frmMain::releaseEverything() {
  if (player_) player_->stop();
  modHotKey::Release_HotKeys(this);
  if (tray_) tray_->remove();
  if (instance_) instance_->unlock();
}

// The flag makes repeated calls harmless here; Form_Terminate does not look at it.
void frmMain::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  releaseEverything();
}

void frmMain::Form_Terminate() { releaseEverything(); }

}  // namespace nookjuke

// The main window's recent-list menus and its Tools commands.

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modFileJoin.h"
#include "core/modGeneral.h"
#include "core/modMRU.h"
#include "browser/modListview.h"
#include "mainwindow/ScanCommands.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "mainwindow/modScreenshot.h"
#include "platform/base/Dialogs.h"
#include "platform/ui/ProgressBarTarget.h"
#include "platform/ui/modFileProperties.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

#include <optional>

namespace {

using modMRU::RecentList;

// The window's side of the recent lists: its three lists and the items of their menus.
class RecentMenus : public QObject, public modMRU::Host {
public:
  // The window is the Qt parent and so owns this object, which is deleted only while the window's
  // base classes are torn down. The lists and menu items of frmMain are gone by then, so the
  // destructor must not reach through window_.
  explicit RecentMenus(frmMain* window) : QObject(window), window_(window) { modMRU::setHost(this); }
  ~RecentMenus() override {
    // Clears the host only while it is still this object. Had another RecentMenus registered
    // since, an unconditional reset would cut modMRU off from that one.
    if (modMRU::host() == this) modMRU::setHost(nullptr);
  }
  // Hands out the address of the window's own list, so the caller changes it in place. The pointer
  // is good only as long as the window lives.
  QStringList* recentList(RecentList which) override {
    switch (which) {
      case RecentList::Files: return &window_->FileMRU;
      case RecentList::Playlists: return &window_->FileMRU2;
      // Views leaves the switch for the return below it, so the function has a result on every
      // path, and a value outside the enumeration ends at the third list too.
      case RecentList::Views: break;
    }
    return &window_->FileMRU3;
  }
  void showMenuItem(RecentList which, int index, const QString& caption, const QString& tag) override {
    // The index counts from 1. Slot 0 of each item list is a null pointer, so an index of 0 would
    // crash on the next line, and one past MaxEntries is out of range.
    QAction* item = items(which).at(index);
    item->setText(caption);
    // The tag is what a click uses: mnuFileMRU_Click and mnuFileMRU2_Click read it back from the
    // item's data and ignore the caption, which may therefore differ from it.
    item->setData(tag);
    item->setVisible(true);
  }
  // Hiding leaves the old caption and tag on the item; showMenuItem replaces both before the item
  // appears again.
  void hideMenuItem(RecentList which, int index) override { items(which).at(index)->setVisible(false); }

private:
  // Returns a reference to the window's vector, which must already be filled: at() has no item to
  // give from an empty one.
  const QVector<QAction*>& items(RecentList which) const {
    switch (which) {
      case RecentList::Files: return window_->mnuFileMRU;
      case RecentList::Playlists: return window_->mnuFileMRU2;
      case RecentList::Views: break;
    }
    return window_->mnuFileMRU3;
  }
  frmMain* window_;
};

QMenu* topMenu(QMenuBar* bar, const QString& name, const QString& caption) {
  // The loop is a lookup, not a walk: it returns the first match, and only an empty result falls
  // through to making the menu. Searching direct children alone keeps a submenu of the same name
  // from being taken for a menu of the bar.
  for (QMenu* menu : bar->findChildren<QMenu*>(name, Qt::FindDirectChildrenOnly)) return menu;
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

// Does not look for an existing menu as topMenu does, so a second call with the same name adds a
// second submenu.
QMenu* subMenu(QMenu* parent, const QString& name, const QString& caption) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

// Items 1 to 20 with empty captions, hidden until a list fills them; slot 0 stays empty.
QVector<QAction*> recentItems(QMenu* menu, const QString& name) {
  // The leading null makes a vector index equal the number of its menu item. With 20 entries the
  // vector has 21 slots, which is why the click handlers accept an index from 1 to size() - 1.
  QVector<QAction*> items{nullptr};
  for (int i = 1; i <= modMRU::MaxEntries; ++i) {
    QAction* item = menu->addAction(QString());
    // The object name carries the same number as the index, so mnuFileMRU[3] is named
    // "mnuFileMRU_3".
    item->setObjectName(name + u'_' + QString::number(i));
    item->setVisible(false);
    items << item;
  }
  return items;
}

}  // namespace

void frmMain::createRecentAndToolMenus() {
  QMenu* file = topMenu(menuBar(), QStringLiteral("mnuFile"), QStringLiteral("&File"));
  mnuRecentFiles = subMenu(file, QStringLiteral("mnuRecentFiles"), QStringLiteral("&Recent Files"));
  mnuFileMRU = recentItems(mnuRecentFiles, QStringLiteral("mnuFileMRU"));
  mnuPlaylists = subMenu(file, QStringLiteral("mnuPlaylists"), QStringLiteral("Recent Playlists"));
  // The entry seen in the File menu is the submenu's menuAction, so that is what has to be hidden.
  // The items below are still created, because the recent-list host needs them to exist.
  mnuPlaylists->menuAction()->setVisible(false);
  mnuFileMRU2 = recentItems(mnuPlaylists, QStringLiteral("mnuFileMRU2"));
  mnRecentViews = subMenu(file, QStringLiteral("mnRecentViews"), QStringLiteral("Recent Views"));
  mnuFileMRU3 = recentItems(mnRecentViews, QStringLiteral("mnuFileMRU3"));
  // No pointer is kept, as the window owns the object. It comes after the three item vectors are
  // filled, because its constructor registers it with modMRU, which may from then on ask for any
  // of their items.
  new RecentMenus(this);

  QMenu* tools = topMenu(menuBar(), QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
  mnuJoinSplit = subMenu(tools, QStringLiteral("mnuJoinSplit"), QStringLiteral("Join And Split Files"));
  mnuSplitFromJoinedFile = mnuJoinSplit->addAction(QStringLiteral("Split Files From Joined File"));
  mnuSplitFromJoinedFile->setObjectName(QStringLiteral("mnuSplitFromJoinedFile"));
  // The item parameter is a reference to the window's own member pointer, so one call both creates
  // the action and stores it in its field.
  auto command = [](QMenu* menu, QAction*& item, const char* name, const QString& caption) {
    item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
  };
  command(tools, mnuCheckForNewFiles, "mnuCheckForNewFiles", QStringLiteral("Check For NewFiles"));
  command(tools, mnuRemoveKeptTracks, "mnuRemoveKeptTracks", QStringLiteral("Remove Kept Tracks"));
  mnuGenerateMoodsMenu = subMenu(tools, QStringLiteral("mnuGenerateMoodsMenu"), QStringLiteral("Generate Moods"));
  command(mnuGenerateMoodsMenu, mnuGenerateMoods, "mnuGenerateMoods", QStringLiteral("Generate Moods By Genre"));
  command(mnuGenerateMoodsMenu, mnuGenerateMoodsonSelectedFiles, "mnuGenerateMoodsonSelectedFiles",
          QStringLiteral("Generate Moods on Selected Files"));
  mnuFileProcessing = subMenu(tools, QStringLiteral("mnuFileProcessing"), QStringLiteral("File Processing"));
  command(mnuFileProcessing, mnuReScanid3TrackNumber, "mnuReScanid3TrackNumber",
          QStringLiteral("ReScan ID3 Tag Track#"));
  command(mnuFileProcessing, mnuRescanMp3Genres, "mnuRescanMp3Genres", QStringLiteral("ReScan ID3 Tag Genres"));
  command(mnuFileProcessing, mnuRescanId3TagYears, "mnuRescanId3TagYears", QStringLiteral("ReScan ID3 Tag Years"));
  // createPlaybackControls adds to this submenu when the pointer is set. Were it to run first, it
  // would make a Lyrics menu of its own, and subMenu would then add a second one here.
  mnuLyrics = subMenu(tools, QStringLiteral("mnuLyrics"), QStringLiteral("Lyrics"));
  command(mnuLyrics, mnuGetLyricedFiles, "mnuGetLyricedFiles", QStringLiteral("Get Lyriced Files"));
  command(tools, mnuFindDuplicates, "mnuFindDuplicates", QStringLiteral("Find Duplicates"));
  command(tools, mnuSetupMusicFolders, "mnuSetupMusicFolders", QStringLiteral("Setup Music Folders"));
  tools->addSeparator();

  mnuScreenshot = tools->addAction(QStringLiteral("Screenshot"));
  mnuScreenshot->setObjectName(QStringLiteral("mnuScreenshot"));
  mnuScreenshot->setShortcut(QKeySequence(Qt::Key_F12));
}

void frmMain::mnuSplitFromJoinedFile_Click() {
  // A part that cannot be written is told with its folder and the system's reason, and no
  // extraction is said to have succeeded.
  std::optional<modGeneral::UserCommand> command;
  // The command is declared outside the try block so that it still exists when the catch block
  // reports. A local inside would be destroyed by the unwinding first.
  try {
    const QString joined = modGeneral::CDOpen(QStringLiteral("Select file to Extract Joined Files From."),
                                              QStringLiteral("Mp3 Files (.mp3)|*.mp3"));
    // An empty path means no file was chosen. The method leaves before the command is set up, so
    // nothing is reported.
    if (joined.isEmpty()) return;
    // The parts go into the folder of the joined file itself, and the same folder is given to the
    // command as the place a failure concerns.
    const QString folder = modFileFunctions::Get_FolderPath(joined);
    command.emplace(QStringLiteral("Could not split the files joined in ") + joined, folder);
    ui::ProgressBarTarget bar(ProgressBar1);
    const int n = modFileJoin::Split_JoinedFiles(joined, folder, &bar);
    // A count of 0 ends without a message box.
    if (n != 0)
      ui::msgBox(QString::number(n) + QStringLiteral(" Files Extracted successfully to Folder;\r\n") + folder,
                 QStringLiteral("Extract Files"), ui::Icon::Information);
  } catch (...) {
    // Qt does not support exceptions passing through its event loop, so a handler started by a
    // menu catches everything here and turns it into a report.
    modGeneral::Report_Failure(QStringLiteral("mnuSplitFromJoinedFile_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuScreenshot_Click() {
  // Said only when the picture was saved; a failure is the command's, told with the folder and why.
  if (!modScreenshot::Take_Screenshot(*this)) return;
  QApplication::beep();
  modGeneral::Set_StatusText(QStringLiteral("Screenshot Taken"));
}

// The one gate for the nine library commands below. They share a single flag, so while one runs a
// request for any of them is dropped, not queued. That can happen when the running command lets Qt
// process events.
void frmMain::runLibraryCommand(void (*command)()) {
  // The commands share the walker, the found files and the result arrays.
  if (libraryCommandBusy_) return;
  libraryCommandBusy_ = true;
  // The guard also resets the flag when the command throws; otherwise every later library command
  // would be refused. It is created after the busy check, so a refused call cannot clear the flag
  // of the one still running.
  const auto done = qScopeGuard([this] { libraryCommandBusy_ = false; });
  command();
}

void frmMain::mnuCheckForNewFiles_Click() { runLibraryCommand(scancommands::mnuCheckForNewFiles_Click); }
void frmMain::mnuRemoveKeptTracks_Click() { runLibraryCommand(scancommands::mnuRemoveKeptTracks_Click); }
void frmMain::mnuGenerateMoods_Click() { runLibraryCommand(scancommands::mnuGenerateMoods_Click); }
void frmMain::mnuGenerateMoodsonSelectedFiles_Click() {
  runLibraryCommand(scancommands::mnuGenerateMoodsonSelectedFiles_Click);
}
void frmMain::mnuReScanid3TrackNumber_Click() { runLibraryCommand(scancommands::mnuReScanid3TrackNumber_Click); }
void frmMain::mnuRescanMp3Genres_Click() { runLibraryCommand(scancommands::mnuRescanMp3Genres_Click); }
void frmMain::mnuRescanId3TagYears_Click() { runLibraryCommand(scancommands::mnuRescanId3TagYears_Click); }
void frmMain::mnuGetLyricedFiles_Click() { runLibraryCommand(scancommands::mnuGetLyricedFiles_Click); }
void frmMain::mnuFindDuplicates_Click() { runLibraryCommand(scancommands::mnuFindDuplicates_Click); }

void frmMain::mnuSetupMusicFolders_Click() {
  // The folders take effect at the next start; the window does not block the main window.
  if (setupMusicFolders_) {
    // A second request brings the open window forward instead of making another.
    setupMusicFolders_->raise();
    setupMusicFolders_->activateWindow();
    return;
  }
  auto* window = new frmSetupMusicDb(this);
  // The window deletes itself on closing, so setupMusicFolders_ has to read as null from then on;
  // otherwise the check at the top would lead to a deleted window.
  window->setAttribute(Qt::WA_DeleteOnClose);
  setupMusicFolders_ = window;
  window->show();
}

void frmMain::mnuProperties_Click() {
  try {
    const QString file = modListview::Get_SelectedFile();
    // A selected path that is not an existing file is passed over without a message.
    if (modFileFunctions::FileExists(file)) modFileProperties::Show_FileProperties(this, file);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuProperties_Click"), QStringLiteral("frmMain"), true);
  }
}

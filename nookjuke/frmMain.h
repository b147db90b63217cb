#pragma once
// nookjuke's main window: never shown. It runs the start-up, owns the tray icon with its pop-up
// menu and the player, and ends the program.

#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <memory>

class QAction;
class QMenu;
class cDirEx;

namespace media {
class Player;
}
namespace sys {
class SingleInstance;
class TrayIcon;
}  // namespace sys

namespace nookjuke {

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  static constexpr int VersionMajor = 0;
  static constexpr int VersionMinor = 3;
  static QIcon programIcon();

  frmMain(media::Player* player, sys::TrayIcon* tray, QWidget* parent = nullptr);
  ~frmMain() override;

  void Form_Initialize();
  // The start-up. False when the program must end at once (another copy runs, or the desktop has
  // no notification area); the caller then ends it.
  bool Form_Load();
  void Form_Unload();
  void Form_Terminate();

  void mnuPlayFavouriteList_Click();
  void mnuPlayFavTrack_Click(int index);
  void mnuPlaylist_Click(int index);
  void mnuFileMRU_Click(int index);
  void mnuFileMRU2_Click(int index);
  void mnuNextTrack_Click();
  void mnuPreviousTrack_Click();
  void mnuPause_Click();
  void mnuStop_Click();
  void mnuAbout_Click();
  void mnuSetup_Click();
  void mnuExit_Click();

  void Load_PlayListMenuArray();
  void Hide_PlayListMenu();
  void Setup_PlayListMenu();
  void Load_FavTrackMenuArray(int total);
  void Setup_FavTrackMenu(int total);

  // The playlists ("*.m3u", in lower case) of the playlist folder and its sub-folders, from
  // slot 1 (slot 0 stays empty). No folder set: no search.
  void SearchForPlaylists();
  void DirEx_CurrentFile(const QString& FolderPath, const QString& Filename, qint32 FileAttribute);
  void DirEx_CurrentFolder(const QString& FolderPath);
  void DirEx_Finished(qint32 FileCount, qint32 Result);
  // Fills modGeneral::FavTracks with the favourite playlist's existing tracks (relative lines
  // taken against the playlist's folder) and answers their number.
  int Load_Fav_Tracks();
  QStringList PlayLists{QString()};
  int PlayListCount = 0;
  cDirEx* DirEx = nullptr;

  // The recent lists, from slot 1 (slot 0 stays empty).
  QStringList FileMRU{QString()};
  QStringList FileMRU2{QString()};

  // The pop-up menu and its items.
  QMenu* mnuLoadPlaylist;
  QAction* mnuPlayFavouriteList;
  QMenu* mnuFavTrack;
  QVector<QAction*> mnuPlayFavTrack;
  QMenu* mnuLoad;
  QVector<QAction*> mnuPlaylist;
  QMenu* mnuRecentFiles;
  QVector<QAction*> mnuFileMRU;   // items 1 to 8; slot 0 unused
  QMenu* mnuRecentPlaylists;
  QVector<QAction*> mnuFileMRU2;  // items 1 to 8; slot 0 unused
  QMenu* mnuPlayControl;
  QAction* mnuNextTrack;
  QAction* mnuPreviousTrack;
  QAction* mnuPause;
  QAction* mnuStop;
  QAction* mnuAbout;
  QAction* mnuSetup;
  QAction* mnuExit;

  sys::TrayIcon* tray() const { return tray_; }
  bool unloaded() const { return unloaded_; }

private:
  QAction* newArrayItem(QMenu* menu, QVector<QAction*>& array, void (frmMain::*handler)(int));
  void releaseEverything();

  media::Player* player_;
  sys::TrayIcon* tray_;
  std::unique_ptr<sys::SingleInstance> instance_;
  bool unloaded_ = false;
  // Exit chosen while the search walks: the walk stops and the start-up ends the program.
  bool searching_ = false;
  bool exitRequested_ = false;
};

}  // namespace nookjuke

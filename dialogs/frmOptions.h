#pragma once
// vexo2's settings window: every change is written to [options] of "vexo.ini" and to
// app::settings at once; Exit writes the player mode. What the main window shows of them is
// announced through OptionsEvents, and the main window applies it.

#include "platform/ui/ClosingWindow.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace dialogs {
class OptionsEvents;
}

class frmOptions : public ui::ClosingWindow {
  Q_OBJECT
public:
  // Builds the window and runs its opening steps. Changes are announced through events, which
  // may be null (nothing is then announced).
  explicit frmOptions(QWidget* parent = nullptr, dialogs::OptionsEvents* events = nullptr);

  QGroupBox* Frame3;
  QLabel* Label1;
  QGroupBox* Frame1;
  QWidget* Picture1;
  QLabel* Label5;
  QVector<QRadioButton*> optPlayer;  // 0 Internal, 1 Winamp, 2 Windows Media Player
  QGroupBox* Frame4;
  QLabel* Label9;
  QLabel* Label4;
  QLabel* lblMp3DeviceStatus;
  QComboBox* cboRemoveableDrives;
  QLabel* lblDeviceFolder;
  QPushButton* cmdSetMp3Device;
  QPushButton* cmdSetNone;
  QLabel* lblFreeSpace;
  QCheckBox* chkShowFolder;
  QCheckBox* ckAutoSavePlaylists;
  QCheckBox* chkUseFilter;
  QCheckBox* chkBackupDB;
  QCheckBox* chkPlayCount;
  QCheckBox* chkShowBookmarkButton;
  QCheckBox* chkGridLines;
  QCheckBox* chkErrors;
  QCheckBox* chkCreateArtistFolders;
  QCheckBox* chkUseCheckBoxes;
  QCheckBox* chkStripDriveLetter;
  QCheckBox* chkUseCRC;
  QCheckBox* chkDontPlayBadSongs;
  QCheckBox* chkcheckForNewFiles;
  QLabel* Label2;
  QLineEdit* txtWinampPath;
  QPushButton* cmdWinampLocation;
  QLabel* Label7;
  QLineEdit* txtLyricEditor;
  QPushButton* cmdLyricEditor;
  QLabel* Label11;
  QLineEdit* txtMusicEditor;
  QPushButton* cmdMusicEditor;
  QLabel* Label12;
  QLineEdit* txtPlayListPrefix;
  QPushButton* cmdPlayListPrefix;
  QLabel* lblStatus;
  QPushButton* Command1;

  void Form_Load();
  void chkShowFolder_Click();
  void chkPlayCount_Click();
  void chkUseCRC_Click();
  void chkCreateArtistFolders_Click();
  void ckAutoSavePlaylists_Click();
  void chkUseFilter_Click();
  void chkShowBookmarkButton_Click();
  void chkGridLines_Click();
  void chkUseCheckBoxes_Click();
  void chkErrors_Click();
  void chkBackupDB_Click();
  void chkStripDriveLetter_Click();
  void chkcheckForNewFiles_Click();
  void chkDontPlayBadSongs_Click();
  void cmdWinampLocation_Click();
  void cmdLyricEditor_Click();
  void cmdMusicEditor_Click();
  void cmdPlayListPrefix_Click();
  void cmdSetMp3Device_Click();
  void cmdSetNone_Click();
  // Runs the window's command of that name (its table's) on the command road.
  void runCommand(const QString& name, int index = 0);
  void Label2_DblClick();
  // Exit: stores the player mode when it was changed, announces the settings and closes; a player
  // mode that could not be stored is told and not taken.
  void Command1_Click();

  // The address the "Winamp Location" label opens.
  static QString WinampHomePage();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // What Exit stores (Esc and the window manager's close button run Exit).
  QString storeOnClose() override;

private:
  struct BoxOption;
  static const QVector<BoxOption>& boxOptions();
  QCheckBox* box(const BoxOption& option) const;
  void buildControls();
  // The click handling every check box shares: the flag and the key, then the announcement.
  void boxClicked(int option);
  // A setting not stored: a failure naming the settings file and the reason.
  [[noreturn]] static void raiseNotStored();
  // A setting the user changed that could not be saved: the window's status line says which and
  // why (the command road tells it in the status bar and the error log).
  void tellNotStored(const QString& name);
  // Stores the key (true); when the file could not be written, tells it as tellNotStored does
  // and raises as raiseNotStored does.
  bool storeSetting(const char* key, const QString& value, const QString& name);
  // Sets the boxes of these keys from their stored numbers (a key not set leaves its box).
  void loadBoxes(std::initializer_list<const char*> keys);
  void showFreeSpace();
  // A program chosen with the open dialog: the path when it exists and can be run, else empty.
  static QString pickProgram(const QString& title);

  dialogs::OptionsEvents* events_;
  // The player shown when the window opened (-1: none).
  int openedPlayer_ = -1;
};

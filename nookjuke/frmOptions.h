#pragma once
// The options window: the playlist folder, the favourite playlist, the wallpaper, starting with
// the desktop session and applying the wallpaper at start. Every change is written at once.

#include "platform/ui/ClosingWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nookjuke {

class frmOptions : public ui::ClosingWindow {
  Q_OBJECT
public:
  explicit frmOptions(QWidget* parent = nullptr);

  void Load_Settings();
  void DisplayStatus(const QString& s);

  // Runs the command of nookjuke's table of that name (NookjukeCommands.h) as the user's command:
  // every control of the window that starts one comes here.
  void runCommand(const QString& name, int index = 0);
  void cmdExit_Click();
  void cmdSetFolder_Click();
  void cmdSetFavList_Click();
  void cmdSetWallpaper_Click();
  void cmdNone_Click();
  void chkRunAtStartup_Click();
  void chkUseWallpaper_Click();
  void txtFavList_MouseMove();
  void txtPlayListFolder_MouseMove();

  QGroupBox* Frame1;
  QPushButton* cmdExit;
  QLabel* lblStatus;
  QCheckBox* chkRunAtStartup;
  QCheckBox* chkUseWallpaper;
  QLabel* Label1;
  QLineEdit* txtPlayListFolder;
  QPushButton* cmdSetFolder;
  QLabel* Label2;
  QLineEdit* txtFavList;
  QPushButton* cmdSetFavList;
  QLabel* Label3;
  QLineEdit* txtWallpaper;
  QPushButton* cmdSetWallpaper;
  QPushButton* cmdNone;
  QLabel* Image1;
  QLabel* Picture1;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The Run value as the box should show it: ticked only when an entry really starts nookjuke.
  bool runAtStartupIsSet() const;
};

}  // namespace nookjuke

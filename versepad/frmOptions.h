#pragma once
// versepad's options: the folder where Save writes lyrics files and the automatic search.
// Changes are written at once and take effect at the next start.

#include "platform/ui/ClosingWindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace versepad {

class frmOptions : public ui::ClosingWindow {
  Q_OBJECT
public:
  explicit frmOptions(QWidget* parent = nullptr);

  void chkAutoSearch_Click();
  void cmdSetLyricFolder_Click();
  void cmdClearFolder_Click();
  // Runs the window's command of that name (its table's) on the command road.
  void runCommand(const QString& name, int index = 0);
  // The box and the folder as the settings file holds them.
  void showWhatIsStored();

  QLineEdit* txtLyricfolder;
  QPushButton* cmdSetLyricFolder;
  QPushButton* cmdClearFolder;
  QCheckBox* chkAutoSearch;
  QPushButton* cmdExit;
};

}  // namespace versepad

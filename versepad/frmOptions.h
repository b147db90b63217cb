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

  QLineEdit* txtLyricfolder;
  QPushButton* cmdSetLyricFolder;
  QPushButton* cmdClearFolder;
  QCheckBox* chkAutoSearch;
  QPushButton* cmdExit;
};

}  // namespace versepad

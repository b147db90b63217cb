#pragma once
// versepad's about box, with the maker's web address.

#include <QDialog>

class QLabel;
class QPushButton;

namespace versepad {

class frmAbout : public QDialog {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  void lblwensite_Click();

  QLabel* lblVersion;
  QLabel* lblwensite;
  QPushButton* cmdExit;
};

}  // namespace versepad

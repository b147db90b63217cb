#pragma once
// disctally's about box: the version, the maker's web address, and a hidden picture that
// Ctrl and a key show.

#include <QDialog>

class QLabel;
class QPushButton;

namespace disctally {

class frmAbout : public QDialog {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  void lblwensite_Click();
  void cmdExit_Click();

  QLabel* lblVersion;
  QLabel* lblwensite;
  QLabel* hiddenPicture;
  QPushButton* cmdExit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace disctally

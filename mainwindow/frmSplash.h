#pragma once
// The splash window shown during start-up: version, status line, progress bar and Cancel.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmSplash : public QDialog {
  Q_OBJECT
public:
  explicit frmSplash(QWidget* parent = nullptr);

  QLabel* lblVer;
  QLabel* lblStatus;
  QProgressBar* ProgressBar1;
  QPushButton* cmdCancel;

  // Asks whether to end the program; on Yes the start-up is abandoned.
  void cmdCancel_Click();
  bool cancelRequested() const { return cancelled_; }

Q_SIGNALS:
  void exitRequested();

private:
  bool cancelled_ = false;
};

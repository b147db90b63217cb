#pragma once
// The transfer window of the copy through plain block copies: which file is copied and how far
// the copy is.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmTransfer : public QDialog {
  Q_OBJECT
public:
  explicit frmTransfer(QWidget* parent = nullptr);

  QProgressBar* ProgressBar1;
  QLabel* lblStatus;
  QLabel* lblFileTransfer;
  QPushButton* cmdTransfer;
  QPushButton* cmdExit;
  // The folder the last copy of the main window went to.
  QString TransferFolder;
  void cmdTransfer_Click();
};

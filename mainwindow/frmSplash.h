#pragma once
// The splash window shown during start-up: version, status line, progress bar and Cancel.

#include "mainwindow/ThrottledText.h"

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

  // The status line: painted at most every 50 ms with the latest text, and on closing.
  void setStatus(const QString& text) { status_.set(text); }

  // Asks whether to end the program; on Yes the start-up is abandoned.
  void cmdCancel_Click();
  bool cancelRequested() const { return cancelled_; }
  // Closes the splash at the end of the start-up (a close from anywhere else is the user's).
  void finish();

Q_SIGNALS:
  void exitRequested();
  // The user closes the splash (the title bar's button, Alt+F4) while a start-up runs behind it.
  void closeRequested();

protected:
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  ThrottledText status_;
  bool cancelled_ = false;
  bool finishing_ = false;
};

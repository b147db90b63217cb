#pragma once
// vexo2's main window.

#include <QMainWindow>

class QLabel;
class QProgressBar;
class frmSplash;
namespace ui {
class StatusPanels;
}

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  ui::StatusPanels* StatusBar1;
  QProgressBar* ProgressBar1;
  QLabel* lblPercent;

  frmSplash* splash() const { return splash_; }

  // The start-up; false when it was abandoned (Cancel on the splash window).
  bool Form_Load();
  void Form_Unload();

private:
  frmSplash* splash_ = nullptr;
};

#pragma once
// vexo2's main window.

#include <QMainWindow>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QVBoxLayout;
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

  // The window's body: the filter bar above, then the tree and the result list side by side.
  QVBoxLayout* bodyLayout;
  QSplitter* splitter;

  // Filter bar and bookmarks.
  QWidget* picFilter;
  QComboBox* cbofilter;
  QComboBox* cboFilterOp;
  QComboBox* cboBookmark;
  QPushButton* cmdBookmark;

  // Fill the bookmark combo from section "bookmarks" (left alone when the section has no keys).
  void Setup_Bookmarks();
  // The filter fields, first one selected.
  void Setup_Filter();
  // The filter operators, first one selected.
  void Load_FilterOpCombo();

  frmSplash* splash() const { return splash_; }

  // The start-up; false when it was abandoned (Cancel on the splash window).
  bool Form_Load();
  void Form_Unload();

private:
  frmSplash* splash_ = nullptr;
};

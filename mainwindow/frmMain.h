#pragma once
// vexo2's main window.

#include <QMainWindow>
#include <QStringList>
#include <QVector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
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

  // The recent files, playlists and views (newest first) and their menus under "&File":
  // "&Recent Files", "Recent Playlists" (never shown), "Recent Views"; items 1 to 20, slot 0 empty.
  QStringList FileMRU;
  QStringList FileMRU2;
  QStringList FileMRU3;
  QMenu* mnuRecentFiles;
  QMenu* mnuPlaylists;
  QMenu* mnRecentViews;
  QVector<QAction*> mnuFileMRU;
  QVector<QAction*> mnuFileMRU2;
  QVector<QAction*> mnuFileMRU3;

  // "&Tools": "Join And Split Files" > "Split Files From Joined File", and "Screenshot" (F12).
  QMenu* mnuJoinSplit;
  QAction* mnuSplitFromJoinedFile;
  QAction* mnuScreenshot;
  void mnuSplitFromJoinedFile_Click();
  void mnuScreenshot_Click();

  frmSplash* splash() const { return splash_; }

  // The start-up; false when it was abandoned (Cancel on the splash window).
  bool Form_Load();
  void Form_Unload();

private:
  // The recent-list menus and the tools above, under "&File" and "&Tools" (found or made).
  void createRecentAndToolMenus();

  frmSplash* splash_ = nullptr;
};

#pragma once
// disctally's window: the toolbar, the info panel of the disc on display, the category filter,
// the tree of discs and folders, the file list, the progress bar and the status bar. Indexing
// a disc (a volume) runs here: the walk, then the file rows in short batches.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QTreeWidgetItem;
class cDirEx;

namespace browser {
class CategoryTree;
class ImageList;
class ReportListView;
}  // namespace browser
namespace ui {
class StatusPanels;
}

namespace disctally {
class frmFind;

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // The start-up. False when the program must end (no library file): the window is not shown and
  // the program ends with a failure.
  bool Form_Load();
  void Load_categories();
  void Save_VersionInfo();

  // The toolbar buttons by key: "indexcd", "search", "duplicates", "deletecd", "fav",
  // "setpassword", "about".
  // Runs the command of disctally's table of that name (DisctallyCommands.h) as the user's
  // command: every control of the window that starts one comes here.
  void runCommand(const QString& name, int index = 0);
  // The folder the last Copy To picked; empty before one.
  const QString& copyTarget() const { return copyTarget_; }
  void Toolbar1_ButtonClick(const QString& key);
  void CmdSave_Click();
  void cboCategoryShow_Click();

  // Indexes the volume mounted at drive (a root with a trailing "/").
  void Index_CD(const QString& drive);
  // Walks the folder and its sub-folders into FoundFiles; the count.
  int SearchForFiles(const QString& folder, const QString& pattern);
  // Stops a running indexing (Esc).
  void stopIndexing();

  static QString Get_CDID(const QString& text);
  void TreeView1_NodeClick(QTreeWidgetItem* node);
  // index is the item's 1-based position; shift 1 Shift, 2 Ctrl as the click had them.
  void ListView1_ItemClick(int index, int shift = 0);
  void ListView1_ColumnClick(int column);
  void ListView1_MouseDown(int button, int shift, const QPoint& globalPos);
  // The selected file's full path when its disc is in a drive (also when the file is missing
  // there), else empty; with open, a file that is there is opened too.
  QString Run_File(bool open = true);
  // The full path of a list key's file when its disc is in a drive and the file is there.
  QString Get_FileFullPath(const QString& key);
  void ListView1_DblClick();
  void mnuOpenFolder_Click();
  // Copies the selected files whose disc is in a drive into a folder the user picks.
  void mnuCopy_Click();
  // Opens the picture whose thumbnail the box shows.
  void Picture2_DblClick();
  void mnuSelectAll_Click();
  void mnuSelectNone_Click();

  // Reads the disc into the catalogue's CurrentCD and the info panel.
  bool Get_CDinfo(const QString& cdid);
  // True while indexing, a list fill, a search, a copy or a deletion runs.
  bool isBusy() const { return busy_; }
  // The open search window, if any.
  frmFind* findWindow() const;

  // State of the window, public for the modules and tests.
  QStringList CategoryNames;
  QString ThumbsFolder;
  // The entries of the last walk at positions 1..FoundCount, with their sizes (-1 for
  // anything but a visible regular file).
  QStringList FoundFiles;
  QVector<qint64> FoundSizes;
  int FoundCount = 0;

  QToolBar* Toolbar1;
  QGroupBox* Frame1;
  QLineEdit* txtDsicId;
  QLineEdit* txtLabel;
  QLineEdit* txtmyLabel;
  QPlainTextEdit* txtComment;
  QComboBox* cboCategory;
  QPushButton* CmdSave;
  QGroupBox* Frame2;
  QComboBox* cboCategoryShow;
  QLabel* Picture2;
  // The full path on its disc of the picture the box shows.
  QString Picture2Tag;
  browser::CategoryTree* TreeView1;
  browser::ReportListView* ListView1;
  QProgressBar* ProgressBar1;
  ui::StatusPanels* StatusBar1;
  QMenu* mnuPopUp;
  cDirEx* DirEx;

  // The panel's first texts.
  static QString myLabelPlaceholder();
  static QString commentPlaceholder();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString copyTarget_;
  // The position of "Show:" whose discs the window shows (and the settings keep).
  int shownCategory_ = 0;
  void buildToolbar();
  void buildPopup();
  void showCurrentCD();
  // "Insert Disc" for the selected item; true when the user chose Retry (the drives rescanned).
  bool askForDisc();
  // The thumbnail of a listed picture: made from the disc in a drive, else the cached one.
  void showThumbnail(const QString& key);
  // Shows the cached thumbnail in the picture pane, or empties the pane when it is missing or
  // does not load; whether one is shown.
  bool showThumb(const QString& thumb);
  void rebuildTree();
  void DirEx_CurrentFolder(const QString& folder);
  void DirEx_CurrentFile(const QString& folder, const QString& name, qint32 attributes);
  void DirEx_Finished(qint32 count, qint32 status);
  void DirEx_UnreadableFolder(const QString& folder, const QString& reason);

  friend class frmFind;
  QPointer<frmFind> find_;
  browser::ImageList* images_;
  bool busy_ = false;
  bool stopRequested_ = false;
  qint64 lastStatusMs_ = -1;
  // The folders the last search could not read, each "path (reason)": the disc's catalogue
  // lacks their files, and the end of the indexing says so.
  QStringList unreadableFolders_;
};

}  // namespace disctally

#pragma once
// versepad's window: the lyrics editor beside the playing MP3, time stamping, the file menu
// with its recent lists, and the toolbar.

#include <QMainWindow>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;

namespace media {
class Player;
}
namespace ui {
class StatusPanels;
}

namespace versepad {

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  // The player is the caller's and outlives the window.
  explicit frmMain(media::Player* player, QWidget* parent = nullptr);
  ~frmMain() override;

  // The start-up: settings, recent lists, then the file named by the arguments, if any.
  void Form_Load(const QStringList& arguments);

  // Loads and plays an MP3 with its lyrics; without a path it asks with the open dialog.
  void Load_File(const QString& path = QString());
  void Play_File(const QString& path);
  void Test_TimeStamp();
  void Text1_Click();
  void mnuSave_Click();
  void mnuSaveAs_Click();
  void mnuFileMRU_Click(int index);   // 1 to 7
  void mnuFileMRU2_Click(int index);  // 1 to 7
  void toggleStampMode();
  void undo();
  void redo();
  void Load_settings();

  // The arguments as one path: joined by one blank; double quotes removed only when the text
  // with them names no file.
  static QString Get_CommandLine(const QStringList& arguments);

  // The editor text with CR LF line ends, as it is saved.
  QString editorText() const;
  void setEditorText(const QString& text);

  // State, public for the modules and tests as the window's fields.
  QString CurrentFile;
  QString LastDir;
  QString LyricFolder;
  bool AutoSearch = false;
  bool SearchHidden = false;
  bool StampMode = false;
  QStringList TextHistory;
  int HistoryIndex = 0;
  bool Replaying = false;
  QStringList FileMRU;
  QStringList FileMRU2;

  QTabWidget* SSTab1;
  QPlainTextEdit* Text1;
  QLabel* lblTime;
  QLabel* lblFilename;
  QPushButton* cmdExplore;
  ui::StatusPanels* StatusBar1;
  QToolBar* Toolbar1;
  QTimer* Timer1;
  QMenu* mnuRecentFiles;
  QMenu* mnuRecentFolders;
  QList<QAction*> mnuFileMRU;   // 0-based: item i + 1
  QList<QAction*> mnuFileMRU2;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildMenus();
  void buildToolbar();
  void Text1_Change();
  void Show_FileMRU();
  void Show_FileMRU2();
  void setStampMode(bool on);
  void replayHistory(int index);
  void Set_StatusText(const QString& text, int panel = 1);

  media::Player* player_;
  QString lastText_;
};

}  // namespace versepad

#pragma once
// versepad's window: the lyrics editor beside the playing MP3, time stamping, the file menu
// with its recent lists, the toolbar, the ID3v1 tag panel (frmMainTag.cpp) and the lyric-site
// search pane (frmMainSearch.cpp).

#include "versepad/modGeneral.h"

#include <QMainWindow>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <memory>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QThread;
class QTimer;
class QToolBar;

namespace media {
class Player;
}
namespace ui {
class StatusPanels;
class WebPane;
}

namespace versepad {

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  // The player is the caller's and outlives the window; the window takes the web pane (without
  // one it shows a blank pane that loads nothing).
  explicit frmMain(media::Player* player, ui::WebPane* pane = nullptr, QWidget* parent = nullptr);
  ~frmMain() override;

  // The start-up: settings, recent lists, then the file named by the arguments, if any.
  void Form_Load(const QStringList& arguments);

  // Loads and plays an MP3 with its lyrics; without a path it asks with the open dialog.
  void Load_File(const QString& path = QString());
  void Play_File(const QString& path);
  // Stamps the caret's line with the playing time; false, the text unchanged, when the song is
  // past the last time a stamp can hold.
  bool Test_TimeStamp();
  // What the status bar says then.
  static QString NoTimeStampText();
  void Text1_Click();
  // Runs the command of versepad's table of that name (VersepadCommands.h) as the user's command:
  // every control of the window that starts one comes here.
  void runCommand(const QString& name, int index = 0);
  // Where Save writes the loaded song's lyrics; empty without a song.
  QString lyricsPath() const;
  void mnuSave_Click();
  void mnuSaveAs_Click();
  void mnuFileMRU_Click(int index);   // 1 to 7
  void mnuFileMRU2_Click(int index);  // 1 to 7
  void toggleStampMode();
  void undo();
  void redo();
  void Load_settings();

  // The tag panel.
  void Show_ID3Tag();
  void cmdSaveId3_Click();
  // Fills cboGenre with the genre names, sorted, each with its number as item data.
  void fillGenres();

  // The lyric-site search pane.
  // The six built-in sites, "label|address template".
  static QStringList DefaultLyricSites();
  // True for "label|template" with a label and an absolute http(s) address.
  static bool IsLyricSite(const QString& entry);
  void Load_LyricSites();
  void cmdSearch_Click();
  void cmdHide_Click();
  void Hide_Search();
  void WebBrowser1_BeforeNavigate2(const QUrl& target);

  // The arguments as one path: joined by one blank; double quotes removed only when the text
  // with them names no file.
  static QString Get_CommandLine(const QStringList& arguments);

  // The editor text with CR LF line ends, as it is saved.
  QString editorText() const;
  // Replaces the editor text at once (a load still under way stops).
  void setEditorText(const QString& text);
  // True while a loaded lyrics file is still going into the editor, a piece at a time between
  // window events; the editor is read-only and nothing saves or stamps the half text meanwhile.
  bool editorLoading() const { return reader_ != nullptr || loadFrom_ < loadText_.size(); }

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
  QStringList LyricSites;  // "label|address template"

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

  QGroupBox* fraID3Tag;
  QLineEdit* txtID3Artist;
  QLineEdit* txtID3Track;
  QLineEdit* txtId3Album;
  QLineEdit* txtID3Comment;
  QComboBox* cboGenre;
  QLineEdit* txtID3Year;
  QPushButton* cmdSaveId3;

  QLineEdit* txtAddress;
  QPushButton* cmdHide;
  ui::WebPane* WebBrowser1;
  QGroupBox* fraSearch;
  QLineEdit* txtArtist;
  QLineEdit* txtTrack;
  QLineEdit* txtAlbum;
  QComboBox* cboLyricSites;
  QPushButton* cmdSearch;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void buildMenus();
  void buildToolbar();
  QGroupBox* buildTagPanel(QWidget* parent);
  // A label and below it a text box named name, added to the frame's layout.
  static QLineEdit* addLabelledBox(QGroupBox* frame, const QString& label, const char* name);
  QWidget* buildSearchPage(QWidget* parent);
  // Empties the panel and the shared record (no genre): the panel never keeps another song's tag.
  void clearTagPanel();
  // The load's tag step: the tag into the panel and search boxes, or the file name's parts into
  // the search boxes.
  void showTagOf(const QString& path);
  void Text1_Change();
  void Show_FileMRU();
  void Show_FileMRU2();
  void setStampMode(bool on);
  void replayHistory(int index);
  void Set_StatusText(const QString& text, int panel = 1);
  // Puts a lyrics file (none: "") into the editor: a usual file at once; a huge one read on a
  // thread of its own, then put in a piece at a time. doneStatus goes into panel 1 once all of
  // it is in.
  void startEditorLoad(const QString& file, const QString& doneStatus);
  void showLoadedText(const QString& file, modGeneral::LyricsRead read, qsizetype longest);
  void loadEditorPiece();
  void stopEditorLoad();
  // Waits for a file still being read and lets its text go.
  void endReader();
  // A new editor text becomes the next step of the history.
  void recordText(const QString& text);
  void WebBrowser1_LoadFinished(const QUrl& address, bool ok);

  media::Player* player_;
  QString lastText_;
  // The lyrics file the last load refused for an over-long line; Save leaves it alone.
  QString refusedLyricFile_;
  QGridLayout* searchGrid_ = nullptr;
  // The text still going into the editor, from loadFrom_ on; the timer brings the next piece.
  QString loadText_;
  qsizetype loadFrom_ = 0;
  QString loadDoneStatus_;
  QThread* reader_ = nullptr;
  std::shared_ptr<std::atomic<bool>> readerStop_;  // tells the reader above to stop
  int loadGeneration_ = 0;
  QTimer* editorLoader_ = nullptr;
  // A search's page is on its way: its end is told in the status bar.
  bool searchPending_ = false;
};

}  // namespace versepad

/*
 * Runs versepad's main window, where a song plays while its lyrics are edited and time-stamped.
 * Load_File starts the song, shows its tag and hands its lyrics file to startEditorLoad, which
 * reads a big file on a second thread; loadEditorPiece then inserts the text in short pieces, and
 * only the finished text enters the history. Each new load or stop raises loadGeneration_, so a
 * late result of an older read is dropped. Form_Load must follow the constructor, as it sets up
 * the history, settings and recent lists. Commands of the table run through runCommand, other
 * controls call their slot directly.
 */
#include "versepad/frmMain.h"
#include "platform/ui/PlainLabel.h"

#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ShownText.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "platform/ui/BlankWebPane.h"
#include "platform/ui/ClosingWindow.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/StatusPanels.h"
#include "versepad/VersepadCommands.h"
#include "versepad/frmAbout.h"
#include "versepad/frmOptions.h"
#include "versepad/modGeneral.h"
#include "versepad/modIni.h"
#include "versepad/modMRU.h"
#include "versepad/modMp3.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace versepad {

namespace {
const QString kForm = QStringLiteral("frmMain");
// How long one piece of a lyrics load may hold the window, and the most text put in at once.
constexpr int kLoadPieceMs = 40;
// Counted in UTF-16 units, so 32768 of them; the deadline is looked at only between two such
// inserts, which is why an insert must stay small.
constexpr qsizetype kLoadPieceChars = 32 * 1024;
QString options() { return QStringLiteral("options"); }
}  // namespace

// The player remains the caller's and must outlive the window, which uses it until its destructor.
// Without a pane, a blank one takes its place, so WebBrowser1 is never null.
frmMain::frmMain(media::Player* player, ui::WebPane* pane, QWidget* parent)
    : QMainWindow(parent), WebBrowser1(pane ? pane : new ui::BlankWebPane), player_(player) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Vexo Lyric Editor 2"));
  modGeneral::setPlayer(player_);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  SSTab1 = new QTabWidget(central);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));

  auto* editPage = new QWidget(SSTab1);
  auto* editLayout = new QHBoxLayout(editPage);
  Text1 = new QPlainTextEdit(editPage);
  Text1->setObjectName(QStringLiteral("Text1"));
  // The window keeps its own history of whole texts; Qt's would answer Ctrl+Z differently.
  Text1->setUndoRedoEnabled(false);
  // textChanged is connected only in Form_Load, so this first text does not become a step of the
  // history.
  Text1->setPlainText(QStringLiteral("Paste Lyrics Here \n"));
  // Mouse events of a scrolling editor arrive at its viewport, not at the editor itself, so the
  // filter has to sit there to see the clicks that stamp a line.
  Text1->viewport()->installEventFilter(this);
  fraID3Tag = buildTagPanel(editPage);
  editLayout->addWidget(Text1, 1);
  editLayout->addWidget(fraID3Tag);
  SSTab1->addTab(editPage, QStringLiteral("Edit Lyrics"));
  SSTab1->addTab(buildSearchPage(SSTab1), QStringLiteral("Search For Lyrics"));
  layout->addWidget(SSTab1, 1);

  auto* bottom = new QHBoxLayout;
  lblTime = new QLabel(QStringLiteral("00:00"), central);
  lblTime->setObjectName(QStringLiteral("lblTime"));
  lblTime->setStyleSheet(QStringLiteral("background: white; color: black; font-weight: bold; font-size: 18pt;"));
  lblFilename = new ui::PlainLabel(central);
  lblFilename->setObjectName(QStringLiteral("lblFilename"));
  lblFilename->setStyleSheet(QStringLiteral("background: black; color: #00c000;"));
  lblFilename->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  cmdExplore = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QString(), central);
  cmdExplore->setObjectName(QStringLiteral("cmdExplore"));
  cmdExplore->setToolTip(QStringLiteral("Open the file's folder"));
  connect(cmdExplore, &QPushButton::clicked, this, [this] {
    if (!CurrentFile.isEmpty()) modFileFunctions::ExecuteFile(modFileFunctions::Get_FolderPath(CurrentFile));
  });
  bottom->addWidget(lblTime);
  bottom->addWidget(lblFilename, 1);
  bottom->addWidget(cmdExplore);
  // The player's own small controls.
  const auto playerButton = [&](const char* name, QStyle::StandardPixmap icon, auto slot) {
    auto* button = new QPushButton(style()->standardIcon(icon), QString(), central);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, slot);
    bottom->addWidget(button);
  };
  playerButton("cmdPlay", QStyle::SP_MediaPlay, [this] { player_->play(); });
  playerButton("cmdPause", QStyle::SP_MediaPause, [this] { player_->pause(); });
  playerButton("cmdStop", QStyle::SP_MediaStop, [this] { player_->stop(); });
  layout->addLayout(bottom);
  setCentralWidget(central);

  StatusBar1 = new ui::StatusPanels(2, this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setPanelText(1, QStringLiteral("Status"));
  setStatusBar(StatusBar1);

  editorLoader_ = new QTimer(this);
  editorLoader_->setSingleShot(true);
  // With interval 0 the timer fires when control is back in the event loop, so painting and input
  // get their turn between two pieces of a load.
  editorLoader_->setInterval(0);
  connect(editorLoader_, &QTimer::timeout, this, &frmMain::loadEditorPiece);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this,
          [this] { lblTime->setText(::modGeneral::Get_TimeString(modGeneral::Get_PlayerPosition())); });

  connect(player_, &media::Player::errorOccurred, this, [this](const QString& description) {
    // The player tells its error by signal, not by an exception, so the error record is filled by
    // hand for the report and cleared after it, or a later report could find the old error.
    vb::Err().Number = vb::ErrIllegalCall;
    vb::Err().Description = description;
    ::modGeneral::Report_Error(vb::errorText(QStringLiteral("Play_File"), QStringLiteral("modGeneral")));
    vb::Err().Clear();
  });

  buildMenus();
  buildToolbar();
  // Comes after the menus and the toolbar are built, because the rows of the table are matched to
  // controls by object name.
  ui::wireCommandControls(this, commandroad::controlNamer(commands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
  resize(760, 520);
  // Centres the window: on a free area of 1920 by 1080 at 0,0 the centres are 959,539 and 379,259
  // for a window of 760 by 520, so it goes to 580,280. Without a screen it stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  ui::keepOnScreen(this);
}

frmMain::~frmMain() {
  // The reader is a child of the window, and Qt aborts the program when a running QThread is
  // destroyed, so it is stopped and waited for before the children go.
  endReader();
  // Another window may have set its own player since; only this window's is taken out.
  if (modGeneral::player() == player_) modGeneral::setPlayer(nullptr);
}

void frmMain::closeEvent(QCloseEvent* event) {
  // A file still being read is no longer wanted once the window goes: its reader stops now, not
  // only when the program has wound down to the window's end, and the load is abandoned, so a
  // read that ends now shows nothing and reports nothing.
  ++loadGeneration_;
  // Only asks the reader to stop and does not wait, so closing is quick; the wait is in endReader,
  // which the destructor calls.
  if (readerStop_) *readerStop_ = true;
  QMainWindow::closeEvent(event);
}

void frmMain::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  QAction* open = file->addAction(QStringLiteral("Open"), this, [this] { Load_File(); });
  open->setObjectName(QStringLiteral("mnuOpen"));
  open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  file->addSeparator();
  // Save and Save As get no slot here: their object names are rows of the table of commands, and
  // wireCommandControls connects them. A slot as well would run the work twice.
  QAction* save = file->addAction(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("mnuSave"));
  save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  file->addAction(QStringLiteral("Save As"))->setObjectName(QStringLiteral("mnuSaveAs"));
  file->addSeparator();
  mnuRecentFiles = file->addMenu(QStringLiteral("Recent Files"));
  mnuRecentFiles->setObjectName(QStringLiteral("mnuRecentFiles"));
  mnuRecentFolders = file->addMenu(QStringLiteral("Recent Folders"));
  mnuRecentFolders->setObjectName(QStringLiteral("mnuRecentFolders"));
  // The items are made once, numbered from 1 and hidden; Show_FileMRU and Show_FileMRU2 later fill
  // and show as many as there are entries.
  for (int i = 1; i <= modMRU::MenuItems; ++i) {
    QAction* item = mnuRecentFiles->addAction(QString(), this, [this, i] { mnuFileMRU_Click(i); });
    item->setObjectName(QStringLiteral("mnuFileMRU") + QString::number(i));
    item->setVisible(false);
    mnuFileMRU.append(item);
    QAction* folder = mnuRecentFolders->addAction(QString(), this, [this, i] { mnuFileMRU2_Click(i); });
    // The underscore keeps the names apart: without it, folder item 1 would be called
    // mnuFileMRU21, the name a file item 21 would have.
    folder->setObjectName(QStringLiteral("mnuFileMRU2_") + QString::number(i));
    folder->setVisible(false);
    mnuFileMRU2.append(folder);
  }
  file->addAction(QStringLiteral("Exit"), this, &QWidget::close)->setObjectName(QStringLiteral("mnuExit"));

  QMenu* optionsMenu = menuBar()->addMenu(QStringLiteral("Options"));
  // Windows are opened by the name registered here, which the toolbar's About button uses too, so
  // the names must match in all these places.
  ui::registerClosingWindow(QStringLiteral("frmOptions"), [](QWidget* owner) { frmOptions(owner).exec(); });
  ui::registerClosingWindow(QStringLiteral("frmAbout"), [](QWidget* owner) { frmAbout(owner).exec(); });
  optionsMenu->addAction(QStringLiteral("Options"), this,
                         [this] { ui::openClosingWindow(QStringLiteral("frmOptions"), this); })
      ->setObjectName(QStringLiteral("mnuOptions"));
  QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
  about->addAction(QStringLiteral("About"), this, [this] { ui::openClosingWindow(QStringLiteral("frmAbout"), this); })
      ->setObjectName(QStringLiteral("mnuAbout"));
}

void frmMain::buildToolbar() {
  Toolbar1 = addToolBar(QStringLiteral("Toolbar"));
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // An item of the table of commands is wired with the table; the others run their slot.
  const auto button = [this](const char* key, const QString& text, const QString& tip, QStyle::StandardPixmap icon,
                             std::function<void()> slot = {}) {
    // An empty slot means the key is a row of the table of commands and is connected later by its
    // object name, so the key must be spelled as in the table.
    QAction* action = slot ? Toolbar1->addAction(style()->standardIcon(icon), text, this, slot)
                           : Toolbar1->addAction(style()->standardIcon(icon), text);
    action->setObjectName(QString::fromLatin1(key));
    action->setToolTip(tip);
    return action;
  };
  // Empties the text only: CurrentFile stays, so a later Save still goes to the lyrics file of the
  // same song.
  button("new", QStringLiteral("New"), QStringLiteral("New PlayList"), QStyle::SP_FileIcon,
         [this] { setEditorText(QString()); });
  button("open", QStringLiteral("Open"), QStringLiteral("Open PlayList"), QStyle::SP_DialogOpenButton,
         [this] { Load_File(); });
  button("save", QStringLiteral("Save"), QStringLiteral("Save Lyrics"), QStyle::SP_DialogSaveButton);
  Toolbar1->addSeparator();
  button("copy", QStringLiteral("Copy"), QStringLiteral("Copy"), QStyle::SP_FileDialogDetailedView, [this] {
    // Qt gives the line breaks of a selection as paragraph separators (U+2029), which other
    // programs would not take as new lines.
    const QString selected = Text1->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    // With nothing selected the whole text is copied.
    QGuiApplication::clipboard()->setText(selected.isEmpty() ? Text1->toPlainText() : selected);
  });
  button("paste", QStringLiteral("Paste"), QStringLiteral("Paste"), QStyle::SP_FileDialogContentsView, [this] {
    const QString text = QGuiApplication::clipboard()->text();
    // The clipboard's text replaces the whole editor text, not just the selection. A clipboard
    // without text, such as one with a picture, changes nothing.
    if (!text.isEmpty()) setEditorText(text);
  });
  button("undo", QStringLiteral("Undo"), QStringLiteral("Undo"), QStyle::SP_ArrowBack);
  button("redo", QStringLiteral("Redo"), QStringLiteral("Redo"), QStyle::SP_ArrowForward);
  Toolbar1->addSeparator();
  button("timestampmode", QStringLiteral("Stamp"), QStringLiteral("Enable Time Stamp Mode"),
         QStyle::SP_MediaSeekForward);
  button("removetimestamps", QStringLiteral("Unstamp"), QStringLiteral("remove timestamps"),
         QStyle::SP_DialogResetButton, [this] { setEditorText(modGeneral::Remove_TimeStamps(editorText())); });
  Toolbar1->addSeparator();
  button("about", QStringLiteral("About"), QStringLiteral("About"), QStyle::SP_MessageBoxInformation,
         [this] { ui::openClosingWindow(QStringLiteral("frmAbout"), this); });
}

// Brings the window to life in a fixed order: the history before the signal that writes to it, and
// the settings and recent lists before a file from the command line is loaded, since Load_File
// uses LyricFolder, AutoSearch and both lists.
void frmMain::Form_Load(const QStringList& arguments) {
  // Entry 0 is an empty text, so there is always a step for undo to stop at.
  TextHistory = {QString()};
  HistoryIndex = 0;
  // Takes the text already shown as known, so a change of format alone does not record it.
  lastText_ = Text1->toPlainText();
  // UniqueConnection keeps a second call from connecting again, which would run Text1_Change twice
  // per change.
  connect(Text1, &QPlainTextEdit::textChanged, this, &frmMain::Text1_Change, Qt::UniqueConnection);
  app::RootFolder = app::resolveRootFolder();
  companion::openErrorLog();
  modIni::InitINI();
  FileMRU = modMRU::Load(modMRU::FilesSection());
  Show_FileMRU();
  FileMRU2 = modMRU::Load(modMRU::FoldersSection());
  Show_FileMRU2();
  Load_LyricSites();
  Load_settings();
  SSTab1->setCurrentIndex(0);
  if (modGeneral::IsConnected()) WebBrowser1->navigate(QUrl(::modGeneral::DefaultWebsite()));
  fillGenres();
  const QString path = Get_CommandLine(arguments);
  if (!path.isEmpty() && modFileFunctions::FileExists(path)) Load_File(path);
  setStampMode(false);
}

// Puts a path that was split at its blanks together again: "My" and "Song.mp3" become "My
// Song.mp3". A name that is a file as it stands is returned untouched, because quotes may be part
// of it; otherwise all double quotes are removed.
QString frmMain::Get_CommandLine(const QStringList& arguments) {
  const QString joined = arguments.join(u' ');
  if (joined.isEmpty() || QFileInfo(joined).isFile()) return joined;
  QString unquoted = joined;
  return unquoted.remove(u'"');
}

void frmMain::Load_settings() {
  const QString autoSearch = ::modIni::GetINI(options(), QStringLiteral("autosearch"));
  if (!autoSearch.isEmpty()) {
    // Any number but 0 turns the search on, so both "1" and "-1" do; text that is no number reads
    // as 0 and turns it off.
    AutoSearch = autoSearch.trimmed().toDouble() != 0;
  } else {
    ::modIni::WriteINI(options(), QStringLiteral("autosearch"), QStringLiteral("0"));
  }
  LastDir = ::modIni::GetINI(options(), QStringLiteral("lastdir"));
  const QString showSearch = ::modIni::GetINI(options(), QStringLiteral("showsearch"));
  if (!showSearch.isEmpty()) {
    // Only the exact text "-1" hides the search. With no stored value neither SearchHidden nor the
    // page is touched.
    SearchHidden = showSearch == QStringLiteral("-1");
    Hide_Search();
  }
  LyricFolder = ::modIni::GetINI(options(), QStringLiteral("lyricfolder"));
}

// Loads a song from a given path, or asks for one when the path is empty. The recent lists and the
// stored folder are updated before the lyrics, which may still be loading when this returns.
void frmMain::Load_File(const QString& given) {
  const QString path =
      given.isEmpty() ? ::modGeneral::CDOpen(QStringLiteral("Open Mp3"), QStringLiteral("Mp3 Files (.mp3)|*.mp3"), LastDir)
                      : given;
  // An empty path here means that the dialog was cancelled; the present song and text stay.
  if (path.isEmpty()) return;
  try {
    Timer1->stop();
    lblTime->setText(QStringLiteral("[00:00]"));
    Play_File(path);
    showTagOf(path);
    const QString folder = modFileFunctions::Get_FolderPath(path);
    FileMRU = modMRU::Add(modMRU::FilesSection(), FileMRU, path);
    Show_FileMRU();
    FileMRU2 = modMRU::Add(modMRU::FoldersSection(), FileMRU2, folder);
    Show_FileMRU2();
    // The open dialog starts where the user last was.
    if (!folder.isEmpty()) LastDir = folder;
    ::modIni::WriteINI(options(), QStringLiteral("lastdir"), LastDir);
    if (AutoSearch) {
      Set_StatusText(QStringLiteral("Auto Searching for Lyrics"));
      cmdSearch_Click();
    }
    setStampMode(false);
    setWindowTitle(QStringLiteral("Vexo 2 Lyric Editor ") + path);
    // The text and CurrentFile change together, so Save never writes one song's text as
    // another song's lyrics.
    CurrentFile = path;
    const QString name = modFileFunctions::Get_FileName(path);
    lblFilename->setText(name);
    startEditorLoad(::modGeneral::Get_LyricFile(path, LyricFolder), QStringLiteral("Loaded Mp3 File ") + name);
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Load_File"), kForm, true);
  }
}

void frmMain::Play_File(const QString& path) {
  try {
    // open tells failure by its result, so it is turned into an exception to go through the same
    // report as other errors; Timer1 then stays stopped, as Load_File left it.
    if (!player_->open(path)) vb::raise(vb::ErrFileNotFound, player_->errorText());
    Timer1->start();
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Play_File"), QStringLiteral("modGeneral"));
  }
}

void frmMain::Set_StatusText(const QString& text, int panel) { StatusBar1->setPanelText(panel, text); }

// Works out where Save writes: the lyrics folder if one is set and exists, otherwise the song's
// own folder. placesWritten calls it too, so a failure names the same path. Empty when no song is
// loaded.
QString frmMain::lyricsPath() const {
  if (CurrentFile.isEmpty()) return {};
  QString folder = !LyricFolder.isEmpty() && modFileFunctions::FolderExists(LyricFolder)
                       ? LyricFolder
                       : modFileFunctions::Get_FolderPath(CurrentFile);
  // The file name is simply appended, so "/lyrics" must become "/lyrics/" first; an empty folder
  // stays empty, or the path would start at the root.
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder + ::modGeneral::LyricFileName(CurrentFile);
}

void frmMain::runCommand(const QString& name, int index) {
  // The places go in as a function, so they are worked out from the window's state when they are
  // asked for, not fixed beforehand.
  commandroad::runNamed(
      commands(), *this, name, index, [this](unsigned writes) { return placesWritten(*this, writes); },
      QStringLiteral("frmMain"));
}

void frmMain::mnuSave_Click() {
  // Half a loaded text is never saved as the song's lyrics.
  if (CurrentFile.isEmpty() || editorLoading()) return;
  const QString path = lyricsPath();
  // canonicalFilePath follows links, so the refused file is known under another path too. It is
  // empty when the file no longer exists, and then saving is allowed again.
  const QString refused = QFileInfo(refusedLyricFile_).canonicalFilePath();
  if (!refused.isEmpty() && QFileInfo(path).canonicalFilePath() == refused) {
    ui::msgBox(QStringLiteral("Not saved: the lyrics file ") + path +
                   QStringLiteral(" was not loaded, its line being too long to edit here, and is left as it is. "
                                  "Save As writes the text under another name."),
               QStringLiteral("versepad"), ui::Icon::Warning);
    return;
  }
  if (!modGeneral::Save_Lyrics(path, editorText())) return;
  QApplication::beep();
  Set_StatusText(QStringLiteral("Saved Lyrics file ") + path);
}

void frmMain::mnuSaveAs_Click() {
  if (editorLoading()) return;
  const QString path = ::modGeneral::CDSave(
      QStringLiteral("Save Lyrics As.."),
      QStringLiteral("Lryic Files (.lrc)|*.lrc|Text File(.txt)|*.txt|Web Page(.htm)|*.htm"), LastDir, QString());
  if (path.isEmpty()) return;
  // The ending decides what is written: "txt" the text without time stamps, "htm" a page titled
  // with the song's file name, and anything else the text as it is. Only the last one reports in
  // the status bar.
  const QString extension = modFileFunctions::Get_FileExt(path);
  if (extension == QStringLiteral("txt")) {
    modGeneral::Save_Lyrics(path, modGeneral::Remove_TimeStamps(editorText()));
  } else if (extension == QStringLiteral("htm")) {
    modGeneral::Save_Lyrics(path, modGeneral::LyricsPage(modFileFunctions::Get_FileName(CurrentFile), editorText()));
  } else if (modGeneral::Save_Lyrics(path, editorText())) {
    Set_StatusText(QStringLiteral("saved Lyrics file ") + path);
  }
}

QString frmMain::editorText() const {
  QString text = Text1->toPlainText();
  // Qt's text has bare line feeds, while the saved text is to have CR LF; setEditorText turns it
  // back.
  return text.replace(u'\n', QStringLiteral("\r\n"));
}

void frmMain::setEditorText(const QString& text) {
  // A load still running would go on adding its text to the new one, so it is ended first.
  stopEditorLoad();
  QString plain = text;
  // The pair is replaced before the single CR: "a\r\nb" becomes "a\nb", while the other order
  // would give two line breaks.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  Text1->setPlainText(plain);
}

namespace {
// A file this big is read away from the window's thread.
constexpr qint64 kReadAwayBytes = 1 << 20;
}  // namespace

// Begins a new load after ending the old one. No file gives an empty text, a file under 1048576
// bytes is read at once, and a bigger one is read by a thread; all three ways go on in
// showLoadedText.
void frmMain::startEditorLoad(const QString& file, const QString& doneStatus) {
  stopEditorLoad();
  refusedLyricFile_.clear();
  loadDoneStatus_ = doneStatus;
  {
    // The whole text becomes one step of the history once it is in.
    const QSignalBlocker quiet(Text1);
    Text1->clear();
  }
  if (file.isEmpty()) {
    modGeneral::LyricsRead none;
    // Having no lyrics file is no failure, so ok is set to keep showLoadedText from reporting one.
    none.ok = true;
    showLoadedText(file, none, 0);
    return;
  }
  if (QFileInfo(file).size() < kReadAwayBytes) {
    qsizetype longest = 0;
    modGeneral::LyricsRead read = modGeneral::Read_EditorText(file, longest);
    showLoadedText(file, std::move(read), longest);
    return;
  }
  // Must follow stopEditorLoad, which makes the editor writable again. Typing now would be mixed
  // into the text to come.
  Text1->setReadOnly(true);
  Set_StatusText(QStringLiteral("Loading Lyrics..."));
  // The result and the stop flag are shared with the thread, so they stay valid whichever side
  // lets go first. The thread touches no member of the window.
  auto read = std::make_shared<std::pair<modGeneral::LyricsRead, qsizetype>>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  readerStop_ = stop;
  reader_ = QThread::create([file, read, stop] { read->first = modGeneral::Read_EditorText(file, read->second, stop.get()); });
  reader_->setParent(this);
  reader_->setObjectName(QStringLiteral("lyrics reader"));  // the thread's name in the system's lists
  // The window is the receiver, so this runs in the window's thread after the read is over, and
  // the result needs no lock. The generation is copied now, after stopEditorLoad has raised it.
  connect(reader_, &QThread::finished, this, [this, file, read, generation = loadGeneration_] {
    // A finished signal may already be queued when another file is chosen or the window closes.
    // The number has then moved on, say from 5 to 6, and the old result is ignored.
    if (generation != loadGeneration_) return;
    endReader();
    showLoadedText(file, std::move(read->first), read->second);
  });
  reader_->start();
}

void frmMain::showLoadedText(const QString& file, modGeneral::LyricsRead read, qsizetype longest) {
  if (!read.ok) modGeneral::Report_OpenFailure(read);
  // Remembered so that mnuSave_Click does not write over a file whose text never reached the
  // editor. startEditorLoad clears it for the next file.
  if (longest > modGeneral::MaxLineLength) refusedLyricFile_ = file;
  loadText_ = std::move(read.text);
  loadFrom_ = 0;
  Text1->setReadOnly(true);
  // The first piece goes in right away, so a short text is complete before this returns and the
  // user sees no stages.
  loadEditorPiece();
  // Such a file is left unloaded and untouched.
  if (!refusedLyricFile_.isEmpty())
    ui::msgBox(modGeneral::LineTooLongText(refusedLyricFile_, longest), QStringLiteral("versepad"), ui::Icon::Warning);
}

// Inserts text for about 40 ms, then starts the timer for the next round or finishes the load.
// loadFrom_ is the first character not yet inserted and carries the position from round to round.
void frmMain::loadEditorPiece() {
  const QDeadlineTimer deadline(kLoadPieceMs);
  {
    // Without the block each piece would reach Text1_Change and half texts would fill the history.
    const QSignalBlocker quiet(Text1);
    QTextCursor end(Text1->document());
    end.movePosition(QTextCursor::End);
    // One change for the editor to take in, not one per line.
    end.beginEditBlock();
    while (loadFrom_ < loadText_.size() && !deadline.hasExpired()) {
      qsizetype to = qMin(loadText_.size(), loadFrom_ + kLoadPieceChars);
      // If the cut falls between the two halves of a character beyond U+FFFF, the piece takes one
      // unit more, as halves inserted apart would not be valid text.
      if (to < loadText_.size() && loadText_.at(to).isLowSurrogate()) ++to;  // a pair stays whole
      end.insertText(loadText_.mid(loadFrom_, to - loadFrom_));
      loadFrom_ = to;
    }
    end.endEditBlock();
  }
  if (editorLoading()) {
    // With 65536 of 100000 characters in, this shows 65%; the multiplication comes first because
    // whole-number division would otherwise give 0.
    Set_StatusText(QStringLiteral("Loading Lyrics ") + QString::number(loadFrom_ * 100 / loadText_.size()) + u'%');
    editorLoader_->start();
    return;
  }
  // Taken out before stopEditorLoad, which empties loadText_; recordText below still needs it.
  const QString text = std::move(loadText_);
  stopEditorLoad();
  Text1->moveCursor(QTextCursor::Start);
  // The signals were blocked while the pieces went in, so the finished text has to be recorded by
  // hand, as a single step.
  recordText(text);
  Set_StatusText(loadDoneStatus_);
}

// Brings all the state of a load back to rest, both when a load is done and when it is given up.
// Whoever starts a load must set the editor read-only after this call.
void frmMain::stopEditorLoad() {
  endReader();
  editorLoader_->stop();
  loadText_.clear();
  loadFrom_ = 0;
  Text1->setReadOnly(false);
}

void frmMain::endReader() {
  // Raised even when there is no reader, so that any finished signal still waiting in the queue
  // counts as old.
  ++loadGeneration_;
  if (!reader_) return;
  // The read ends at its next block: a close or another file does not wait for the rest.
  if (readerStop_) *readerStop_ = true;
  // A thread must have ended before its object is deleted. The flag set above keeps this wait
  // short.
  reader_->wait();
  delete reader_;
  reader_ = nullptr;
}

void frmMain::recordText(const QString& text) {
  // Qt also reports changes of format alone; only a new text is a change.
  if (text == lastText_) return;
  lastText_ = text;
  TextHistory.append(text);
  // While undo or redo puts a text back, replayHistory has already set the index, so it must not
  // move here.
  if (!Replaying) ++HistoryIndex;
}

void frmMain::Text1_Change() { recordText(Text1->toPlainText()); }

// Puts entry index back into the editor. The index must lie within TextHistory, which undo and
// redo ensure once Form_Load has made entry 0. Nothing happens during a load, as setPlainText
// would throw away the part already inserted.
void frmMain::replayHistory(int index) {
  if (editorLoading()) return;
  Replaying = true;
  HistoryIndex = index;
  // setPlainText calls Text1_Change before it returns, so Replaying has to be set around exactly
  // this line.
  Text1->setPlainText(TextHistory.at(HistoryIndex));
  Replaying = false;
}

// Stops at entry 0: after the first song's lyrics are loaded, one undo gives the empty text and a
// second stays there.
void frmMain::undo() { replayHistory(qMax(0, HistoryIndex - 1)); }

// The last entry is the limit: with three entries and the index at 2, qMin(2, 3) keeps it at 2.
void frmMain::redo() { replayHistory(qMin(static_cast<int>(TextHistory.size()) - 1, HistoryIndex + 1)); }

void frmMain::setStampMode(bool on) {
  StampMode = on;
  Set_StatusText(on ? QStringLiteral("Timestamp Mode on") : QStringLiteral("Timestamp Mode Off"), 2);
  Text1->viewport()->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void frmMain::toggleStampMode() {
  setStampMode(!StampMode);
  QApplication::beep();
}

QString frmMain::NoTimeStampText() {
  return QStringLiteral("No TimeStamp added: a time stamp goes up to [99:59], and the song is past it");
}

// Puts the player's time into the line of the caret. Answers false only when TimeStamp gives no
// text, which Text1_Click shows as a song past the last stamp.
bool frmMain::Test_TimeStamp() {
  if (editorLoading()) return true;
  const QString stamp = modGeneral::TimeStamp();
  if (stamp.isEmpty()) return false;
  QTextCursor cursor = Text1->textCursor();
  cursor.clearSelection();
  // A position in the plain text is also a position in the document, since each line break counts
  // as one character in both. A negative answer means that nothing is inserted.
  const qsizetype at = modGeneral::StampPosition(Text1->toPlainText(), cursor.position());
  if (at < 0) return true;
  cursor.setPosition(static_cast<int>(at));
  cursor.insertText(stamp);
  Text1->setTextCursor(cursor);
  return true;
}

void frmMain::Text1_Click() {
  if (editorLoading()) return;
  try {
    // Both outcomes are shown in the status bar rather than in a box, so stamping line after line
    // is not interrupted.
    Set_StatusText(Test_TimeStamp() ? QStringLiteral("Added TimeStamp") : NoTimeStampText());
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Text1_Click"), kForm, true);
  }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  // Only a left click released in time stamp mode counts. The event is still passed on, so the
  // editor handles the click as usual.
  if (watched == Text1->viewport() && event->type() == QEvent::MouseButtonRelease && StampMode &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The press has placed the caret; stamp its line once the click is done.
    QTimer::singleShot(0, this, [this] { Text1_Click(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

namespace {
// Item i shows entry i as "i name" (the file name for files, the whole folder for folders) and
// keeps the entry as its data; items past the list's end are hidden.
void showRecent(const QList<QAction*>& items, const QStringList& entries, bool fileNames) {
  for (qsizetype i = 0; i < items.size(); ++i) {
    QAction* item = items.at(i);
    // value gives an empty text past the end of the list, so items without an entry need no check
    // of their own.
    const QString entry = entries.value(i);
    item->setVisible(!entry.isEmpty());
    item->setData(entry);
    const QString shown = fileNames ? modFileFunctions::Get_FileName(entry) : entry;
    item->setText(entry.isEmpty() ? QString() : QString::number(i + 1) + u' ' + ui::literalCaption(shown));
  }
}
}  // namespace

void frmMain::Show_FileMRU() { showRecent(mnuFileMRU, FileMRU, true); }

void frmMain::Show_FileMRU2() { showRecent(mnuFileMRU2, FileMRU2, false); }

void frmMain::mnuFileMRU_Click(int index) {
  // The number in the menu starts at 1 and the list at 0. value gives null for a number outside
  // the list, and the path comes from the item's data, because its caption holds only the file
  // name.
  const QString tag = mnuFileMRU.value(index - 1) ? mnuFileMRU.at(index - 1)->data().toString() : QString();
  // For a file that is gone nothing happens, and its entry stays in the menu.
  if (tag.isEmpty() || !modFileFunctions::FileExists(tag)) return;
  Load_File(tag);
  LastDir = modFileFunctions::Get_FolderPath(tag);
}

void frmMain::mnuFileMRU2_Click(int index) {
  const QString tag = mnuFileMRU2.value(index - 1) ? mnuFileMRU2.at(index - 1)->data().toString() : QString();
  // The folder is where the open dialog starts, as Load_File without a path asks for a file. It
  // stays in LastDir even if the dialog is cancelled, but is stored only when a file is loaded.
  LastDir = tag;
  Load_File();
}

}  // namespace versepad

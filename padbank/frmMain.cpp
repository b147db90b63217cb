/*
 * Shows a folder of sounds as buttons or as a list, plays and joins them, and keeps up to ten
 * folders as named boards in the settings file. User actions go through runCommand to the
 * handlers, which work on the folder and sound list shared in modGeneral; choosing a folder or a
 * board refills that list first and the buttons and lines after it. Sound numbers start at 1
 * throughout, slot 0 being a filler in both the sound list and the button array. The constructor
 * only builds the window; Form_Load must follow to choose the settings file, create the sound
 * buttons and set the view.
 */
#include "padbank/frmMain.h"
#include "platform/ui/PlainLabel.h"

#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "core/modGeneral.h"
#include "core/modBrowseFolder.h"
#include "core/modIni.h"
#include "padbank/AutoResizer.h"
#include "padbank/PadbankCommands.h"
#include "padbank/modFileJoin.h"
#include "padbank/modGeneral.h"
#include "padbank/modINI.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/ScreenFit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace padbank {

namespace {

// Boards live in the sections settings1 to settings10. The message in saveBoard spells the number
// out, so change both together.
constexpr int kBoardSlots = 10;

QString slotSection(int n) { return QStringLiteral("settings") + QString::number(n); }

using ui::twipsRect;

QFont fontOf(const QString& family, qreal points, bool bold = false) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The banner across the top of the window.
QPixmap banner(QSize size) {
  // A new pixmap's content is undefined until painted; the gradient below covers all of it.
  QPixmap pixmap(size);
  QPainter painter(&pixmap);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0.0, QColor(0x1d, 0x2b, 0x53));
  gradient.setColorAt(0.6, QColor(0x7e, 0x25, 0x53));
  gradient.setColorAt(1.0, QColor(0xff, 0x77, 0x1d));
  painter.fillRect(pixmap.rect(), gradient);
  painter.setPen(QPen(QColor(255, 255, 255, 40), 3));
  for (int x = 0; x < size.width(); x += 12) {
    // Gives uneven but repeatable line heights from 10 to 70 pixels: x 12 gives 444 % 61 = 17, so
    // 27, and x 24 gives 34, so 44.
    const int h = 10 + (x * 37 % 61);
    painter.drawLine(x, size.height() - h, x, size.height());
  }
  return pixmap;
}

}  // namespace

// A push button's style draws its caption without wrapping. The button is therefore drawn by the
// style with an empty caption, and the text is then drawn over it with word wrap inside the
// contents area.
void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Without this the style would draw the caption too, under the wrapped one.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
  painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(), QPalette::ButtonText);
}

// Lets the list handle the key first and then compares rows, so only a key that really moved to
// another line is announced. Up on the first line stays silent and does not play the sound again.
void SoundList::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before && currentRow() >= 0) Q_EMIT keyboardMoved();
}

frmMain::frmMain(media::Player* player, QWidget* parent) : QMainWindow(parent), player_(player) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("SoundBoard"));
  // Set before the client exists: the client inherits this font, and AutoResizer reads its size
  // once, in its constructor, as the design size.
  setFont(fontOf(QStringLiteral("Verdana"), 8.25));
  modGeneral::setPlayer(player_);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  // Needed before buildControls, which places the controls through it.
  AutoResizer1 = new AutoResizer(client, QSize(DesignWidth, DesignHeight), this);
  AutoResizer1->setObjectName(QStringLiteral("AutoResizer1"));
  buildControls(client);
  buildMenus();
  // Comes after both build steps, since the controls and menu items it looks for exist only then.
  ui::wireCommandControls(this, commandroad::controlNamer(commands()),
                          [this](const QString& name, int index) { runCommand(name, index); });

  // The player reports failures by a signal and not by an exception, so the error object is filled
  // by hand before the usual message is shown.
  connect(player_, &media::Player::errorOccurred, this, [](const QString& description) {
    vb::Err().Number = vb::ErrIllegalCall;
    vb::Err().Description = description;
    modGeneral::Show_LastError();
  });
  connect(player_, &media::Player::itemStarted, this,
          [this](int, const QString& path) { playerLabel_->setText(QFileInfo(path).fileName()); });

  // The menu bar's height is added so that the client area keeps the full design height. The menus
  // must be built by now for the hint to count them.
  resize(DesignWidth, DesignHeight + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  ui::keepOnScreen(this);
}

// Clears the shared player only if it is still this window's, so a player set by someone else
// since then stays. The player itself is not deleted here.
frmMain::~frmMain() {
  if (modGeneral::player() == player_) modGeneral::setPlayer(nullptr);
}

// The order of creation is also the stacking order, as later siblings lie above earlier ones.
// Controls that belong on the banner must be created after Image1, or it would cover them.
void frmMain::buildControls(QWidget* client) {
  // Label1 lies under the banner, as designed; Label2 is the caption seen in its place.
  Label1 = new QLabel(QStringLiteral("Load Setting"), client);
  Label1->setObjectName(QStringLiteral("Label1"));
  AutoResizer1->place(Label1, twipsRect(240, 600, 2175, 255));

  Image1 = new QLabel(client);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The banner is painted once at its design size and stretched by the label when the window
  // grows.
  Image1->setScaledContents(true);
  Image1->setPixmap(banner(twipsRect(0, 0, 15120, 1740).size()));
  AutoResizer1->place(Image1, twipsRect(0, 0, 15120, 1740));

  txtFolder = new QLineEdit(QStringLiteral("ENTER THE NAME YOU WANT TO ASSOCIATE WITH THE FOLDER."), client);
  txtFolder->setObjectName(QStringLiteral("txtFolder"));
  AutoResizer1->place(txtFolder, twipsRect(240, 240, 6255, 405));

  cmdSetFolder = new QPushButton(QStringLiteral("..."), client);
  cmdSetFolder->setObjectName(QStringLiteral("cmdSetFolder"));
  cmdSetFolder->setToolTip(QStringLiteral("Choose a folder of sounds"));
  AutoResizer1->place(cmdSetFolder, twipsRect(6600, 240, 375, 375));

  buildPlayerControl(client);

  const QString transparentWhite = QStringLiteral("background: transparent; color: white;");
  Label2 = new QLabel(QStringLiteral("SELECT PRESET BOARD:"), client);
  Label2->setObjectName(QStringLiteral("Label2"));
  // The font is set before place, because AutoResizer looks for a font of the control's own only
  // when it first meets the control.
  Label2->setFont(fontOf(QStringLiteral("Verdana"), 9, true));
  Label2->setStyleSheet(transparentWhite);
  AutoResizer1->place(Label2, twipsRect(240, 600, 2655, 255));

  Combo1 = new QComboBox(client);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(false);
  Combo1->setFont(fontOf(QStringLiteral("Verdana"), 9.75, true));
  AutoResizer1->place(Combo1, twipsRect(240, 840, 5055, 360));
  // activated is sent for a user's choice only. The setCurrentIndex calls in this class therefore
  // do not load a board.
  connect(Combo1, &QComboBox::activated, this, [this] { runCommand(QStringLiteral("Combo1")); });

  // Captures by reference, so it may only be used while this function runs.
  const auto pictureButton = [&](const char* name, QStyle::StandardPixmap picture, const char* tip, QRect place) {
    auto* button = new QPushButton(style()->standardIcon(picture), QString(), client);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(QString::fromLatin1(tip));
    AutoResizer1->place(button, place);
    return button;
  };
  cmdSaveSettings = pictureButton("cmdSaveSettings", QStyle::SP_DialogSaveButton, "Save the sounds shown as a board",
                                  twipsRect(5400, 840, 495, 375));
  cmdDeleteSetting = pictureButton("cmdDeleteSetting", QStyle::SP_DialogCloseButton, "Delete the chosen board",
                                   twipsRect(6000, 840, 375, 375));

  lblFile = new ui::PlainLabel(QStringLiteral("ABCEFGH"), client);
  lblFile->setObjectName(QStringLiteral("lblFile"));
  lblFile->setFont(fontOf(QStringLiteral("Arial Black"), 24));
  lblFile->setStyleSheet(transparentWhite);
  AutoResizer1->place(lblFile, twipsRect(240, 1200, 8805, 570));

  Frame1 = new QGroupBox(QStringLiteral("Frame1"), client);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  AutoResizer1->place(Frame1, twipsRect(0, 1800, 10575, 7215));

  // The template takes index 0 of cmdSound and stays hidden. Real sound buttons start at 1, like
  // the entries of SoundFiles, and the handlers turn index 0 away.
  auto* templ = new QPushButton(QStringLiteral("Command1"), Frame1);
  templ->setObjectName(QStringLiteral("cmdSound_0"));
  templ->setFont(fontOf(QStringLiteral("Arial"), 6.75));
  templ->hide();
  placeInFrame(templ, twipsRect(120, 240, 1815, 375));
  cmdSound = {templ};

  lstFiles = new SoundList(Frame1);
  lstFiles->setObjectName(QStringLiteral("lstFiles"));
  // Several lines can be chosen for a join, while playing follows the current line only.
  lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstFiles->setFont(fontOf(QStringLiteral("Verdana"), 9, true));
  lstFiles->hide();
  placeInFrame(lstFiles, twipsRect(120, 240, 6615, 1215));
  // Clicks and key moves are wired instead of a change of the current row, so filling the list
  // plays nothing and a second click on the same line plays it again.
  connect(lstFiles, &QListWidget::clicked, this, [this] { runCommand(QStringLiteral("lstFiles")); });
  connect(lstFiles, &SoundList::keyboardMoved, this, [this] { runCommand(QStringLiteral("lstFiles")); });

  cmdJoinSelectedFiles = new WrappingButton(QStringLiteral("Join Selected Files"), Frame1);
  cmdJoinSelectedFiles->setObjectName(QStringLiteral("cmdJoinSelectedFiles"));
  cmdJoinSelectedFiles->hide();
  placeInFrame(cmdJoinSelectedFiles, twipsRect(6960, 600, 1575, 615));

  // Never shown in this code: Get_FileList fills it with the same names as SoundFiles, without the
  // empty slot 0.
  File1 = new QListWidget(client);
  File1->setObjectName(QStringLiteral("File1"));
  File1->hide();
  AutoResizer1->place(File1, twipsRect(7560, 1080, 1455, 480));
}

// Builds the small transport bar. Its buttons act on the player directly and do not pass through
// runCommand, so they have no row in the command table.
void frmMain::buildPlayerControl(QWidget* client) {
  MediaPlayer1 = new QWidget(client);
  MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
  // The bar lies over the banner, which would otherwise show through between the buttons.
  MediaPlayer1->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(MediaPlayer1);
  row->setContentsMargins(4, 2, 4, 2);
  const auto button = [&](const char* name, QStyle::StandardPixmap icon, auto slot) {
    auto* b = new QPushButton(style()->standardIcon(icon), QString(), MediaPlayer1);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
  };
  button("cmdPlay", QStyle::SP_MediaPlay, [this] { player_->play(); });
  button("cmdPause", QStyle::SP_MediaPause, [this] { player_->pause(); });
  button("cmdStop", QStyle::SP_MediaStop, [this] { player_->stop(); });
  playerLabel_ = new ui::PlainLabel(MediaPlayer1);
  playerLabel_->setObjectName(QStringLiteral("lblPlaying"));
  // The stretch factor gives the label the width the buttons leave.
  row->addWidget(playerLabel_, 1);
  AutoResizer1->place(MediaPlayer1, twipsRect(7080, 240, 3975, 615));
}

void frmMain::buildMenus() {
  mnuFile = menuBar()->addMenu(QStringLiteral("File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuView = menuBar()->addMenu(QStringLiteral("View"));
  mnuView->setObjectName(QStringLiteral("mnuView"));
  mnuViewButtons = mnuView->addAction(QStringLiteral("View by Buttons"));
  mnuViewButtons->setObjectName(QStringLiteral("mnuViewButtons"));
  // Qt flips the tick of a checkable item before its handler runs, so the handlers set the tick
  // themselves to match the state they end in.
  mnuViewButtons->setCheckable(true);
  mnuPlayonMouseOver = mnuView->addAction(QStringLiteral("Play On MoveOver Button"));
  mnuPlayonMouseOver->setObjectName(QStringLiteral("mnuPlayonMouseOver"));
  mnuPlayonMouseOver->setCheckable(true);
  mnuAbout = menuBar()->addAction(QStringLiteral("About"));
  mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
}

// Finds the command by name in the table. placesWritten is passed as a function, so the paths can
// be asked for at the time of a failure. The index tells the sound buttons apart.
void frmMain::runCommand(const QString& name, int index) {
  commandroad::runNamed(commands(), *this, name, index, &placesWritten, QStringLiteral("frmMain"));
}

// The rectangle is relative to Frame1. The frame is scaled by the same factors, so its children
// keep their place inside it.
void frmMain::placeInFrame(QWidget* control, const QRect& designRect) { AutoResizer1->place(control, designRect); }

QRect frmMain::designRect(QWidget* control) const { return AutoResizer1->designRect(control); }

// Connects one numbered sound button for clicks and for hovering. The number is stored as a
// property as well, because eventFilter sees only the object and must find its index from it.
void frmMain::wireSoundButton(QPushButton* button, int index) {
  // Without tracking, Qt sends move events only while a mouse button is held down.
  button->setMouseTracking(true);
  button->setProperty("index", index);
  button->setProperty("vexoCommand", QStringLiteral("cmdSound"));
  button->installEventFilter(this);
  connect(button, &QPushButton::clicked, this, [this, index] { runCommand(QStringLiteral("cmdSound"), index); });
}

// The tag is the sound's file name; the folder is put in front of it at playing time. A button
// without a tag gives an empty text.
QString frmMain::tagOf(const QPushButton* button) { return button->property("tag").toString(); }

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
    // An object without the property gives 0 and is passed over. The comparison with cmdSound then
    // rejects an object that merely carries the same number.
    const int index = watched->property("index").toInt();
    if (index > 0 && index < cmdSound.size() && cmdSound[index] == watched) cmdSound_MouseMove(index);
  }
  // The event is passed on, so the button still gets its own hover and move handling.
  return QMainWindow::eventFilter(watched, event);
}

// Brings the window to its working state. InitINI must come before Load_Settings and the read of
// the stored view, and Create_Buttons before the steps that hide or show the buttons. A failure
// stops the remaining steps and is shown, not thrown.
void frmMain::Form_Load() {
  try {
    app::RootFolder = app::resolveRootFolder();
    companion::openErrorLog();
    // Starts the list with its empty slot 0, so that sound n is SoundFiles[n].
    modGeneral::SoundFiles = QStringList{QString()};
    modGeneral::SoundFolder.clear();
    modGeneral::LastSetFolder.clear();
    // The list takes the place of the button grid, over the frame's whole height.
    const QRect list = designRect(lstFiles);
    // Worked out in design pixels, which place scales to the window's present size.
    placeInFrame(lstFiles, QRect(list.left(), list.top(), list.width(), designRect(Frame1).height()));
    modGeneral::Create_Buttons(*this);
    modGeneral::FilePattern = QStringLiteral("*.mp3;*.wav");
    modINI::InitINI();
    Load_Settings();
    modGeneral::Hide_Buttons(*this);
    // The stored value is "0" for the button view, as mnuViewButtons_Click writes it. Anything
    // else, a missing value included, gives the list.
    Set_ViewMode(::modIni::GetINI(QStringLiteral("options"), QStringLiteral("viewbuttons")) == u"0");
  } catch (...) {
    vb::captureCurrentException();
    modGeneral::Show_LastError();
  }
}

void frmMain::Set_ViewMode(bool state) {
  buttonsView_ = state;
  // Buttons and list share the same area of the frame, so one is hidden before the other is shown.
  if (state) {
    lstFiles->hide();
    cmdJoinSelectedFiles->hide();
    modGeneral::Show_Buttons(*this);
  } else {
    modGeneral::Hide_Buttons(*this);
    lstFiles->show();
    cmdJoinSelectedFiles->show();
  }
}

// Each item carries its slot number as data, since free slots leave no row: with slots 1 and 3 in
// use, rows 0 and 1 carry 1 and 3.
void frmMain::Load_Settings() {
  Combo1->clear();
  for (int n = 1; n <= kBoardSlots; ++n) {
    const QString name = ::modIni::GetINI(slotSection(n), QStringLiteral("name"));
    if (!name.isEmpty()) Combo1->addItem(name, n);
  }
  // Qt chooses the first item added to an empty box by itself; this undoes it, so that no board
  // looks loaded.
  Combo1->setCurrentIndex(-1);
}

// Lists the folder's sounds into File1 and SoundFiles. Both are emptied before anything can fail,
// so after an error no sounds of the former folder remain under the new folder's name. Errors are
// shown here and do not reach the caller, who gets the count.
int frmMain::Get_FileList(const QString& folder) {
  File1->clear();
  modGeneral::SoundFolder = folder;
  modGeneral::SoundFiles = QStringList{QString()};
  try {
    const QFileInfo info(folder);
    // An empty path is refused explicitly, because QDir would take it for the current directory.
    if (folder.isEmpty() || !info.isDir()) vb::raise(vb::ErrPathNotFound, QStringLiteral("Path not found: ") + folder);
    QDir dir(folder);
    if (!info.isReadable() || !dir.isReadable())
      vb::raise(vb::ErrPermissionDenied, QStringLiteral("Permission denied: ") + folder);
    // "*.mp3;*.wav" becomes two filters. QDir matches them without regard to case, so "A.MP3" is
    // listed too.
    dir.setNameFilters(modGeneral::FilePattern.split(u';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);  // visible files only, no folders
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList names = dir.entryList();
    File1->addItems(names);
    modGeneral::SoundFiles.append(names);
  } catch (...) {
    vb::captureCurrentException();
  }
  modGeneral::Show_LastError();
  return modGeneral::SoundCount();
}

// Loads the chosen board: reads its slot, lists the folder or empties the list, then refills
// buttons and lines from the shared list. The row is only used to find the slot number.
void frmMain::Combo1_Click() {
  const int index = Combo1->currentIndex();
  if (index < 0) return;
  const int n = Combo1->itemData(index).toInt();
  const QString total = ::modIni::GetINI(slotSection(n), QStringLiteral("total"));
  QString folder = ::modIni::GetINI(slotSection(n), QStringLiteral("folder"));
  // Sound paths are the folder and a file name: a folder written by hand without its final "/"
  // gets one.
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  bool whole = false;
  // "7" lists the folder, and so does an empty text, because whole stays false; only a text that
  // reads as zero, such as "0", leaves the board empty.
  const int count = total.toInt(&whole);
  // "total" only decides whether the folder is listed: it is listed afresh, so sounds added
  // since the board was saved appear. A total that is no whole number lists it too.
  if (!whole || count != 0) {
    Get_FileList(folder);
  } else {
    modGeneral::SoundFiles = QStringList{QString()};
    File1->clear();
  }
  txtFolder->setText(folder);
  // Get_FileList has set this already, but the branch for a total of 0 has not.
  modGeneral::SoundFolder = folder;
  modGeneral::Hide_Buttons(*this);
  modGeneral::Fill_Buttons(*this);
  modGeneral::Fill_FileList(*this);
}

namespace {
// A write to the boards' settings file that did not happen, reported as procedure's failure with
// the file and the reason.
void reportSettingsRefused(const QString& procedure) {
  // The INI engine answers false where Report_Failure is otherwise called from a catch block, so
  // the refusal is thrown and caught here to take the same way. LastWriteError belongs to the
  // latest write, so call this straight after the failed one.
  try {
    vb::raise(vb::ErrPathFileAccess, modINI::IniFile + QStringLiteral(": ") + ::modIni::LastWriteError(), modINI::IniFile);
  } catch (...) {
    ::modGeneral::Report_Failure(procedure, QStringLiteral("frmMain"), true);
  }
}
}  // namespace

void frmMain::cmdSaveSettings_Click() {
  try {
    saveBoard();
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("cmdSaveSettings_Click"), QStringLiteral("frmMain"), true);
  }
}

// Stores the sounds shown as a new board in the first free slot. Having nothing to save, no free
// slot or no name ends it quietly or with a message; a failed write is thrown, and each of the two
// callers reports it under its own name.
void frmMain::saveBoard() {
  const QString title = modGeneral::ProgramName();
  if (modGeneral::SoundFolder.isEmpty()) {
    ui::msgBox(QStringLiteral("There is nothing to save yet: choose a folder of sounds with \"...\" first."), title,
               ui::Icon::Information);
    return;
  }
  // A free slot: one whose name is empty (a deleted board's slot is free again).
  int n = 0;
  // n is both the result and the stop sign. With slots 1 and 2 named and 3 empty, the loop ends
  // with n = 3; 0 means that every slot is taken.
  for (int slot = 1; slot <= kBoardSlots && n == 0; ++slot)
    if (::modIni::GetINI(slotSection(slot), QStringLiteral("name")).isEmpty()) n = slot;
  if (n == 0) {
    ui::msgBox(QStringLiteral("All ten boards are in use: delete a board before saving another."), title,
               ui::Icon::Information);
    return;
  }
  // Asked only once a free slot is known. The trim matters because an empty name marks a free
  // slot: a name of spaces alone counts as none.
  const QString name = ui::dialogs().input(QStringLiteral("Save Settings as..."), title, QString()).trimmed();
  if (name.isEmpty()) return;
  // The box gets its new item only after this write has succeeded, so it does not offer a board
  // the file lacks.
  if (!::modIni::WriteINIKeys(slotSection(n),
                              {{QStringLiteral("name"), name},
                               {QStringLiteral("total"), QString::number(modGeneral::SoundCount())},
                               {QStringLiteral("folder"), modGeneral::SoundFolder}},
                              modINI::IniFile))
    vb::raise(vb::ErrPathFileAccess, modINI::IniFile + QStringLiteral(": ") + ::modIni::LastWriteError(), modINI::IniFile);
  // An item added to an empty list would become the chosen one; the new board is not chosen.
  const int chosen = Combo1->currentIndex();
  Combo1->addItem(name, n);
  Combo1->setCurrentIndex(chosen);
}

void frmMain::cmdDeleteSetting_Click() {
  const int index = Combo1->currentIndex();
  if (index < 0) return;  // no board chosen
  // The slot comes from the item's data, not from the row, which differs as soon as an earlier
  // slot is free.
  const int n = Combo1->itemData(index).toInt();
  const QString name = ::modIni::GetINI(slotSection(n), QStringLiteral("name"));
  if (ui::dialogs().message(QStringLiteral("Are you sure you want to delete the profile: ") + name,
                            modGeneral::ProgramName(), ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
    return;
  if (name.isEmpty()) return;
  // A board that could not be deleted stays in the list.
  if (!::modIni::WriteINIKeys(slotSection(n),
                              {{QStringLiteral("name"), QString()},
                               {QStringLiteral("total"), QStringLiteral("0")},
                               {QStringLiteral("folder"), QString()}},
                              modINI::IniFile))
    return reportSettingsRefused(QStringLiteral("cmdDeleteSetting_Click"));
  // The other items keep their slot numbers: after row 1 of slots 1, 2 and 3 goes, row 1 carries
  // slot 3.
  Combo1->removeItem(index);
  // Removing the chosen item makes Qt choose a neighbour, whose sounds are not the ones shown.
  Combo1->setCurrentIndex(-1);
}

// Lists a newly chosen folder, shows its sounds and then offers to save it as a board. The folder
// must arrive with its final "/", because sound paths are made by adding the file name to it
// directly.
void frmMain::cmdSetFolder_Click() {
  txtFolder->setText(modBrowseFolder::BrowseForFolder(modGeneral::LastSetFolder, this,
                                                      QStringLiteral("Select Folder to Use")));
  const QString folder = txtFolder->text();
  // Without a folder the sounds shown before stay; only the text field has changed.
  if (folder.isEmpty()) return;
  Get_FileList(folder);
  modGeneral::Fill_Buttons(*this);
  modGeneral::Fill_FileList(*this);
  // Kept without its last character, the final "/", as the starting point for the next choice.
  modGeneral::LastSetFolder = folder.chopped(1);
  try {
    saveBoard();
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("cmdSetFolder_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdSound_Click(int index) {
  // Index 0 is the hidden template, which stands for no sound.
  if (index < 1 || index >= cmdSound.size()) return;
  modGeneral::Play_Sound(modGeneral::SoundFolder + tagOf(cmdSound[index]));
}

// Names the sound under the pointer on each move, but plays it only when the pointer reaches a
// sound other than the last one played this way. Moving over A, A, B and A plays A, B and A.
// Leaving a button does not reset the memory, so coming straight back to it stays silent.
void frmMain::cmdSound_MouseMove(int index) {
  if (index < 1 || index >= cmdSound.size()) return;
  modGeneral::Set_FileLabel(*this, cmdSound[index]->text());
  const QString tag = tagOf(cmdSound[index]);
  if (tag == LastHoverTag || !PlayOnMouseOver) return;
  // Set first: the play may show a box, whose events could bring this button's moves again.
  LastHoverTag = tag;
  modGeneral::Play_Sound(modGeneral::SoundFolder + tag);
}

void frmMain::lstFiles_Click() {
  const QListWidgetItem* line = lstFiles->currentItem();
  if (!line) return;
  // The line's number in SoundFiles. A line without data gives 0, and the range check below keeps
  // that and numbers past the present list from being used as an index.
  const int d = line->data(Qt::UserRole).toInt();
  if (d < 1 || d > modGeneral::SoundCount()) return;
  modGeneral::Play_Sound(modGeneral::SoundFolder + modGeneral::SoundFiles[d]);
}

void frmMain::cmdJoinSelectedFiles_Click() {
  if (joining_) return;  // a join runs: it lets window events run between blocks
  joining_ = true;
  // Clears the flag on each way out, an exception included; otherwise one failed join would block
  // all later ones.
  const auto done = qScopeGuard([this] { joining_ = false; });
  if (modGeneral::Get_SelectedSounds(*this) == 0) return;
  // placesWritten names the same path for failures of this command, so the two must change
  // together.
  const QString out = app::RootFolder + QStringLiteral("temp.mp3");
  switch (modFileJoin::Join_SoundFiles(modGeneral::SelectedSounds, out)) {
    case modFileJoin::JoinResult::Written:
    case modFileJoin::JoinResult::Declined:
      modGeneral::Play_Sound(out);
      break;
    case modFileJoin::JoinResult::Refused:
    case modFileJoin::JoinResult::Failed:
      break;
  }
}

void frmMain::mnuViewButtons_Click() {
  // A view that could not be kept for the next start is not switched to: the menu shows the
  // view kept.
  const bool wanted = !ButtonView;
  // Stored the other way round from the flag: "0" is the button view, which Form_Load compares
  // with.
  if (!::modIni::WriteINI(QStringLiteral("Options"), QStringLiteral("ViewButtons"),
                          wanted ? QStringLiteral("0") : QStringLiteral("1"), modINI::IniFile)) {
    // Takes back the tick Qt has already flipped.
    mnuViewButtons->setChecked(ButtonView);
    return reportSettingsRefused(QStringLiteral("mnuViewButtons_Click"));
  }
  ButtonView = wanted;
  mnuViewButtons->setChecked(ButtonView);
  Set_ViewMode(ButtonView);
}

// Changes the flag for hovering in memory; unlike the view, nothing is written to the settings
// file here.
void frmMain::mnuPlayonMouseOver_Click() {
  PlayOnMouseOver = !PlayOnMouseOver;
  mnuPlayonMouseOver->setChecked(PlayOnMouseOver);
}

void frmMain::mnuAbout_Click() {
  ui::dialogs().message(QStringLiteral("padbank, the soundboard of the vexo2 suite: play sounds with one click."),
                        modGeneral::ProgramName(), ui::Buttons::OK, ui::Icon::Information);
}

}  // namespace padbank

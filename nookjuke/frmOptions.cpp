/*
 * Builds a fixed-size options dialog in code, fills it from the user's section of the settings
 * file and carries out what its controls start. A control's signal goes to runCommand, which looks
 * the control's name up in the command table; the _Click methods do the work. The path buttons
 * write the file first and only then touch modGeneral's values and the text boxes, so a write that
 * throws leaves both as they were. The autostart box goes through the registry functions instead
 * of the settings file. modGeneral::CurrentUser must hold the section name before the window is
 * made, because the constructor already reads with it.
 */
#include "nookjuke/frmOptions.h"
#include "platform/ui/PlainLabel.h"

#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "platform/system/clsREg.h"
#include "core/modBrowseFolder.h"
#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "nookjuke/NookjukeCommands.h"
#include "nookjuke/modGeneral.h"
#include "nookjuke/modINI.h"
#include "nookjuke/modRegistryFunctions.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/CommandControls.h"
#include "platform/system/Autostart.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

namespace nookjuke {

namespace {

using ui::twipsRect;

// Returns the pointer it was given, with its own type, so a control can be made, placed and stored
// in its member in one expression.
template <class W>
W* place(W* widget, const char* name, const QRect& where, int tabIndex = -1) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(where);
  Q_UNUSED(tabIndex);
  return widget;
}

// Read-only because a path may only come from the dialog behind the button beside it, which checks
// it before it is stored.
QLineEdit* pathBox(QWidget* parent, const char* name, const QRect& where) {
  auto* box = place(new QLineEdit(parent), name, where);
  box->setReadOnly(true);
  box->setFont(QFont(QStringLiteral("Tahoma"), 8, QFont::Bold));
  // Without tracking, Qt reports mouse moves only while a button is held, and the hints shown by
  // eventFilter would miss plain moves.
  box->setMouseTracking(true);
  return box;
}

QPushButton* dotsButton(QWidget* parent, const char* name, const QRect& where) {
  auto* button = place(new QPushButton(QStringLiteral("..."), parent), name, where);
  button->setFont(QFont(QStringLiteral("MS Sans Serif"), 10, QFont::Bold));
  return button;
}

// A value that could not be stored is a failure naming the settings file and the reason: the
// window then keeps showing what is stored.
void writeUserKey(const QString& key, const QString& value) {
  // The failure travels as an exception, so whatever a caller places after this call runs only
  // when the value is really in the file.
  if (!::modIni::WriteINI(modGeneral::CurrentUser, key, value))
    vb::raise(vb::ErrPathFileAccess, modINI::IniFile + QStringLiteral(": ") + ::modIni::LastWriteError(), modINI::IniFile);
}
}  // namespace

// The order matters: controls first, then the tab order, then filters and signal connections, and
// the stored settings last.
frmOptions::frmOptions(QWidget* parent) : ui::ClosingWindow(parent) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Options"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  // CustomizeWindowHint drops the default decorations, so only the title and the close button
  // named here are asked for. The size is fixed and no layout would rearrange the controls.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(ui::px(7665), ui::px(4035));

  Frame1 = place(new QGroupBox(QStringLiteral("Options"), this), "Frame1", twipsRect(120, 120, 7455, 3375));
  cmdExit = place(new QPushButton(QStringLiteral("Exit"), this), "cmdExit", twipsRect(6360, 3600, 1215, 375));
  lblStatus = place(new ui::PlainLabel(QStringLiteral("Label2"), this), "lblStatus", twipsRect(120, 3600, 3015, 375));
  // A child label does not paint its background role unless it fills itself; with this the status
  // line looks like an entry field.
  lblStatus->setAutoFillBackground(true);
  lblStatus->setBackgroundRole(QPalette::Base);
  lblStatus->setForegroundRole(QPalette::Text);

  chkRunAtStartup = place(new QCheckBox(QStringLiteral("Run at Start up"), Frame1), "chkRunAtStartup", twipsRect(120, 240, 1935, 375));
  chkUseWallpaper = place(new QCheckBox(QStringLiteral("Use Wallpaper"), Frame1), "chkUseWallpaper", twipsRect(1800, 240, 1695, 255));
  // The design lays it over the end of "Run at Start up", which the desktop's font needs.
  chkUseWallpaper->move(qMax(chkUseWallpaper->x(), chkRunAtStartup->x() + chkRunAtStartup->sizeHint().width() + 6),
                        chkUseWallpaper->y());
  Label1 = place(new QLabel(QStringLiteral("Playlist Folder"), Frame1), "Label1", twipsRect(120, 600, 2175, 255));
  txtPlayListFolder = pathBox(Frame1, "txtPlayListFolder", twipsRect(120, 840, 6015, 285));
  cmdSetFolder = dotsButton(Frame1, "cmdSetFolder", twipsRect(6240, 840, 375, 375));
  Label2 = place(new QLabel(QStringLiteral("Favoutite Playlist"), Frame1), "Label2", twipsRect(120, 1200, 2175, 255));
  txtFavList = pathBox(Frame1, "txtFavList", twipsRect(120, 1440, 6015, 285));
  cmdSetFavList = dotsButton(Frame1, "cmdSetFavList", twipsRect(6240, 1440, 375, 375));
  Label3 = place(new QLabel(QStringLiteral("Wallpaper You Want To Load."), Frame1), "Label3", twipsRect(120, 1800, 2655, 255));
  txtWallpaper = pathBox(Frame1, "txtWallpaper", twipsRect(120, 2040, 6015, 285));
  cmdSetWallpaper = dotsButton(Frame1, "cmdSetWallpaper", twipsRect(6240, 2040, 375, 375));
  cmdNone = place(new QPushButton(QStringLiteral("Clear"), Frame1), "cmdNone", twipsRect(6720, 2040, 615, 375));
  Image1 = place(new QLabel(Frame1), "Image1", twipsRect(120, 2400, 855, 855));
  // Stretches the preview to the label's rectangle, whatever the picture's size or proportions.
  Image1->setScaledContents(true);
  Picture1 = place(new QLabel(Frame1), "Picture1", twipsRect(3480, 2520, 1215, 375));
  Picture1->hide();

  // The tab order of the design.
  QWidget* order[] = {chkRunAtStartup, txtPlayListFolder, cmdSetFolder, cmdSetFavList, txtFavList,
                      cmdSetWallpaper, txtWallpaper, cmdNone, chkUseWallpaper, cmdExit};
  // Each call puts one control right after its predecessor, so the pairs must be linked from front
  // to back: ten controls give nine calls.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Only these two boxes have a hint for the status line, so only they are watched.
  txtFavList->installEventFilter(this);
  txtPlayListFolder->installEventFilter(this);

  setExitButton(cmdExit);
  // A box that code sets runs the same command as a click; setting its present state runs nothing.
  chkRunAtStartup->setProperty("vexoCommand", QStringLiteral("chkRunAtStartup"));
  // Uses toggled rather than clicked, so a change made by code also runs the command. Code that
  // only wants to correct the display must block the box's signals.
  connect(chkRunAtStartup, &QCheckBox::toggled, this, [this] { runCommand(QStringLiteral("chkRunAtStartup")); });
  chkUseWallpaper->setProperty("vexoCommand", QStringLiteral("chkUseWallpaper"));
  connect(chkUseWallpaper, &QCheckBox::toggled, this, [this] { runCommand(QStringLiteral("chkUseWallpaper")); });
  ui::wireCommandControls(this, commandroad::controlNamer(commands()),
                          [this](const QString& name, int index) { runCommand(name, index); });

  // Centres the window on its parent; the subtraction relies on the fixed size set above.
  if (parent) move(parent->geometry().center() - rect().center());
  // Must stay last: it fills controls created above, and a box it ticks may run its command
  // through the connections just made.
  Load_Settings();
}

// Refreshes modGeneral's three paths from the file together with the boxes, so anything changed in
// the file since the last opening is taken over here.
void frmOptions::Load_Settings() {
  modGeneral::FavPlayList = ::modIni::GetINI(modGeneral::CurrentUser, QStringLiteral("FavPlayList"));
  txtFavList->setText(modGeneral::FavPlayList);
  modGeneral::PlaylistFolder = ::modIni::GetINI(modGeneral::CurrentUser, QStringLiteral("PlaylistFolder"));
  txtPlayListFolder->setText(modGeneral::PlaylistFolder);
  modGeneral::Wallpaper = ::modIni::GetINI(modGeneral::CurrentUser, QStringLiteral("wallpaper"));
  txtWallpaper->setText(modGeneral::Wallpaper);
  // Signals are not blocked here: the box starts unticked, so an existing entry toggles it and
  // runs its command, while a missing entry changes nothing.
  chkRunAtStartup->setChecked(runAtStartupIsSet());
  bool whole = false;
  const QString stored = ::modIni::GetINI(modGeneral::CurrentUser, QStringLiteral("usewallpaper"));
  // Text that is no whole number leaves the flag false and the box unticked. For example "0" and
  // "yes" both give an unticked box, while "2" gives a ticked one and is then stored again as "1".
  const int use = stored.trimmed().toInt(&whole);
  {
    // Restoring the stored state must not count as a user's change, or opening the window would
    // write the file each time the box is on.
    const QSignalBlocker quiet(chkUseWallpaper);
    chkUseWallpaper->setChecked(whole && use != 0);
  }
  // A ticked box stores "1" when the file holds another number for it; what is stored as the box
  // stands is not written again.
  if (chkUseWallpaper->isChecked() && stored != QStringLiteral("1")) runCommand(QStringLiteral("chkUseWallpaper"));
}

bool frmOptions::runAtStartupIsSet() const {
  // chkRunAtStartup_Click writes the program's path for on and empty text for off, so an empty
  // value reads as off here.
  const QString value = modRegistryFunctions::ReadRegistryValue(HKEY_CURRENT_USER, modRegistryFunctions::RunKeyPath,
                                                                modRegistryFunctions::RunSubkey, modRegistryFunctions::RunValue);
  // A value that cannot be read is no autostart the box could stand for.
  return !value.isEmpty() && value != QStringLiteral("0") && value != QStringLiteral("Error!");
}

void frmOptions::DisplayStatus(const QString& s) { lblStatus->setText(s); }

void frmOptions::cmdExit_Click() { closeWindow(); }

void frmOptions::chkRunAtStartup_Click() {
  const bool ticked = chkRunAtStartup->isChecked();
  QString error;
  // On success the method is done, as the box already shows the wanted state. The code below
  // handles only a failed write.
  if (modRegistryFunctions::WriteRegistryValue(HKEY_CURRENT_USER, modRegistryFunctions::RunKeyPath,
                                               modRegistryFunctions::RunSubkey, modRegistryFunctions::RunValue,
                                               ticked ? modGeneral::ProgramPath() : QString(), &error))
    return;
  {
    // The box shows what the session will do.
    const QSignalBlocker quiet(chkRunAtStartup);
    // Reads the entry back instead of assuming the old state. Unblocked, this correction would
    // emit toggled and start the same command again from within itself.
    chkRunAtStartup->setChecked(runAtStartupIsSet());
  }
  // Told with the entry's file and the system's reason where it gives one.
  vb::raise(vb::ErrPathFileAccess, error, sys::autostart::entryPath(modRegistryFunctions::RunValue));
}

void frmOptions::runCommand(const QString& name, int index) {
  // The name picks the command and index tells apart controls that share a name; callers without
  // such an array pass 0.
  commandroad::runNamed(commands(), *this, name, index, &placesWritten, QStringLiteral("frmOptions"));
}

void frmOptions::chkUseWallpaper_Click() {
  const bool ticked = chkUseWallpaper->isChecked();
  try {
    // Load_Settings takes any nonzero whole number as on, but only "1" and "0" are written.
    writeUserKey(QStringLiteral("usewallpaper"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
  } catch (...) {
    // The box shows what is stored.
    const QSignalBlocker quiet(chkUseWallpaper);
    // The signal fires only on a change, so the state before the click was the opposite of ticked.
    chkUseWallpaper->setChecked(!ticked);
    // Passed on after the box is corrected, so the failure still reaches the code that ran the
    // command.
    throw;
  }
}

void frmOptions::cmdSetFolder_Click() {
  const QString r = modBrowseFolder::BrowseForFolder(app::RootFolder, this, QStringLiteral("Select folder where playlists are."));
  if (!companion::passesExistenceTest(r)) return;
  // Written before the next two lines, so a failed write leaves the old folder in memory and on
  // screen.
  writeUserKey(QStringLiteral("PlaylistFolder"), r);
  // Takes effect at once: the playlist dialog starts in this folder, and the wallpaper dialog
  // falls back to it.
  modGeneral::PlaylistFolder = r;
  txtPlayListFolder->setText(r);
}

void frmOptions::cmdSetFavList_Click() {
  // The pattern may stay in lower case, since CDOpen makes it match names such as "LIST.M3U" as
  // well.
  const QString f = modGeneral::CDOpen(QStringLiteral("Select Playlist."), QStringLiteral("Playlists (*.m3u) | *.m3u"),
                                       modGeneral::PlaylistFolder);
  if (!companion::passesExistenceTest(f)) return;
  writeUserKey(QStringLiteral("FavPlayList"), f);
  modGeneral::FavPlayList = f;
  txtFavList->setText(f);
}

void frmOptions::cmdSetWallpaper_Click() {
  QString start;
  // Starts the dialog beside the present wallpaper. A stored value without a slash names no
  // folder, so start stays empty and the playlist folder is used.
  if (modGeneral::Wallpaper.contains(u'/')) start = modFileFunctions::Get_FolderPath(modGeneral::Wallpaper);
  if (start.isEmpty() || !companion::passesExistenceTest(start)) start = modGeneral::PlaylistFolder;
  const QString f = modGeneral::CDOpen(QStringLiteral("Select wallpaper"), QStringLiteral("Images (*.jpg) | *.jpg"), start);
  if (f.isEmpty() || !companion::passesExistenceTest(f)) return;
  // Read before anything is written, so a file that is no picture changes nothing.
  const QImage picture = QImageReader(f).read();
  if (picture.isNull()) {
    ui::msgBox(QStringLiteral("The picture cannot be read:\r\n") + f, modGeneral::ProgramTitle(), ui::Icon::Warning);
    return;
  }
  // From here on the choice counts: stored first, then kept in memory, then applied to the desktop
  // and shown.
  writeUserKey(QStringLiteral("Wallpaper"), f);
  modGeneral::Wallpaper = f;
  const QPixmap pixmap = QPixmap::fromImage(picture);
  Picture1->setPixmap(pixmap);
  QString message;
  // A desktop that refuses the picture is no failure of the command: the reason goes to the status
  // line, while the choice stays stored and the preview still appears.
  if (!modGeneral::Set_Wallpaper(f, &message)) DisplayStatus(message);
  txtWallpaper->setText(f);
  Image1->setPixmap(pixmap);
}

void frmOptions::cmdNone_Click() {
  // Only the stored path and the pictures in this window are emptied; the desktop keeps its
  // picture. If the write throws, the window still shows the old choice.
  writeUserKey(QStringLiteral("Wallpaper"), QString());
  Picture1->clear();
  txtWallpaper->clear();
  Image1->clear();
}

void frmOptions::txtFavList_MouseMove() { DisplayStatus(QStringLiteral("Your favourite Play list.")); }

void frmOptions::txtPlayListFolder_MouseMove() {
  DisplayStatus(QStringLiteral("The folder where your playlists are stored."));
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
  // Enter covers a pointer that arrives and rests; moves renew the hint when another message has
  // replaced it. Leaving is not handled, so the last text stays.
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
    if (watched == txtFavList) txtFavList_MouseMove();
    if (watched == txtPlayListFolder) txtPlayListFolder_MouseMove();
  }
  // The events are only observed here; the base class decides whether they go on to the box.
  return QDialog::eventFilter(watched, event);
}

}  // namespace nookjuke

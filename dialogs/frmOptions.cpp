/*
 * Shows the program's settings and stores a change as it is made, except the player, which is
 * stored on closing. Opening builds the controls, then reads the "options" section of the settings
 * file into them. A box that changes, by a click or by this loading, runs its command, which
 * writes the value if it differs, then updates the running program's flag and tells the listeners.
 * The buttons write first and update the window after. When such a write fails, the status line
 * says why and an error is raised before the program's own setting is touched.
 */
#include "dialogs/frmOptions.h"

#include "dialogs/DialogCommands.h"
#include "dialogs/OptionsEvents.h"
#include "dialogs/TwipsLayout.h"
#include "core/AppGlobals.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modBrowseFolder.h"
#include "core/modFileFunctions.h"
#include "core/ToldFailures.h"
#include "core/modGeneral.h"
#include "core/modGeneralDevices.h"
#include "core/modIni.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/CommandControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using dialogs::kTwipsPerPixel;
using dialogs::placed;

const QString kSection = QStringLiteral("options");

QString ini(const char* key) { return modIni::GetINI(kSection, QString::fromLatin1(key)); }
// The outcome of the write is dropped; storeSetting and boxClicked are the ways that check it.
void writeIni(const char* key, const QString& value) { modIni::WriteINI(kSection, QString::fromLatin1(key), value); }


QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height) {
  auto* l = placed(new QLabel(text, parent), name, x, y, width, height);
  l->setWordWrap(true);
  // Some name a folder or a drive: every one shows its text as the characters it is.
  l->setTextFormat(Qt::PlainText);
  return l;
}

void setBold(QWidget* w, bool bold = true) {
  QFont f = w->font();
  f.setBold(bold);
  w->setFont(f);
}

void setFontSize(QWidget* w, double points) {
  QFont f = w->font();
  f.setPointSizeF(points);
  w->setFont(f);
}

void setColour(QWidget* w, const char* colour) {
  w->setStyleSheet(QStringLiteral("color: ") + QString::fromLatin1(colour) + u';');
}

// A stored number of a box: 0 clear, anything else checked; text that is no number fails, named
// with the settings file, its key and the value.
bool storedFlag(const char* key, const QString& text) {
  // Spaces around the number are allowed and its size does not matter: " 2 " is checked, "0" is
  // clear, "yes" fails.
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  if (!ok)
    modGeneral::unusableValue(modIni::IniFile, kSection, QString::fromLatin1(key), text, QStringLiteral("a number"));
  return number != 0;
}

}  // namespace

// Ties a check box to its key in the settings and its flag in the running program by member
// pointers, so one table serves the loading, the wiring and the storing.
struct frmOptions::BoxOption {
  QCheckBox* frmOptions::*box;
  const char* key;
  bool app::Settings::*flag;
};

// An entry is known by its position, which the click methods pass to boxClicked as a plain number.
// A new entry goes at the end, or those numbers must change too. loadBoxes compares the keys with
// their case.
const QVector<frmOptions::BoxOption>& frmOptions::boxOptions() {
  static const QVector<BoxOption> options{
      {&frmOptions::chkShowFolder, "showfolders", &app::Settings::ShowFoldersEnabled},
      {&frmOptions::chkPlayCount, "playcount", &app::Settings::PlayCountEnabled},
      {&frmOptions::chkUseCRC, "usecrc", &app::Settings::UseCRCEnabled},
      {&frmOptions::chkCreateArtistFolders, "CreateArtistFolders", &app::Settings::CreateArtistFoldersEnabled},
      {&frmOptions::ckAutoSavePlaylists, "AutoSavePlaylists", &app::Settings::AutoSavePlaylistsEnabled},
      {&frmOptions::chkUseFilter, "UseFilter", &app::Settings::UseFilterEnabled},
      {&frmOptions::chkShowBookmarkButton, "ShowBookmarkButton", &app::Settings::ShowBookmarkButtonEnabled},
      {&frmOptions::chkGridLines, "UseGridLines", &app::Settings::UseGridLinesEnabled},
      {&frmOptions::chkUseCheckBoxes, "UseCheckBoxes", &app::Settings::UseCheckBoxesEnabled},
      {&frmOptions::chkErrors, "showerrors", &app::Settings::ShowErrorsEnabled},
      {&frmOptions::chkBackupDB, "BackupDB", &app::Settings::BackupDBEnabled},
      {&frmOptions::chkStripDriveLetter, "StripDriveLetter", &app::Settings::StripDriveLetterEnabled},
      {&frmOptions::chkcheckForNewFiles, "checkfornewfiles", &app::Settings::CheckForNewFilesEnabled},
      {&frmOptions::chkDontPlayBadSongs, "playnonratedsongs", &app::Settings::PlayNonRatedSongsEnabled},
  };
  return options;
}

QCheckBox* frmOptions::box(const BoxOption& option) const { return this->*option.box; }

// The order is fixed: Form_Load writes into the controls that buildControls makes, and relies on
// the signals connected there to run the box commands. events may be null; it is tested before
// each signal.
frmOptions::frmOptions(QWidget* parent, dialogs::OptionsEvents* events) : ui::ClosingWindow(parent), events_(events) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Options"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setModal(true);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // 8955 by 8700 twips at 15 a pixel gives 597 by 580 pixels.
  setFixedSize(8955 / kTwipsPerPixel, 8700 / kTwipsPerPixel);
  buildControls();
  Form_Load();
}

// Makes and places the controls, with sizes in twips, and connects the boxes and buttons once they
// exist. Object names matter beyond looks: a box's name is the name of the command it runs, so
// renaming one cuts it off from its command.
void frmOptions::buildControls() {
  Frame3 = placed(new QGroupBox(QStringLiteral("Configuration"), this), "Frame3", 120, 0, 8775, 855);
  setBold(Frame3);
  Label1 = label(Frame3, "Label1",
                 QStringLiteral("Program options for Vexo.  From here you can setup your Portable Mp3 Player if you "
                                "have one as well as tweaking the program to suit your needs."),
                 120, 240, 8500, 500);
  setBold(Label1, false);

  Frame1 = placed(new QGroupBox(QStringLiteral("Settings"), this), "Frame1", 120, 960, 8655, 6975);
  Picture1 = placed(new QWidget(Frame1), "Picture1", 120, 240, 3015, 1575);
  Picture1->setAutoFillBackground(true);
  Picture1->setStyleSheet(QStringLiteral("#Picture1 { background: white; }"));
  Label5 = label(Picture1, "Label5", QStringLiteral("Player Settings"), 120, 0, 1500, 285);
  Label5->setFrameShape(QFrame::Box);
  // The position of a caption is the number stored as playermode, so the order must stay. The
  // buttons share one parent, which makes Qt keep at most one of them checked.
  const char* captions[] = {"Internal", "Winamp", "Windows Media Player"};
  for (int i = 0; i < 3; ++i) {
    const QByteArray name = "optPlayer_" + QByteArray::number(i);
    optPlayer << placed(new QRadioButton(QString::fromLatin1(captions[i]), Picture1), name.constData(), 120,
                        360 + 360 * i, 2800, 300);
  }

  Frame4 = placed(new QGroupBox(Frame1), "Frame4", 3240, 120, 5175, 1815);
  Label9 = label(Frame4, "Label9", QStringLiteral("Mp3 Portable Device"), 120, 120, 3000, 240);
  setBold(Label9);
  Label4 = label(Frame4, "Label4",
                 QStringLiteral("If you have an Mp3 Portable Device, select the drive letter that it is when "
                                "connected to your Pc."),
                 120, 360, 4935, 360);
  lblMp3DeviceStatus = label(Frame4, "lblMp3DeviceStatus", QString(), 120, 720, 4935, 240);
  setBold(lblMp3DeviceStatus);
  setColour(lblMp3DeviceStatus, "#C00000");
  cboRemoveableDrives = placed(new QComboBox(Frame4), "cboRemoveableDrives", 120, 960, 3135, 315);
  lblDeviceFolder = label(Frame4, "lblDeviceFolder", QString(), 120, 1320, 3135, 240);
  setFontSize(lblDeviceFolder, 6.75);
  setBold(lblDeviceFolder);
  cmdSetMp3Device = placed(new QPushButton(QStringLiteral("Set"), Frame4), "cmdSetMp3Device", 3360, 1320, 555, 315);
  cmdSetNone = placed(new QPushButton(QStringLiteral("None"), Frame4), "cmdSetNone", 3960, 1320, 615, 315);
  lblFreeSpace = label(Frame4, "lblFreeSpace", QString(), 120, 1560, 3135, 240);
  setFontSize(lblFreeSpace, 6.75);
  setBold(lblFreeSpace);

  auto check = [this](const char* name, const char* caption, int x, int y, int width, int height = 300) {
    auto* c = placed(new QCheckBox(QString::fromLatin1(caption), Frame1), name, x, y, width, height);
    // The columns are narrow for the desktop's wider fonts: a little smaller keeps every caption whole.
    setFontSize(c, 7.5);
    return c;
  };
  chkShowFolder = check("chkShowFolder", "Show Folders in Listview", 120, 2040, 2700);
  ckAutoSavePlaylists = check("ckAutoSavePlaylists", "Auto Save Playlists", 2880, 2040, 2100);
  chkUseFilter = check("chkUseFilter", "Enable Filter", 5040, 2040, 1750);
  chkBackupDB = check("chkBackupDB", "Backup Database", 6840, 1920, 1750);
  // Two lines high: a check box does not wrap its caption itself.
  chkPlayCount = check("chkPlayCount", "Update Playcount on\nPlaylist Creation", 120, 2400, 2700, 480);
  chkShowBookmarkButton = check("chkShowBookmarkButton", "Show Bookmark button", 2880, 2400, 2100);
  chkGridLines = check("chkGridLines", "Use Gridlines", 5040, 2400, 1750);
  chkErrors = check("chkErrors", "Show Errors", 6840, 2400, 1750);
  chkCreateArtistFolders = check("chkCreateArtistFolders", "Create Artist Folders", 2880, 2760, 2100);
  chkUseCheckBoxes = check("chkUseCheckBoxes", "Use Check Boxes", 5040, 2760, 1750);
  chkStripDriveLetter = check("chkStripDriveLetter", "Remove Drive Path", 6840, 2760, 1750);
  chkUseCRC = check("chkUseCRC", "Enable CRC Checking", 120, 2880, 2700);
  chkUseCRC->setEnabled(false);
  chkDontPlayBadSongs = check("chkDontPlayBadSongs", "Dont Play Awful Songs", 2880, 3120, 2100);
  chkcheckForNewFiles = check("chkcheckForNewFiles", "Auto check for New Music", 120, 3240, 2700);

  Label2 = label(Frame1, "Label2", QStringLiteral("Winamp Location"), 120, 3600, 1600, 285);
  setColour(Label2, "#0000FF");
  Label2->setCursor(Qt::PointingHandCursor);
  Label2->installEventFilter(this);
  txtWinampPath = placed(new QLineEdit(Frame1), "txtWinampPath", 1800, 3600, 5175, 315);
  cmdWinampLocation = placed(new QPushButton(QStringLiteral("..."), Frame1), "cmdWinampLocation", 7080, 3600, 495, 315);
  Label7 = label(Frame1, "Label7", QStringLiteral("Lyric Editor"), 120, 4320, 1600, 285);
  txtLyricEditor = placed(new QLineEdit(Frame1), "txtLyricEditor", 1800, 4320, 5175, 315);
  cmdLyricEditor = placed(new QPushButton(QStringLiteral("..."), Frame1), "cmdLyricEditor", 7080, 4320, 495, 315);
  Label11 = label(Frame1, "Label11", QStringLiteral("Music Editor Path:"), 120, 4680, 1600, 285);
  txtMusicEditor = placed(new QLineEdit(Frame1), "txtMusicEditor", 1800, 4680, 5175, 315);
  cmdMusicEditor = placed(new QPushButton(QStringLiteral("..."), Frame1), "cmdMusicEditor", 7080, 4680, 495, 315);
  Label12 = label(Frame1, "Label12", QStringLiteral("MyPlayList Prefix:"), 120, 5040, 1600, 285);
  txtPlayListPrefix = placed(new QLineEdit(QStringLiteral("myPlayList"), Frame1), "txtPlayListPrefix", 1800, 5040,
                             5175, 315);
  cmdPlayListPrefix = placed(new QPushButton(QStringLiteral("Set"), Frame1), "cmdPlayListPrefix", 7080, 5040, 495, 315);
  for (QPushButton* b : {cmdWinampLocation, cmdMusicEditor, cmdPlayListPrefix}) {
    setFontSize(b, 9);
    setBold(b);
  }

  lblStatus = label(this, "lblStatus", QString(), 120, 8040, 7575, 495);
  lblStatus->setFrameShape(QFrame::Box);
  lblStatus->setTextFormat(Qt::PlainText);
  setBold(lblStatus);
  setColour(lblStatus, "#FF0000");
  Command1 = placed(new QPushButton(QStringLiteral("Exit"), this), "Command1", 7800, 8160, 975, 375);

  // These are the controls eventFilter has a hint for; one added here needs its text there, and
  // the other way round.
  for (QWidget* w : {static_cast<QWidget*>(chkCreateArtistFolders), static_cast<QWidget*>(chkPlayCount),
                     static_cast<QWidget*>(ckAutoSavePlaylists), static_cast<QWidget*>(cmdSetMp3Device),
                     static_cast<QWidget*>(txtLyricEditor), static_cast<QWidget*>(txtWinampPath)})
    w->installEventFilter(this);

  // Boxes set by code run the same command as a click; setting the state a box has runs nothing.
  // Each box and button runs its command of the table, on the command road.
  for (const BoxOption& option : boxOptions()) {
    QCheckBox* b = box(option);
    b->setProperty("vexoCommand", b->objectName());
    // toggled also fires when code changes the box, which is how loading brings the program's
    // flags in line; clicked would miss that.
    connect(b, &QCheckBox::toggled, this, [this, b] { runCommand(b->objectName()); });
  }
  ui::wireCommandControls(this, commandroad::controlNamer(dialogcommands::optionsCommands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
  setExitButton(Command1);
  // Fires for changes by code too, so Form_Load and cmdSetNone_Click refresh the space by just
  // setting the index.
  connect(cboRemoveableDrives, &QComboBox::currentIndexChanged, this, &frmOptions::showFreeSpace);
}

// Reads the drives first, then the player, the boxes and the paths. Empty entries for boxes and
// paths leave their control as built; a value that cannot be used goes to the report at the end.
void frmOptions::Form_Load() {
  try {
    modGeneral::Get_Mp3DeviceLetter();
    clsDiskInfo& info = clsDiskInfo::shared();
    const QString letter = ini("mp3devicedriveletter");
    info.GetAllDriveInfo(letter);

    {
      // Without the blocker each step that changes the index would run showFreeSpace; it is called
      // once after the block instead.
      const QSignalBlocker blocker(cboRemoveableDrives);
      cboRemoveableDrives->clear();
      // The loop starts at 1, as record 0 is not offered as a drive. Box position 0 is therefore
      // record 1, and showFreeSpace and cmdSetMp3Device_Click add 1 to get back.
      for (int i = 1; i < modGeneral::RemovableDrives.size(); ++i) {
        const RemovableDrive& d = modGeneral::RemovableDrives.at(i);
        cboRemoveableDrives->addItem(d.Drive + u' ' + d.VolumeName, d.Serial);
      }
      cboRemoveableDrives->setCurrentIndex(-1);
    }
    showFreeSpace();

    if (modFileFunctions::FolderExists(letter)) {
      bool ok = false;
      // The stored position can be empty or lie past the drives present now, so it is used only
      // when it fits the box. With two drives, 0 and 1 are taken and 2 leaves nothing selected.
      const int index = ini("mp3deviceindex").toInt(&ok);
      if (ok && index >= 0 && index < cboRemoveableDrives->count()) cboRemoveableDrives->setCurrentIndex(index);
      lblMp3DeviceStatus->setText(info.sVolume() + QStringLiteral(" Drive Connected"));
    } else {
      lblMp3DeviceStatus->setText(ini("mp3devicevolname") + QStringLiteral(" Not Connected"));
    }

    // A stored mode must be 0, 1 or 2; anything else is refused, since it indexes the player
    // buttons.
    const QString mode = ini("playermode");
    if (!mode.isEmpty()) {
      bool ok = false;
      const int index = mode.trimmed().toInt(&ok);
      if (!ok || index < 0 || index >= optPlayer.size())
        modGeneral::unusableValue(modIni::IniFile, kSection, QStringLiteral("playermode"), mode,
                                  QStringLiteral("a player (0 to %1)").arg(optPlayer.size() - 1));
      optPlayer[index]->setChecked(true);
    } else if (app::settings.PlayerMode >= 0 && app::settings.PlayerMode < optPlayer.size()) {
      // Never stored: the mode the program plays in (the status bar names it) is the one shown.
      optPlayer[app::settings.PlayerMode]->setChecked(true);
    }
    // Remembers the player shown on opening, so that storeOnClose can tell a choice from a default
    // that was merely displayed.
    for (int i = 0; i < optPlayer.size(); ++i)
      if (optPlayer[i]->isChecked()) openedPlayer_ = i;

    loadBoxes({"showfolders", "playcount", "usecrc", "CreateArtistFolders", "AutoSavePlaylists", "showerrors"});
    txtWinampPath->setText(ini("winamppath"));
    // "Enable Filter" shows its stored state too, so that a user can clear a filter that is on.
    loadBoxes({"UseFilter", "ShowBookmarkButton", "UseGridLines", "UseCheckBoxes"});
    if (const QString editor = ini("lyriceditor"); !editor.isEmpty()) txtLyricEditor->setText(editor);
    loadBoxes({"BackupDB", "StripDriveLetter", "checkfornewfiles"});
    if (const QString editor = ini("MusicEditor"); !editor.isEmpty()) {
      app::settings.MusicEditorPath = editor;
      txtMusicEditor->setText(editor);
    }
    if (const QString prefix = ini("myplaylistprefix"); !prefix.isEmpty()) {
      app::settings.PlaylistPrefix = prefix;
      txtPlayListPrefix->setText(prefix);
    }
    // An empty entry gets a definite start: the flag goes off and "0" is written, and once that is
    // stored the next opening takes the first branch.
    if (!ini("playnonratedsongs").isEmpty()) {
      loadBoxes({"playnonratedsongs"});
    } else {
      app::settings.PlayNonRatedSongsEnabled = false;
      writeIni("playnonratedsongs", QStringLiteral("0"));
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Form_Load"), QStringLiteral("frmOptions"), true);
  }
}

// Empty values are skipped, so a setting never stored keeps the program's own default. A box that
// changes state passes its value on to the program through its command.
void frmOptions::loadBoxes(std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QString value = ini(key);
    if (value.isEmpty()) continue;
    for (const BoxOption& option : boxOptions())
      if (qstrcmp(option.key, key) == 0) box(option)->setChecked(storedFlag(key, value));
  }
}

// Takes a box's new state to the settings file, then to the program's flag and the listeners, in
// that order, so that neither acts on a value that was not kept. option is the position in
// boxOptions().
void frmOptions::boxClicked(int option) {
  const BoxOption& o = boxOptions().at(option);
  const bool on = box(o)->isChecked();
  const QString value = on ? QStringLiteral("1") : QStringLiteral("0");
  // A box set to what is stored, as it is stored (the window opening), has nothing to store: on a
  // full disk, or while another program holds the settings, it still shows the setting as kept.
  const QString stored = ini(o.key).trimmed();
  // With "0" stored and the box just ticked, "1" differs and is written. When the stored text is
  // equal, the write is skipped and the flag is still set below.
  if (stored != value && !modIni::WriteINI(kSection, QString::fromLatin1(o.key), value)) {
    // Not stored: the box goes back to what is kept, and the window says why.
    bool number = false;
    // Kept text that is a number decides the box, so "0" clears it again; empty or other text
    // gives no answer, and the change is simply undone.
    const int kept = stored.toInt(&number);
    // Setting the box back would otherwise fire toggled and run the command again for the same
    // box.
    const QSignalBlocker blocker(box(o));
    box(o)->setChecked(number ? kept != 0 : !on);
    tellNotStored(box(o)->text().remove(u'&'));
    raiseNotStored();
  }
  // Stored: a reason told for an earlier click that could not be stored no longer holds.
  if (!lblStatus->toolTip().isEmpty()) {
    // The tool tip marks a told failure. Mouse hints set the text without one, so a hint shown
    // with no failure pending is not cleared here.
    lblStatus->clear();
    lblStatus->setToolTip(QString());
  }
  app::settings.*o.flag = on;
  if (events_) Q_EMIT events_->optionSet(QString::fromLatin1(o.key), on);
}

// Each number must match the entry's place in boxOptions(): showerrors is the tenth entry, so
// chkErrors passes 9. A wrong number would store another box's setting.
void frmOptions::chkShowFolder_Click() { boxClicked(0); }
void frmOptions::chkPlayCount_Click() { boxClicked(1); }
void frmOptions::chkUseCRC_Click() { boxClicked(2); }
void frmOptions::chkCreateArtistFolders_Click() { boxClicked(3); }
void frmOptions::ckAutoSavePlaylists_Click() { boxClicked(4); }
void frmOptions::chkUseFilter_Click() { boxClicked(5); }
void frmOptions::chkShowBookmarkButton_Click() { boxClicked(6); }
void frmOptions::chkGridLines_Click() { boxClicked(7); }
void frmOptions::chkUseCheckBoxes_Click() { boxClicked(8); }
void frmOptions::chkErrors_Click() { boxClicked(9); }
void frmOptions::chkBackupDB_Click() { boxClicked(10); }
void frmOptions::chkStripDriveLetter_Click() { boxClicked(11); }
void frmOptions::chkcheckForNewFiles_Click() { boxClicked(12); }
void frmOptions::chkDontPlayBadSongs_Click() { boxClicked(13); }

// The tool tip keeps the message when a mouse hint overwrites the label. The reason comes from the
// last write, so this must be called right after the one that failed.
void frmOptions::tellNotStored(const QString& name) {
  const QString told = QStringLiteral("\"%1\" was not changed: the setting could not be saved (%2).")
                           .arg(name, modIni::LastWriteError());
  lblStatus->setText(told);
  lblStatus->setToolTip(told);
}

void frmOptions::raiseNotStored() {
  // The command road tells it, with the file and the reason, and logs it.
  vb::raise(vb::ErrPathFileAccess, modIni::IniFile + QStringLiteral(": ") + modIni::LastWriteError(), modIni::IniFile);
}

// Gives true or does not come back: raiseNotStored raises after a failed write. Statements after a
// call therefore run only with the value stored. name is what the user reads in the message, key
// is what the file holds.
bool frmOptions::storeSetting(const char* key, const QString& value, const QString& name) {
  if (modIni::WriteINI(kSection, QString::fromLatin1(key), value)) return true;
  tellNotStored(name);
  raiseNotStored();
}

// The callback is empty, whereas frmFind passes one that reloads its preset list from the
// settings.
void frmOptions::runCommand(const QString& name, int index) {
  dialogcommands::run(dialogcommands::optionsCommands(), *this, name, index, QStringLiteral("frmOptions"), [] {});
}

// Empty text stands for a cancelled dialog as well as for a file that is missing or not
// executable, so callers need one test and then change nothing.
QString frmOptions::pickProgram(const QString& title) {
  const QString path = modGeneral::CDOpen(title, QStringLiteral("Programs (*)|*"));
  if (path.isEmpty() || !modFileFunctions::FileExists(path) || !QFileInfo(path).isExecutable()) return {};
  return path;
}

void frmOptions::cmdWinampLocation_Click() {
  const QString path = pickProgram(QStringLiteral("Select the Winamp program."));
  // The path is stored before the box and the running program take it, so a failed write leaves
  // both on the old program.
  if (path.isEmpty() || !storeSetting("winamppath", path, QStringLiteral("Winamp"))) return;
  txtWinampPath->setText(path);
  app::settings.WinampPath = txtWinampPath->text();
}

// The path is not copied to app::settings here, unlike the Winamp and music editor paths;
// storeOnClose reads the entry again to tell the listeners whether an editor is set.
void frmOptions::cmdLyricEditor_Click() {
  try {
    const QString path = pickProgram(QStringLiteral("Select Lyric Editor"));
    if (path.isEmpty() || !storeSetting("lyriceditor", path, QStringLiteral("Lyric Editor"))) return;
    txtLyricEditor->setText(path);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdLyricEditor_Click"), QStringLiteral("frmOptions"), true);
  }
}

void frmOptions::cmdMusicEditor_Click() {
  const QString path = pickProgram(QStringLiteral("Select Program To Open This Music File."));
  if (path.isEmpty() || !storeSetting("MusicEditor", path, QStringLiteral("Music Editor"))) return;
  txtMusicEditor->setText(path);
  app::settings.MusicEditorPath = txtMusicEditor->text();
}

void frmOptions::cmdPlayListPrefix_Click() {
  // An empty box is ignored and the earlier prefix stays in use; other text is passed on as typed,
  // without trimming.
  const QString prefix = txtPlayListPrefix->text();
  if (prefix.isEmpty() || !storeSetting("myplaylistprefix", prefix, QStringLiteral("Playlist Prefix"))) return;
  app::settings.PlaylistPrefix = prefix;
}

void frmOptions::showFreeSpace() {
  // The selected drive's space; with none selected the last drive's, and nothing without drives.
  const QVector<RemovableDrive>& drives = modGeneral::RemovableDrives;
  const int selected = cboRemoveableDrives->currentIndex();
  // With records 0 to 2 and box position 0 selected this gives 1; with nothing selected it gives
  // the last record, 2. An empty list gives -1 and a list with record 0 alone gives 0, and both
  // clear the label below.
  const int record = selected >= 0 && selected + 1 < drives.size() ? selected + 1 : drives.size() - 1;
  if (record < 1) {
    lblFreeSpace->clear();
    return;
  }
  lblFreeSpace->setText(drives.at(record).FreeText + QStringLiteral(" Of ") + drives.at(record).SizeText);
}

// Stores the drive first and its details after, so a failed first write ends the method before the
// user is asked for a folder.
void frmOptions::cmdSetMp3Device_Click() {
  try {
    const int index = cboRemoveableDrives->currentIndex();
    if (index < 0 || index + 1 >= modGeneral::RemovableDrives.size()) return;
    const QString root = modGeneral::RemovableDrives.at(index + 1).Drive;
    if (root.isEmpty() || !storeSetting("mp3devicedriveletter", root, QStringLiteral("Mp3 Device"))) return;
    clsDiskInfo info(clsDiskInfo::sharedTree());
    info.GetAllDriveInfo(root);
    writeIni("mp3deviceserialnumber", info.sSerial());
    writeIni("mp3deviceindex", QString::number(index));
    writeIni("mp3devicevolname", info.sVolume());
    const QString folder = modBrowseFolder::pickedFolder(ui::dialogs().pickFolder(
        QStringLiteral("Select the folder on this device where your music should be stored."), root));
    if (!folder.isEmpty()) writeIni("mp3devicefolder", folder);
    lblMp3DeviceStatus->setText(QStringLiteral("Drive Connected"));
    lblDeviceFolder->setText(QStringLiteral("Using Folder: ") + (folder.isEmpty() ? root : folder));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetMp3Device_Click"), QStringLiteral("frmOptions"), true);
  }
}

// The drive letter is emptied first, and the rest follows only once that is stored. Clearing the
// selection runs showFreeSpace through the index signal if a drive was selected.
void frmOptions::cmdSetNone_Click() {
  if (!storeSetting("mp3devicedriveletter", QString(), QStringLiteral("Mp3 Device"))) return;
  writeIni("mp3deviceserialnumber", QString());
  lblMp3DeviceStatus->setText(QStringLiteral("None"));
  cboRemoveableDrives->setCurrentIndex(-1);
}

QString frmOptions::WinampHomePage() { return QStringLiteral("https://www.winamp.com/"); }

void frmOptions::Label2_DblClick() { modFileFunctions::ExecuteFile(WinampHomePage()); }

// Does two things for the watched controls: the double click on the Winamp label opens its page
// and is consumed, while a mouse hint only changes the status line and the event goes on to its
// control as usual.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label2 && event->type() == QEvent::MouseButtonDblClick) {
    Label2_DblClick();
    return true;
  }
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    const char* text = nullptr;
    if (watched == chkCreateArtistFolders)
      text = "Create an Folder by the artist of each track being copied inside the destination folder.";
    else if (watched == chkPlayCount)
      text = "Update playcount of each track when adding a track to a playlist.";
    else if (watched == ckAutoSavePlaylists)
      text = "Automatically Save Each View of music library to a playlist.";
    else if (watched == cmdSetMp3Device)
      text = "Drive where your Mp3 device is located.  Set this when you have connected your device to your Pc.";
    else if (watched == txtLyricEditor)
      text = "The folder where Lyric Editing Software Exists.";
    else if (watched == txtWinampPath)
      text = "Folder where winamp is installed";
    if (text) lblStatus->setText(QString::fromLatin1(text));
  }
  return QDialog::eventFilter(watched, event);
}

void frmOptions::Command1_Click() { closeWindow(); }

// Stores the player and tells the listeners how the window was left. The answer is the text for
// the user when the player could not be saved, else empty.
QString frmOptions::storeOnClose() {
  QString told;
  try {
    int picked = -1;
    for (int i = 0; i < optPlayer.size(); ++i)
      if (optPlayer[i]->isChecked()) picked = i;
    if (picked >= 0) {
      const QString value = QString::number(picked);
      const QString stored = ini("playermode").trimmed();
      // A player left as it was shown is no change, also when it was never stored.
      const bool changed = stored != value && (picked != openedPlayer_ || !stored.isEmpty());
      if (!changed || modIni::WriteINI(kSection, QStringLiteral("playermode"), value)) {
        app::settings.PlayerMode = picked;
      } else {
        // Not stored: the program goes on with the player it has.
        told = QStringLiteral("\"Player\" was not changed: the setting could not be saved (%1).")
                   .arg(modIni::LastWriteError());
        // The listeners get -1 when no player was taken over, as they do when none was checked.
        picked = -1;
      }
    }
    if (events_) Q_EMIT events_->exited(picked, chkGridLines->isChecked(), !ini("lyriceditor").isEmpty());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Command1_Click"), QStringLiteral("frmOptions"), true);
  }
  return told;
}

/*
 * Keeps up to six folder paths in the settings, one key per row, and can pass them on to the media
 * player's registry values. The settings are what counts and the rows only show them: Form_Load
 * fills the boxes, and a refused entry is replaced by what is stored. Typed text goes through
 * storeTypedFolder, which checks it, while a picked folder goes straight to storeFolder; both end
 * in the same write. Each box's modified flag marks text not yet dealt with, and mayClose and
 * storeOnClose use it to find rows still pending.
 */
#include "mainwindow/frmSetupMusicDb.h"

#include "core/AppGlobals.h"
#include "platform/system/clsREg.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "dialogs/DialogCommands.h"
#include "mainwindow/SettingsLoader.h"
#include "mainwindow/SetupMusicDbCommands.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

using ui::px;

namespace {

const QString kSection = QStringLiteral("Musicfolders");
// Row 2 is kept under "folder 2". Reading and writing share this one spelling, blank included, so
// changing it would lose the folders already stored.
QString folderKey(int i) { return QStringLiteral("folder ") + QString::number(i); }

// A path as typed or pasted: a file URL from a file manager, "~" typed by hand.
QString typedPath(QString path) {
  if (path.startsWith(QStringLiteral("file:"))) path = QUrl(path).toLocalFile();
  // mid(1) drops only the "~", so with the home folder /home/u, "~/Music" becomes "/home/u/Music".
  // A form such as "~other/Music" is left alone and then fails the absolute path test in
  // namesFolder.
  if (path == u'~' || path.startsWith(QStringLiteral("~/"))) path = QDir::homePath() + path.mid(1);
  return path;
}
// The absolute test comes first because QFileInfo would resolve a relative path against the
// working directory, which may differ at the next start.
bool namesFolder(const QString& path) { return QDir::isAbsolutePath(path) && QFileInfo(path).isDir(); }

QString notStoredText(const QString& folder) {
  return QStringLiteral("The music folder \"") + folder + QStringLiteral("\" was not stored: the settings could not be saved (") +
         modIni::LastWriteError() + QStringLiteral(").");
}

const QString kPlayerRoot = QStringLiteral("Software\\Microsoft\\MediaPlayer");
const QString kPlayerPreferences = QStringLiteral("Preferences");

}  // namespace

frmSetupMusicDb::frmSetupMusicDb(QWidget* parent) : ui::ClosingWindow(parent) {
  setObjectName(QStringLiteral("frmSetupMusicDb"));
  setWindowTitle(QStringLiteral("Setup Music Library"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(7395), px(5325));

  Frame1 = new QGroupBox(QStringLiteral("Setup Music Library"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(px(120), px(60), px(6975), px(975));
  Frame1->setStyleSheet(QStringLiteral("QGroupBox#Frame1 { background: white; font-weight: bold; }"));
  Label1 = new QLabel(QStringLiteral("Select the folders that you want added to your music library.  All mp3 files in "
                                     "these folders will be added to your music library.  "),
                      Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label1->setStyleSheet(QStringLiteral("font-weight: normal;"));
  Label1->setGeometry(px(120), px(240), px(6735), px(660));

  Frame2 = new QGroupBox(QStringLiteral("Setup Music Folders"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(px(60), px(1080), px(7215), px(3615));
  for (int i = 0; i < 6; ++i) {
    // Row 0 starts at 360 and row 5 at 360 + 480 * 5 = 2760. That row ends at 3075, just above the
    // button at 3180, so a seventh row would not fit.
    const int top = px(360 + 480 * i);
    txtFolder[i] = new QLineEdit(Frame2);
    txtFolder[i]->setObjectName(QStringLiteral("txtFolder_%1").arg(i));
    txtFolder[i]->setGeometry(px(120), top, px(5655), px(315));
    cmdSetFolder[i] = new QPushButton(QStringLiteral("..."), Frame2);
    cmdSetFolder[i]->setObjectName(QStringLiteral("cmdSetFolder_%1").arg(i));
    cmdSetFolder[i]->setGeometry(px(5835), top, px(555), px(315));
    cmdDelFolder[i] = new QPushButton(QStringLiteral("X"), Frame2);
    cmdDelFolder[i]->setObjectName(QStringLiteral("cmdDelFolder_%1").arg(i));
    cmdDelFolder[i]->setGeometry(px(6450), top, px(555), px(315));
    // editingFinished comes on Enter and again when the row loses the focus; storeTypedFolder
    // ignores the second call because the row is no longer modified.
    connect(txtFolder[i], &QLineEdit::editingFinished, this, [this, i] { storeTypedFolder(i); });
  }
  cmdAddFoldersToWMP = new QPushButton(QStringLiteral("Add Folders To WMP Library"), Frame2);
  cmdAddFoldersToWMP->setObjectName(QStringLiteral("cmdAddFoldersToWMP"));
  cmdAddFoldersToWMP->setGeometry(px(120), px(3180), px(2775), px(375));
  cmdAddFoldersToWMP->setVisible(false);
  connect(cmdAddFoldersToWMP, &QPushButton::clicked, this, &frmSetupMusicDb::cmdAddFoldersToWMP_Click);

  cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->setGeometry(px(6000), px(4800), px(1215), px(375));
  setExitButton(cmdExit);
  ui::wireCommandControls(this, commandroad::controlNamer(mainwindow::setupMusicDbCommands()),
                          [this](const QString& name, int row) {
                            dialogcommands::run(mainwindow::setupMusicDbCommands(), *this, name, row,
                                                QStringLiteral("frmSetupMusicDb"), [this, row] { showStoredRow(row); });
                          });

  // Enter in a row stores what was typed and presses no button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Last, because it fills the boxes and may show the media player button, all of which must exist
  // by then.
  Form_Load();
}

// The boxes still exist here, as the base class deletes its children later. The null signal and
// slot cut every connection from a row to this window, including the editingFinished lambda, whose
// context object is this window.
frmSetupMusicDb::~frmSetupMusicDb() {
  for (QLineEdit* row : txtFolder) disconnect(row, nullptr, this, nullptr);
}

void frmSetupMusicDb::Form_Load() {
  for (QLineEdit* box : txtFolder) box->clear();
  // In rows 0 to 4 a stored folder that is missing now, say on an unmounted disk, shows as a blank
  // row but stays in the settings. The blank row is not modified, so leaving it does not erase the
  // key.
  for (int i = 0; i <= 5; ++i) {
    const QString p = modIni::GetINI(kSection, folderKey(i));
    if (modFileFunctions::FolderExists(p)) {
      txtFolder[i]->setText(p);
    } else if (i == 5) {
      // The last place always offers the program's own music folder, the one start-up makes.
      const QString music = settingsloader::DefaultMusicFolder();
      modIni::WriteINI(kSection, folderKey(5), music);
      txtFolder[5]->setText(music);
    }
  }
  if (modGeneral::IsInIDE()) cmdAddFoldersToWMP->setVisible(true);
}

void frmSetupMusicDb::cmdSetFolder_Click(int Index) {
  if (Index < 0 || Index > 5) return;
  const QString folder = ui::dialogs().pickFolder(QStringLiteral("Select Folder."), app::RootFolder);
  if (folder.isEmpty()) return;
  // The picked folder is not checked again. When the write fails the row still shows its old text,
  // since storeFolder changes the box only after a successful write.
  if (!storeFolder(Index, folder))
    vb::raise(vb::ErrPathFileAccess, modIni::IniFile + QStringLiteral(": ") + modIni::LastWriteError(), modIni::IniFile);
}

void frmSetupMusicDb::cmdDelFolder_Click(int Index) {
  if (Index < 0 || Index > 5) return;
  modIni::StoreINI(kSection, folderKey(Index), QString());
  txtFolder[Index]->clear();
  txtFolder[Index]->setModified(false);
}

void frmSetupMusicDb::showStoredRow(int index) {
  if (index < 0 || index > 5) return;
  const QString stored = modIni::GetINI(kSection, folderKey(index));
  // Replaces whatever was being typed. A missing folder gives a blank row without touching its
  // key.
  txtFolder[index]->setText(modFileFunctions::FolderExists(stored) ? stored : QString());
  txtFolder[index]->setModified(false);
}

void frmSetupMusicDb::cmdExit_Click() { closeWindow(); }

// Stores nothing itself: rows that are blank or name a folder stay modified for storeOnClose.
// Every bad row is refused in turn, so two bad rows give two boxes. The refusal also puts the
// stored folder back and clears the flag, so the next attempt to close is not stopped by the same
// entry.
bool frmSetupMusicDb::mayClose() {
  bool folders = true;
  for (int i = 0; i <= 5; ++i) {
    QLineEdit* box = txtFolder[i];
    if (!box->isModified() || box->text().trimmed().isEmpty()) continue;
    if (namesFolder(typedPath(box->text().trimmed()))) continue;
    storeTypedFolder(i);  // refused with its box
    folders = false;
  }
  return folders;
}

// Passing why keeps storeTypedFolder from opening a box during the close. A failed row does not
// stop the rows after it, and an empty result means that nothing failed.
QString frmSetupMusicDb::storeOnClose() {
  QStringList told;
  for (int i = 0; i <= 5; ++i) {
    QString why;
    if (!storeTypedFolder(i, &why)) told << why;
  }
  return told.join(u' ');
}

bool frmSetupMusicDb::storeFolder(int index, QString folder) {
  // Folders are kept with their trailing "/", as the scan joins them with a pattern.
  if (!folder.endsWith(u'/')) folder += u'/';
  // The write goes first, so the box never shows a folder that was not stored.
  if (!modIni::WriteINI(kSection, folderKey(index), folder)) return false;
  txtFolder[index]->setText(folder);
  txtFolder[index]->setModified(false);
  return true;
}

bool frmSetupMusicDb::storeTypedFolder(int index, QString* told) {
  QLineEdit* box = txtFolder[index];
  if (!box->isModified()) return true;
  // Cleared before anything else, because a box opened by a refusal takes the focus from the row
  // and can bring editingFinished again; that nested call then returns at the check above.
  box->setModified(false);
  const QString typed = box->text().trimmed();
  // The row shows what is kept again; why goes into told when given, else to the program's
  // teller (a setting that could not be saved) or into a box (an entry refused).
  const auto refuse = [&](const QString& why, bool notSaved) {
    const QString stored = modIni::GetINI(kSection, folderKey(index));
    box->setText(modFileFunctions::FolderExists(stored) ? stored : QString());
    box->setModified(false);
    if (told)
      *told = why;
    else if (notSaved)
      tell(why);
    else
      ui::msgBox(why, modGeneral::ProgramTitle(), ui::Icon::Warning);
    return false;
  };
  // The message is built before refuse runs, so it takes the error of the write that has just
  // failed, ahead of the settings being read again.
  const auto notSaved = [&] { return refuse(notStoredText(typed), true); };
  if (typed.isEmpty()) {
    txtFolder[index]->clear();
    if (!modIni::WriteINI(kSection, folderKey(index), QString())) return notSaved();
    return true;
  }
  const QString path = typedPath(typed);
  // cleanPath turns "/srv//music/../mp3/" into "/srv/mp3", and storeFolder adds the "/" back.
  // notSaved runs only when the write failed, and its false becomes the result.
  if (namesFolder(path)) return storeFolder(index, QDir::cleanPath(path)) || notSaved();
  return refuse(QStringLiteral("\"") + typed +
                    QStringLiteral("\" is not a folder.\r\n\r\nType the full path of an existing folder, or choose "
                                   "one with \"...\"."),
                false);
}

void frmSetupMusicDb::cmdAddFoldersToWMP_Click() {
  clsREg player;
  player.setHkey(HKEY_LOCAL_MACHINE);
  player.setKeyRoot(QStringLiteral("SOFTWARE\\Microsoft\\MediaPlayer"));
  player.setSubkey(QStringLiteral("9.0"));
  if (!player.KeyExists()) {
    ui::msgBox(QStringLiteral("WMP9 Required to use this feature."), modGeneral::ProgramTitle(), ui::Icon::Warning);
    return;
  }
  int n = Get_WMP9LastFolderIndex();
  if (n == -1) return;
  clsREg preferences;
  preferences.setHkey(HKEY_CURRENT_USER);
  preferences.setKeyRoot(kPlayerRoot);
  preferences.setSubkey(kPlayerPreferences);
  for (int i = 0; i <= 5; ++i) {
    const QString folder = modIni::GetINI(kSection, folderKey(i));
    // A blank row uses up no number: with two folders listed already and only rows 0 and 3 filled,
    // the values written start with 2 and 3.
    if (folder.isEmpty()) continue;
    preferences.SetRegistryValue(QString::number(n) + QStringLiteral("TrackFoldersDirectories"), folder, REG_SZ);
    ++n;
  }
}

int frmSetupMusicDb::Get_WMP9LastFolderIndex() {
  try {
    clsREg preferences;
    preferences.setHkey(HKEY_CURRENT_USER);
    preferences.setKeyRoot(kPlayerRoot);
    preferences.setSubkey(kPlayerPreferences);
    // With values 0 to 2 filled the count is 3, which the caller takes as the first number to
    // write. A result of 0 is valid and means none are listed, so failure needs the separate -1.
    int count = 0;
    for (int i = 0; i <= 10; ++i) {
      const QVariant v = preferences.GetRegistryValue(QString::number(i) + QStringLiteral("TrackFoldersDirectories"));
      if (v.isValid() && !v.toString().isEmpty()) ++count;
    }
    return count;
  } catch (...) {
    return -1;
  }
}

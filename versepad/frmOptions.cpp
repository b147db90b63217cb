/*
 * Shows the lyrics folder and the automatic search setting, and stores what the check box and the
 * folder buttons change. The constructor loads both values from the INI section and only then
 * connects the controls, so that loading runs no command. After that a click or a toggle goes
 * through runCommand to the command table, and the _Click methods do the storing. They leave the
 * folder text box alone: showWhatIsStored refills it from the settings.
 */
#include "versepad/frmOptions.h"

#include "core/modBrowseFolder.h"
#include "core/modIni.h"
#include "platform/ui/CommandControls.h"
#include "versepad/VersepadCommands.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace versepad {

namespace {
QString options() { return QStringLiteral("options"); }
}  // namespace

frmOptions::frmOptions(QWidget* parent) : ui::ClosingWindow(parent) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Options"));
  // Qt lets single title bar buttons be taken away only with CustomizeWindowHint set, so it is
  // added as the close and help hints are cleared.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QStringLiteral("Options"), this);
  frame->setStyleSheet(QStringLiteral("QGroupBox { background: white; }"));
  auto* grid = new QGridLayout(frame);
  grid->addWidget(new QLabel(QStringLiteral("Lyrics Folder"), frame), 0, 0);
  txtLyricfolder = new QLineEdit(frame);
  txtLyricfolder->setObjectName(QStringLiteral("txtLyricfolder"));
  txtLyricfolder->setMinimumWidth(260);
  grid->addWidget(txtLyricfolder, 0, 1);
  cmdSetLyricFolder = new QPushButton(QStringLiteral("..."), frame);
  cmdSetLyricFolder->setObjectName(QStringLiteral("cmdSetLyricFolder"));
  grid->addWidget(cmdSetLyricFolder, 0, 2);
  cmdClearFolder = new QPushButton(QStringLiteral("x"), frame);
  cmdClearFolder->setObjectName(QStringLiteral("cmdClearFolder"));
  grid->addWidget(cmdClearFolder, 0, 3);
  chkAutoSearch = new QCheckBox(QStringLiteral("Auto Lyric Search"), frame);
  chkAutoSearch->setObjectName(QStringLiteral("chkAutoSearch"));
  grid->addWidget(chkAutoSearch, 1, 0, 1, 4);
  layout->addWidget(frame);
  cmdExit = new QPushButton(QStringLiteral("Exit"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  layout->addWidget(cmdExit, 0, Qt::AlignRight);

  const QString autoSearch = ::modIni::GetINI(options(), QStringLiteral("autosearch"));
  // A missing value leaves the new box unchecked. Otherwise the text is read as a number: "1"
  // checks the box, "0" does not, and text that is no number converts to 0.
  if (!autoSearch.isEmpty()) chkAutoSearch->setChecked(autoSearch.trimmed().toDouble() != 0);
  txtLyricfolder->setText(::modIni::GetINI(options(), QStringLiteral("lyricfolder")));

  // Code that sets the box runs the same command as a click.
  chkAutoSearch->setProperty("vexoCommand", QStringLiteral("chkAutoSearch"));
  connect(chkAutoSearch, &QCheckBox::toggled, this, [this] { runCommand(QStringLiteral("chkAutoSearch")); });
  ui::wireCommandControls(this, commandroad::controlNamer(optionsCommands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
  setExitButton(cmdExit);
}

// showWhatIsStored goes along as a callback, through which the controls can be brought back in
// line with the settings file.
void frmOptions::runCommand(const QString& name, int index) {
  commandroad::runNamed(optionsCommands(), *this, name, index, &optionsPlacesWritten, QStringLiteral("frmOptions"),
                        [this] { showWhatIsStored(); });
}

void frmOptions::showWhatIsStored() {
  // Without the blocker, setChecked would emit toggled and run the chkAutoSearch command from
  // within a refresh.
  const QSignalBlocker quiet(chkAutoSearch);
  // A missing value converts to 0 and unchecks the box here, while the constructor leaves the box
  // as it is.
  chkAutoSearch->setChecked(::modIni::GetINI(options(), QStringLiteral("autosearch")).trimmed().toDouble() != 0);
  txtLyricfolder->setText(::modIni::GetINI(options(), QStringLiteral("lyricfolder")));
}

void frmOptions::chkAutoSearch_Click() {
  // The box set to what is stored (the window opening) has nothing to store.
  const QString value = chkAutoSearch->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // The values are compared as text. With nothing stored, an unchecked box still writes "0", and a
  // stored "2" is rewritten as "1" when the box is checked.
  if (::modIni::GetINI(options(), QStringLiteral("autosearch")).trimmed() != value)
    ::modIni::StoreINI(options(), QStringLiteral("autosearch"), value);
}

void frmOptions::cmdSetLyricFolder_Click() {
  const QString folder = modBrowseFolder::Browse_Folder(QStringLiteral("Select Folder where Lyrics should be saved."));
  // An empty answer keeps the folder that was stored before.
  if (folder.isEmpty()) return;
  ::modIni::StoreINI(options(), QStringLiteral("lyricfolder"), folder);
}

void frmOptions::cmdClearFolder_Click() { ::modIni::StoreINI(options(), QStringLiteral("lyricfolder"), QString()); }

}  // namespace versepad

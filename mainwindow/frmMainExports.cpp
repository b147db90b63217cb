// The main window's backup commands (File > Backup) and the hidden VirtualDJ command.

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "exports/modExport.h"
#include "exports/modExportFavs.h"
#include "mainwindow/ExportCommands.h"
#include "mainwindow/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// Builds the Backup submenu and the hidden VirtualDJ command, and runs the three jobs behind them.
// Each handler hands the work to the export modules and catches whatever they throw, so a failure
// ends as a told message instead of leaving the handler. The list sources and writers are set up
// ahead of the menu lookup, so they are in place even when no menu is built.
void frmMain::createExportMenus() {
  exportcommands::installListSources(ListView1);
  exportcommands::registerListWriters();
  QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
  QMenu* tools = menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"));
  // Both menus must already exist under these object names: with either one absent, neither the
  // Backup submenu nor the VirtualDJ command is created.
  if (!file || !tools) return;
  mnuBackup = file->addMenu(QStringLiteral("Backup"));
  mnuBackup->setObjectName(QStringLiteral("mnuBackup"));
  mnuXmlBackUp = mnuBackup->addAction(QStringLiteral("Back Up Music Library"));
  mnuXmlBackUp->setObjectName(QStringLiteral("mnuXmlBackUp"));
  mnuRestoreUserSettings = mnuBackup->addAction(QStringLiteral("Restore User Settings"));
  mnuRestoreUserSettings->setObjectName(QStringLiteral("mnuRestoreUserSettings"));
  mnuVirtualDj = tools->addAction(QStringLiteral("Virtual Dj Database File"));
  mnuVirtualDj->setObjectName(QStringLiteral("mnuVirtualDj"));
  mnuVirtualDj->setVisible(false);
}

void frmMain::mnuXmlBackUp_Click() {
  try {
    // The path and the query are worked out inside the try, so a failure there is also told as a
    // backup not written.
    modExport::Export_XMLBackup(modExport::backupFilePath(), modExport::backupSql());
  } catch (...) {
    const QString lead = QStringLiteral("The XML backup was not written.");
    modGeneral::tellJobFailure(lead, lead, QStringLiteral("mnuXmlBackUp_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuRestoreUserSettings_Click() {
  try {
    modExportFavs::confirmAndRestore();
  } catch (...) {
    const QString lead = modExportFavs::notRestored();
    modGeneral::tellJobFailure(lead, lead, QStringLiteral("mnuRestoreUserSettings_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuVirtualDj_Click() {
  try {
    QString folder = modIni::GetINI(QStringLiteral("options"), QStringLiteral("virtualdjpath"));
    // An unset or vanished folder ends the command without a message.
    if (folder.isEmpty() || !modFileFunctions::FolderExists(folder)) return;
    // The file name is appended directly: "/music/dj" must become "/music/dj/" to give
    // "/music/dj/mp3database.txt", not "/music/djmp3database.txt".
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    modExport::Export_VirtualDJDatabase(folder + QStringLiteral("mp3database.txt"), false);
  } catch (...) {
    const QString lead = QStringLiteral("The VirtualDJ database file was not written.");
    modGeneral::tellJobFailure(lead, lead, QStringLiteral("mnuVirtualDj_Click"), QStringLiteral("frmMain"), true);
  }
}

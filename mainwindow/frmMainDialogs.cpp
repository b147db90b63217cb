// The main window's commands that open the secondary windows.

#include "mainwindow/frmMain.h"

#include "core/WindowOpeners.h"
#include "dialogs/DialogWindows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
QMenu* topMenu(QMenuBar* bar, const QString& name, const QString& caption) {
  for (QMenu* menu : bar->findChildren<QMenu*>(name, Qt::FindDirectChildrenOnly)) return menu;
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

QAction* windowCommand(QMenu* menu, const char* name, const QString& caption, const QString& window) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  item->setEnabled(app::hasWindowOpener(window));
  return item;
}
}  // namespace

void frmMain::createDialogMenus() {
  dialogs::registerWindows(this);
  mnuProgramOptions = windowCommand(topMenu(menuBar(), QStringLiteral("mnuOptions"), QStringLiteral("&Options")),
                                    "mnuProgramOptions", QStringLiteral("Options"), QStringLiteral("options"));
  connect(mnuProgramOptions, &QAction::triggered, this, &frmMain::mnuProgramOptions_Click);
  mnuAbout = windowCommand(topMenu(menuBar(), QStringLiteral("mnuHelp"), QStringLiteral("&Help")), "mnuAbout",
                           QStringLiteral("About"), QStringLiteral("about"));
  connect(mnuAbout, &QAction::triggered, this, &frmMain::About_Click);
}

void frmMain::mnuProgramOptions_Click() { app::openWindow(QStringLiteral("options"), this); }

void frmMain::About_Click() { app::openWindow(QStringLiteral("about"), this); }

// The main window's "&About" menu: the live update and the links to the maker's web pages.

#include "mainwindow/frmMain.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "mainwindow/InternetTransfer.h"
#include "mainwindow/modLiveUpdate.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

namespace {

// The menu that holds "About", made when the window has none yet.
QMenu* aboutMenu(QMenuBar* bar) {
  QMenu* menu = nullptr;
  for (QMenu* m : bar->findChildren<QMenu*>(QStringLiteral("mnuHelp"), Qt::FindDirectChildrenOnly)) menu = m;
  if (!menu) {
    menu = bar->addMenu(QStringLiteral("&About"));
    menu->setObjectName(QStringLiteral("mnuHelp"));
  }
  menu->setTitle(QStringLiteral("&About"));
  return menu;
}

// Opens a page of the update server; a failure is reported with the handler's name.
void openPage(const QString& path, const QString& handler) {
  try {
    modFileFunctions::ExecuteFile(modLiveUpdate::UpdateServer() + path);
  } catch (...) {
    modGeneral::Report_Failure(handler, QStringLiteral("frmMain"), true);
  }
}

}  // namespace

void frmMain::createUpdateMenus() {
  Inet1 = std::make_unique<InternetTransfer>();
  QMenu* menu = aboutMenu(menuBar());
  const auto item = [&](QAction*& into, const char* name, const QString& caption) {
    into = menu->addAction(caption);
    into->setObjectName(QString::fromLatin1(name));
  };
  item(mnuUpdate, "mnuUpdate", QStringLiteral("Check For Update"));
  item(mnuWebsite, "mnuWebsite", QStringLiteral("WebSite"));
  item(mnuTutorials, "mnuTutorials", QStringLiteral("View Tutorials"));
  item(mnuBugTool, "mnuBugTool", QStringLiteral("Tech Support"));
}

void frmMain::mnuUpdate_Click() {
  // The check waits on the network with window events running: a second start meanwhile
  // would only report the first one's transfer as a failure.
  if (updateCheckBusy_) return;
  updateCheckBusy_ = true;
  modLiveUpdate::Check_ForUpdate(true, *Inet1, lblUpdateInfo);
  updateCheckBusy_ = false;
}

void frmMain::lblUpdateInfo_DblClick() { mnuUpdate_Click(); }

void frmMain::lblUpdateInfo_MouseMove() {
  if (!lblUpdateInfo) return;
  QPalette palette = lblUpdateInfo->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  lblUpdateInfo->setPalette(palette);
}

void frmMain::mnuWebsite_Click() { openPage(QString(), QStringLiteral("mnuWebsite_Click")); }

void frmMain::mnuTutorials_Click() { openPage(QStringLiteral("/tutorials/"), QStringLiteral("mnuTutorials_Click")); }

void frmMain::mnuBugTool_Click() { openPage(QStringLiteral("/support/"), QStringLiteral("mnuBugTool_Click")); }

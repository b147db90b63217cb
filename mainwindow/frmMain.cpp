#include "mainwindow/frmMain.h"

#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "mainwindow/frmSplash.h"
#include "platform/base/VbConv.h"
#include "platform/ui/StatusPanels.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("vexo2"));
  StatusBar1 = new ui::StatusPanels(5, this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(StatusBar1);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setVisible(false);
  lblPercent = new QLabel(QStringLiteral("0 %"), this);
  lblPercent->setObjectName(QStringLiteral("lblPercent"));
  lblPercent->setVisible(false);
  StatusBar1->addPermanentWidget(ProgressBar1);
  StatusBar1->addPermanentWidget(lblPercent);
  resize(800, 600);
}

frmMain::~frmMain() = default;

bool frmMain::Form_Load() {
  splash_ = new frmSplash(this);
  splash_->lblVer->setText(modTreeview::Get_VersionString());
  splash_->show();
  app::RootFolder = app::resolveRootFolder();
  modIni::InitINI();
  app::settings.ShowErrorsEnabled = vb::Val(modIni::GetINI(QStringLiteral("options"), QStringLiteral("showerrors"))) != 0;
  // The log folder must exist before the log opens, or a first run loses its log.
  QDir().mkpath(app::RootFolder + QStringLiteral("logs"));
  modLog::OpenErrorLogFile();
  splash_->close();
  app::MainWindowLoaded = true;
  return !splash_->cancelRequested();
}

void frmMain::Form_Unload() {
  app::runShutdownSteps();
  modLog::CloseErrorLogFile();
}

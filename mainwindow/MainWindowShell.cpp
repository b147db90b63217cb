#include "mainwindow/MainWindowShell.h"

#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/ui/StatusPanels.h"

#include <QCoreApplication>
#include <QLabel>

void MainWindowShell::setStatusText(int panel, const QString& text) { window_->StatusBar1->setPanelText(panel, text); }

void MainWindowShell::setSplashStatus(const QString& text) {
  if (window_->splash()) window_->splash()->lblStatus->setText(text);
}

void MainWindowShell::showPercent(const QString& caption) {
  window_->lblPercent->setVisible(true);
  window_->lblPercent->setText(caption);
}

void MainWindowShell::unloadAndEnd() {
  window_->Form_Unload();
  QCoreApplication::exit(0);
}

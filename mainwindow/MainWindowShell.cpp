/*
 * Passes status texts, the percent caption and the end of the program on to the main and splash
 * windows. Each status panel gets its own throttle at its first text, so a busy panel does not
 * delay another.
 */
#include "mainwindow/MainWindowShell.h"

#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/ui/StatusPanels.h"

#include <QCoreApplication>
#include <QLabel>

void MainWindowShell::setStatusText(int panel, const QString& text) {
  ui::StatusPanels* bar = window_->StatusBar1;
  bar->panel(panel);  // a panel the bar does not have fails now, not when the text is painted
  auto& throttled = panels_[panel];
  if (!throttled) throttled = std::make_unique<ThrottledText>([bar, panel](const QString& t) { bar->setPanelText(panel, t); });
  throttled->set(text);
}

void MainWindowShell::setSplashStatus(const QString& text) {
  if (window_->splash()) window_->splash()->setStatus(text);
}

void MainWindowShell::showPercent(const QString& caption) {
  window_->lblPercent->setVisible(true);
  window_->lblPercent->setText(caption);
}

void MainWindowShell::unloadAndEnd() {
  // The window's unload work runs before the event loop is told to exit.
  window_->Form_Unload();
  QCoreApplication::exit(0);
}

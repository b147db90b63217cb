#pragma once
// Connects the core services' window hooks to vexo2's main and splash windows.

#include "core/UiHooks.h"

class frmMain;

class MainWindowShell : public app::MainWindowHooks {
public:
  explicit MainWindowShell(frmMain* window) : window_(window) {}
  void setStatusText(int panel, const QString& text) override;
  void setSplashStatus(const QString& text) override;
  void showPercent(const QString& caption) override;
  void unloadAndEnd() override;

private:
  frmMain* window_;
};

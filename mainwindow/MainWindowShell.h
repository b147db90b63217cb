#pragma once
// Connects the core services' window hooks to vexo2's main and splash windows.

#include "core/UiHooks.h"
#include "mainwindow/ThrottledText.h"

#include <map>
#include <memory>

class frmMain;

class MainWindowShell : public app::MainWindowHooks {
public:
  explicit MainWindowShell(frmMain* window) : window_(window) {}
  // Status texts come once per file during a scan: each panel paints its latest text at most
  // every 50 ms (the splash line does the same).
  void setStatusText(int panel, const QString& text) override;
  void setSplashStatus(const QString& text) override;
  void showPercent(const QString& caption) override;
  void unloadAndEnd() override;

private:
  frmMain* window_;
  std::map<int, std::unique_ptr<ThrottledText>> panels_;
};

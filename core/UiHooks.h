#pragma once
// What the core services need of the windows (status bar, splash line, percentage label,
// the program's end), behind a small interface so that core links no widgets and tests can
// watch what would be shown.

#include "platform/base/Progress.h"

#include <QString>

namespace app {

using ProgressTarget = ui::ProgressTarget;

class MainWindowHooks {
public:
  virtual ~MainWindowHooks() = default;
  // Raises 9 for a panel the status bar does not have.
  virtual void setStatusText(int panel, const QString& text) = 0;
  virtual void setSplashStatus(const QString& text) = 0;
  virtual void showPercent(const QString& caption) = 0;
  // Closes the windows and the library and ends the program.
  virtual void unloadAndEnd() = 0;
};

// The hooks in use; without a main window every call does nothing.
MainWindowHooks& hooks();
void setHooks(MainWindowHooks* h);

// Things to close when the program ends at the user's request (the library database...).
void addShutdownStep(void (*step)());
void runShutdownSteps();

}  // namespace app

#pragma once
// The start every companion program shares: the application and its name, the dialogs and the
// companion's error reporter, in that order; what each does next (its window) is its own.

#include "platform/ui/QtDialogs.h"

#include <QString>
#include <functional>

namespace ui {

struct CompanionStart {
  QString name;  // the application's name
  void (*installReporter)() = nullptr;
  // Tests that start it as its own process read its boxes from a file (VEXO_DIALOG_LOG).
  bool recordableDialogs = false;
  // A web pane's engine draws with contexts shared from the start.
  bool shareOpenGLContexts = false;
};

// Runs the companion: openWindow makes its window (owner of the Qt dialogs it is given), runs the
// event loop and answers the exit code.
int runCompanion(int& argc, char** argv, const CompanionStart& start,
                 const std::function<int(QtDialogs& dialogs)>& openWindow);

}  // namespace ui

#pragma once
// The boxes a program shows, installed for its whole run: Qt's own, or, when a test that starts
// the program as its own process names a file (VEXO_DIALOG_LOG), a recording of them read from
// there (RecordingDialogs).

#include "platform/ui/QtDialogs.h"
#include "platform/ui/RecordingDialogs.h"

#include <memory>

namespace ui {

class ProgramDialogs {
public:
  // Installs the dialogs; recordable says whether the program honours VEXO_DIALOG_LOG.
  explicit ProgramDialogs(bool recordable);
  ProgramDialogs(const ProgramDialogs&) = delete;
  ProgramDialogs& operator=(const ProgramDialogs&) = delete;
  // The Qt dialogs, whose owner the program's main window becomes.
  QtDialogs& qt() { return dialogs_; }

private:
  QtDialogs dialogs_;
  std::unique_ptr<RecordingDialogs> recorded_;
};

}  // namespace ui

/*
 * Picks the recording dialogs or the Qt ones and gives setDialogs a pointer into this object,
 * which must outlive its use.
 */
#include "platform/ui/ProgramDialogs.h"

namespace ui {

ProgramDialogs::ProgramDialogs(bool recordable) {
  if (const QString log = qEnvironmentVariable("VEXO_DIALOG_LOG"); recordable && !log.isEmpty())
    recorded_ = std::make_unique<RecordingDialogs>(
        log, qEnvironmentVariable("VEXO_DIALOG_ANSWERS").split(u'\n', Qt::SkipEmptyParts));
  setDialogs(recorded_ ? static_cast<Dialogs*>(recorded_.get()) : &dialogs_);
}

}  // namespace ui

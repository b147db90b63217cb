#include "platform/ui/WebPane.h"

namespace ui {

WebPane::~WebPane() = default;

}  // namespace ui

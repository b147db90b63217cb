#pragma once
// Controls placed by their twips (15 a pixel), as the windows' layouts are given.

#include "platform/ui/Twips.h"

#include <QString>

namespace dialogs {

using ui::kTwipsPerPixel;

// Names the control and places it; answers the control.
template <class W>
W* placed(W* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(ui::twipsRect(x, y, width, height));
  return widget;
}

}  // namespace dialogs

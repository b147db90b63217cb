#pragma once
// Controls placed by their twips (15 a pixel), as the windows' layouts are given.

#include <QString>

namespace dialogs {

constexpr int kTwipsPerPixel = 15;

// Names the control and places it; answers the control.
template <class W>
W* placed(W* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x / kTwipsPerPixel, y / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
  return widget;
}

}  // namespace dialogs

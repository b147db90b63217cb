#pragma once
// The windows' designs give places and sizes in twips, 15 to a pixel; the settings files keep
// some widths and heights in twips too.

#include <QRect>

namespace ui {

constexpr int kTwipsPerPixel = 15;

// Twips as whole pixels, the remainder dropped.
constexpr int px(int twips) { return twips / kTwipsPerPixel; }
// A place and size given in twips, as pixels.
constexpr QRect twipsRect(int left, int top, int width, int height) {
  return QRect(px(left), px(top), px(width), px(height));
}
// The exact conversions, for lengths kept as numbers rather than placed.
constexpr double twipsToPixels(double twips) { return twips / kTwipsPerPixel; }
constexpr double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

}  // namespace ui

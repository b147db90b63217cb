#pragma once
// The windows place their controls by the design's fixed positions and sizes, which were drawn
// for a narrower font than the desktop's. Fitting a window widens each hand-placed caption
// control (label, check box, radio button, push button, frame title) whose text needs more room
// than its design width at the font in use, and grows its parents (the window included) when the
// control then reaches past their right edge. Controls inside layouts are left to their layout.

class QWidget;

namespace ui {

// The width the widget's caption needs at its font, or 0 for a widget without a caption.
int captionWidth(const QWidget* widget);

// Fits the window's captions now.
void fitCaptions(QWidget* window);

// Fits the window's captions whenever it is shown, so texts set after construction count too.
void fitCaptionsOnShow(QWidget* window);

}  // namespace ui

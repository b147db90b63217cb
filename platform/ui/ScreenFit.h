#pragma once
// A top-level window kept whole within the free area of its screen (the screen less the
// panels), frame and all, so no title bar, status bar or button lies beyond the screen's edge.

#include <QSize>
#include <functional>

class QWidget;

namespace ui {

// Makes the window no larger than its screen's free area and moves it so that it lies whole in
// it. Narrowing (the width it is about to get) runs first when the window must be made narrower.
// A maximized, full-screen or minimized window is left as it is. Whether the window manager's
// frame was known (a window not shown yet, or shown without a frame, is fitted without one).
bool fitToScreen(QWidget* window, const std::function<void(int)>& narrowing = {});

// Fits the window whenever it could leave the screen: when it is shown, once more when the
// window manager has put its frame around it, and when it comes back from maximized or full
// screen. The watch lives as long as the window.
void keepOnScreen(QWidget* window);

}  // namespace ui

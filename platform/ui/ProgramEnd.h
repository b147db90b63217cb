#pragma once
// A program ends with its main window. Qt alone ends a program when its last window without an
// owner closes, so a window opened without one (a tool window, a window left open beside the main
// window) would keep the program, and whatever it holds open, running with no main window.

class QWidget;

namespace ui {

// Closes every other window of the program and ends its event loop. Called once the main window
// has accepted its close; does nothing to a program whose event loop is not running.
void endWithMainWindow(QWidget* mainWindow);

}  // namespace ui

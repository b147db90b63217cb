#pragma once
// Registers vexo2's secondary windows with the window-opener registry under the names the
// main window and its toolbar use: "options" (modal), "tips" (stores "Show Tips at Startup" =
// "1" first, then opens the one tip window unless it is open) and "about" (modal).

class frmMain;

namespace dialogs {
// The options window acts on this main window.
void registerWindows(frmMain* main);
}

#pragma once
// Registers vexo2's secondary windows with the window-opener registry under the names the
// main window and its toolbar use: "options" (modal), "tips" (stores "Show Tips at Startup" =
// "1" first, then opens the one tip window unless it is open) and "about" (modal).

namespace dialogs {
class OptionsEvents;

// The options window announces its changes through events (null: announces nothing).
void registerWindows(OptionsEvents* events);
}

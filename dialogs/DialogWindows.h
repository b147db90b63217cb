#pragma once
// Registers vexo2's secondary windows with the window-opener registry under the names the
// main window and its toolbar use: "options" (modal), "tips" (stores "Show Tips at Startup" =
// "1" first, then opens the one tip window unless it is open) and "about" (modal).

#include <QString>

#include <functional>

class QWidget;

namespace dialogs {
class OptionsEvents;

// Registers a window that Exit, Esc and the close box always close under its opener's name
// (for the menus and the toolbar) and under its own (for the rule's registry of such windows).
void registerModal(const QString& name, const QString& window, const std::function<void(QWidget*)>& open);

// The options window announces its changes through events (null: announces nothing).
void registerWindows(OptionsEvents* events);
}

#pragma once
// The windows that other parts of vexo2 provide (options, search, random picker, tips, about)
// are opened by name through this registry, so the main window and its toolbar need not know
// them: a command whose window is not registered stays disabled.

#include <QString>

#include <functional>

class QWidget;

namespace app {

// Opens the window over the owner (the main window); the opener decides modal or not.
using WindowOpener = std::function<void(QWidget* owner)>;

// A later registration under the same name replaces the earlier one.
void registerWindowOpener(const QString& name, WindowOpener opener);
bool hasWindowOpener(const QString& name);
// False, and nothing opened, when no window is registered under the name.
bool openWindow(const QString& name, QWidget* owner);

}  // namespace app

#pragma once
// The windows that other parts of vexo2 provide (options, search, random picker, tips, about)
// are opened by name through this registry, so the main window, its toolbar and the skin loader
// need not know them: a command whose window is not registered stays disabled.

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace app {

// Opens the window over the owner (the main window); the opener decides modal or not.
using WindowOpener = std::function<void(QWidget* owner)>;

// A later registration under the same name replaces the earlier one; an empty opener withdraws
// the window.
void registerWindowOpener(const QString& name, WindowOpener opener);
bool hasWindowOpener(const QString& name);
// Called with the name after every registration, so commands that open the window can follow
// it; the listener goes when its context object is destroyed.
void onWindowOpenerRegistered(QObject* context, std::function<void(const QString& name)> listener);
// False, and nothing opened, when no window is registered under the name.
bool openWindow(const QString& name, QWidget* owner);

// Loads the window of the name without showing it (running its load when it was not loaded)
// and answers the widget that carries its skin background ("frmFind", "frmRandomize").
void registerSkinTarget(const QString& window, std::function<QWidget*()> load);
QWidget* skinTarget(const QString& window);

}  // namespace app

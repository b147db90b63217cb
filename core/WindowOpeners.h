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

// The widget that carries the skin background of a secondary window ("frmFind",
// "frmRandomize") while that window is loaded, nullptr while it is not: a skin never loads a
// window the user has not opened.
void registerSkinTarget(const QString& window, std::function<QWidget*()> loaded);
QWidget* skinTarget(const QString& window);
// What the current skin does to that widget: done at once when the window is loaded, and by the
// window itself each time it loads (skinTargetLoaded). An empty dressing withdraws it.
using SkinDressing = std::function<void(QWidget* target)>;
void setSkinDressing(const QString& window, SkinDressing dressing);
void skinTargetLoaded(const QString& window, QWidget* target);

}  // namespace app

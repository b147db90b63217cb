#pragma once
// The windows that come from later work (search, random picker, options, tips, about) are
// reached through this registry, so the toolbar and the skin loader need not know them: a
// window registers how it is opened under a key, and a command whose key has no opener stays
// disabled.

#include <QString>

#include <functional>

class QWidget;

namespace app {

// Opens the window of the key ("search", "randomizer", "playrandom", ...).
void registerWindowOpener(const QString& key, std::function<void()> open);
bool hasWindowOpener(const QString& key);
// False when nothing is registered under the key.
bool openWindow(const QString& key);

// Loads the window of the key without showing it (running its load when it was not loaded)
// and answers the widget that carries its skin background ("frmFind", "frmRandomize").
void registerSkinTarget(const QString& window, std::function<QWidget*()> load);
QWidget* skinTarget(const QString& window);

}  // namespace app

#include "core/WindowOpeners.h"

#include <QHash>

namespace app {

namespace {
QHash<QString, WindowOpener>& openers() {
  static QHash<QString, WindowOpener> map;
  return map;
}
QHash<QString, std::function<QWidget*()>>& skinTargets() {
  static QHash<QString, std::function<QWidget*()>> map;
  return map;
}
}  // namespace

void registerWindowOpener(const QString& name, WindowOpener opener) { openers().insert(name, std::move(opener)); }

bool hasWindowOpener(const QString& name) { return openers().contains(name); }

bool openWindow(const QString& name, QWidget* owner) {
  const auto it = openers().constFind(name);
  if (it == openers().constEnd() || !*it) return false;
  // A copy: the opener may register windows itself.
  const WindowOpener opener = it.value();
  opener(owner);
  return true;
}

void registerSkinTarget(const QString& window, std::function<QWidget*()> load) {
  skinTargets().insert(window, std::move(load));
}

QWidget* skinTarget(const QString& window) {
  const auto it = skinTargets().constFind(window);
  return it == skinTargets().constEnd() || !*it ? nullptr : (*it)();
}

}  // namespace app

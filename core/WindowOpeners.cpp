#include "core/WindowOpeners.h"

#include <QHash>

namespace app {

namespace {
QHash<QString, std::function<void()>>& openers() {
  static QHash<QString, std::function<void()>> map;
  return map;
}
QHash<QString, std::function<QWidget*()>>& skinTargets() {
  static QHash<QString, std::function<QWidget*()>> map;
  return map;
}
}  // namespace

void registerWindowOpener(const QString& key, std::function<void()> open) { openers().insert(key, std::move(open)); }

bool hasWindowOpener(const QString& key) { return openers().contains(key); }

bool openWindow(const QString& key) {
  const auto it = openers().constFind(key);
  if (it == openers().constEnd() || !*it) return false;
  (*it)();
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

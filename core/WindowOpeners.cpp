/*
 * Keeps program-wide tables, by window name, of the functions that open a window, those that give
 * its loaded widget, and the skin dressings. Registering an opener tells the listeners. A dressing
 * reaches its widget at once from setSkinDressing when the window is loaded, or later through
 * skinTargetLoaded.
 */
#include "core/WindowOpeners.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace app {

namespace {
// Made on first use, so a registration during static initialisation finds the map ready.
QHash<QString, WindowOpener>& openers() {
  static QHash<QString, WindowOpener> map;
  return map;
}
QHash<QString, std::function<QWidget*()>>& skinTargets() {
  static QHash<QString, std::function<QWidget*()>> map;
  return map;
}
QHash<QString, SkinDressing>& skinDressings() {
  static QHash<QString, SkinDressing> map;
  return map;
}
struct Listener {
  QPointer<QObject> context;
  std::function<void(const QString&)> call;
};
QVector<Listener>& listeners() {
  static QVector<Listener> list;
  return list;
}
}  // namespace

void registerWindowOpener(const QString& name, WindowOpener opener) {
  openers().insert(name, std::move(opener));
  // Listeners whose context is gone are dropped only here, at the next registration.
  listeners().removeIf([](const Listener& l) { return l.context.isNull(); });
  // A copy: a listener may register windows itself.
  const QVector<Listener> now = listeners();
  // The context is checked again before each call, as an earlier listener may have destroyed it.
  for (const Listener& l : now)
    if (l.context) l.call(name);
}

bool hasWindowOpener(const QString& name) {
  // An empty opener stays in the map as an entry, so finding the name is not enough.
  const auto it = openers().constFind(name);
  return it != openers().constEnd() && *it;
}

void onWindowOpenerRegistered(QObject* context, std::function<void(const QString& name)> listener) {
  listeners().append({QPointer<QObject>(context), std::move(listener)});
}

bool openWindow(const QString& name, QWidget* owner) {
  const auto it = openers().constFind(name);
  if (it == openers().constEnd() || !*it) return false;
  // A copy: the opener may register windows itself.
  const WindowOpener opener = it.value();
  opener(owner);
  return true;
}

void registerSkinTarget(const QString& window, std::function<QWidget*()> loaded) {
  skinTargets().insert(window, std::move(loaded));
}

QWidget* skinTarget(const QString& window) {
  const auto it = skinTargets().constFind(window);
  return it == skinTargets().constEnd() || !*it ? nullptr : (*it)();
}

void setSkinDressing(const QString& window, SkinDressing dressing) {
  if (!dressing) {
    skinDressings().remove(window);
    return;
  }
  // Stored even when the window is not loaded, so that skinTargetLoaded finds it later.
  skinDressings().insert(window, dressing);
  if (QWidget* target = skinTarget(window)) dressing(target);
}

void skinTargetLoaded(const QString& window, QWidget* target) {
  const auto it = skinDressings().constFind(window);
  if (target && it != skinDressings().constEnd()) (*it)(target);
}

}  // namespace app

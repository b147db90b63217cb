#pragma once
// The one road every program of the suite runs its user's commands on. A program declares its
// commands once, in one table of Command entries (the controls that start each one carry the
// command's name as their objectName), and runs each through runOnRoad: whatever fails in a
// command is then never silent. The reporter tells it in one sentence with what failed and the
// system's reason for the file it names, the error log gets that line, and the command learns
// that it failed, so its window shows what is stored rather than what it meant to make.

#include "core/modGeneral.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>

namespace commandroad {

// A command of a program whose window is Window.
template <class Window>
struct Command {
  // The objectName of the controls that start it; an item of a row of items ("mnRateTrack_3")
  // starts it with its number.
  const char* name;
  // The failure as the user would say it: "Could not save the board".
  const char* failure;
  // What its work writes: flags of the program's own, which the program turns into places.
  unsigned writes;
  void (*run)(Window& window, int index);
  // The key that starts it in a list (a Windows key code), or 0.
  int listKey = 0;
};

// The command of that name in the table (of Command entries, or of a program's own entries with
// the same fields); nullptr when none.
template <class Entry>
const Entry* find(std::span<const Entry> table, const QString& name) {
  for (const Entry& command : table)
    if (name == QLatin1String(command.name)) return &command;
  return nullptr;
}

// The command a control of that objectName starts, and the number of its item (0 for a control
// of its own); nullptr when none.
template <class Entry>
const Entry* ofControl(std::span<const Entry> table, const QString& objectName, int* index = nullptr) {
  if (const Entry* command = find(table, objectName)) {
    if (index) *index = 0;
    return command;
  }
  const qsizetype cut = objectName.lastIndexOf(u'_');
  if (cut <= 0) return nullptr;
  bool isNumber = false;
  const int number = objectName.mid(cut + 1).toInt(&isNumber);
  if (!isNumber) return nullptr;
  const Entry* command = find(table, objectName.left(cut));
  if (command && index) *index = number;
  return command;
}

// A table's entry that calls a handler of the window taking no argument.
template <class Window, void (Window::*Handler)()>
void call(Window& window, int) {
  (window.*Handler)();
}

// For the wiring of a window's controls (platform/ui/CommandControls.h): the name of the command
// a control of that objectName starts in the table, and its item's number; empty when none.
template <class Entry>
std::function<QString(const QString&, int&)> controlNamer(std::span<const Entry> table) {
  return [table](const QString& objectName, int& index) {
    const Entry* command = ofControl(table, objectName, &index);
    return command ? QString::fromLatin1(command->name) : QString();
  };
}

// Runs work as a command the user started: what (the failure as the user says it) and places
// (the files and folders it writes, as they are now) make the sentence a failure is told in. A
// failure thrown out of the work is reported as one of procedure in owner. True when the command
// failed; whenFailed, when given, runs then, while the command is still the running one.
bool runOnRoad(const QString& what, const QStringList& places, const QString& procedure, const QString& owner,
               const std::function<void()>& work, const std::function<void()>& whenFailed = {});

// Runs the table's command of that name on window, on the road: places turns its writes into
// the files and folders it writes, owner names the window in a failure's text. True when it
// failed; false as well when the table has no such command.
// whenFailed, when given, runs as runOnRoad runs it.
template <class Window>
bool runNamed(std::span<const Command<Window>> table, Window& window, const QString& name, int index,
              const std::function<QStringList(unsigned writes)>& places, const QString& owner,
              const std::function<void()>& whenFailed = {}) {
  const Command<Window>* command = find(table, name);
  if (!command) return false;
  return runOnRoad(
      QString::fromLatin1(command->failure), places(command->writes), name, owner, [&] { command->run(window, index); },
      whenFailed);
}

}  // namespace commandroad

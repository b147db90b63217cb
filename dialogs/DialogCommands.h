#pragma once
// Every command a user starts in vexo2's own dialogs that stores something, declared once for
// each window (the options, the random picker, the library search, the tip of the day): its
// buttons and ticks carry the command's name, and the window runs each on the suite's command
// road, so whatever is not stored is told in one sentence with the file and the reason and
// logged, and the window then shows what is stored. (The main window has its own table.)

#include "core/CommandRoad.h"

#include <QString>

#include <span>

class frmFind;
class frmOptions;
class frmRandomize;
class frmTip;

namespace dialogcommands {

// What a command's work writes.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesSettings = 1 << 0,      // vexo.ini
  WritesProgramStore = 1 << 1,  // the suite's key store (the application settings)
};

std::span<const commandroad::Command<frmOptions>> optionsCommands();
std::span<const commandroad::Command<frmRandomize>> randomizeCommands();
std::span<const commandroad::Command<frmFind>> findCommands();
std::span<const commandroad::Command<frmTip>> tipCommands();

// The files a failure of a command that writes there may name, as they are now.
QStringList placesWritten(unsigned writes);

// Runs the command of that name of window's table on the road; owner names the window in a
// failure's text. When it failed, showStored puts back in the window what is stored. True when
// it failed.
template <class Window>
bool run(std::span<const commandroad::Command<Window>> table, Window& window, const QString& name, int index,
         const QString& owner, const std::function<void()>& showStored) {
  return commandroad::runNamed(table, window, name, index, &placesWritten, owner, showStored);
}

}  // namespace dialogcommands

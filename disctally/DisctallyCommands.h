#pragma once
// Every command a user starts in disctally's main window, declared once: its toolbar items, popup
// items and buttons carry the command's name, and frmMain::runCommand runs each on the suite's
// command road, so whatever fails in it is told in one sentence with the file and the reason,
// and logged.

#include "core/CommandRoad.h"

#include <span>

namespace disctally {

class frmFind;
class frmMain;

// What a command's work writes.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesCatalogue = 1 << 0,    // the library file that holds the discs
  WritesChosenPlace = 1 << 1,  // a folder the user picks (Copy To)
  WritesSearchHistory = 1 << 2,  // the search window's history of searched texts
  WritesSettings = 1 << 3,       // the suite's settings file (vexo.ini)
};

using Command = commandroad::Command<frmMain>;

std::span<const Command> commands();
// The files and folders a failure of a command of window that writes there may name, as they
// are now.
QStringList placesWritten(const frmMain& window, unsigned writes);

// The search window's commands that store something.
using FindCommand = commandroad::Command<frmFind>;
std::span<const FindCommand> findCommands();
// The files a failure of a search window's command may name, as they are now.
QStringList findPlacesWritten(unsigned writes);

}  // namespace disctally

#pragma once
// Every command a user starts in versepad's window, declared once: its menu items, toolbar items
// and buttons carry the command's name, and frmMain::runCommand runs each on the suite's command
// road, so whatever fails in it is told in one sentence with the file and the reason, and logged.

#include "core/CommandRoad.h"

#include <span>

namespace versepad {

class frmMain;
class frmOptions;

// What a command's work writes.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesLyrics = 1 << 0,       // the song's lyrics file (in the lyrics folder, or beside the song)
  WritesChosenPlace = 1 << 1,  // a file the user names in the save box
  WritesMusicFile = 1 << 2,    // the loaded song's tag
  WritesSettings = 1 << 3,     // versepad's settings file
};

using Command = commandroad::Command<frmMain>;

std::span<const Command> commands();
// The files and folders a failure of a command of window that writes there may name, as they
// are now.
QStringList placesWritten(const frmMain& window, unsigned writes);

// The options window's commands: each stores a setting at once.
using OptionsCommand = commandroad::Command<frmOptions>;
std::span<const OptionsCommand> optionsCommands();
// The files a failure of an options command may name, as they are now.
QStringList optionsPlacesWritten(unsigned writes);

}  // namespace versepad

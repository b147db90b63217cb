#pragma once
// Every command a user starts in padbank's window, declared once: its menu items and buttons carry
// the command's name, and frmMain::runCommand runs each on the suite's command road, so whatever
// fails in it is told in one sentence with the file and the reason, and logged.

#include "core/CommandRoad.h"

#include <span>

namespace padbank {

class frmMain;

// What a command's work writes.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesBoards = 1 << 0,      // SoundBoard.ini, the boards and the view
  WritesJoinedFile = 1 << 1,  // temp.mp3 in the data folder
};

using Command = commandroad::Command<frmMain>;

std::span<const Command> commands();
// The files a failure of a command that writes there may name, as they are now.
QStringList placesWritten(unsigned writes);

}  // namespace padbank

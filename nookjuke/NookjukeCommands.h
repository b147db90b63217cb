#pragma once
// Every command a user starts in nookjuke's options window that writes, declared once: its
// buttons and boxes carry the command's name, and frmOptions::runCommand runs each on the suite's
// command road, so whatever fails in it is told in one sentence with the file and the reason,
// and logged. (The tray menu only plays: what it keeps, the recent lists, the settings engine
// logs when it cannot.)

#include "core/CommandRoad.h"

#include <span>

namespace nookjuke {

class frmOptions;

// What a command's work writes.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesSettings = 1 << 0,   // nookjuke's settings file
  WritesAutostart = 1 << 1,  // the desktop session's autostart entry of nookjuke
};

using Command = commandroad::Command<frmOptions>;

std::span<const Command> commands();
// The files a failure of a command that writes there may name, as they are now.
QStringList placesWritten(unsigned writes);

}  // namespace nookjuke

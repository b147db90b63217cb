#pragma once
// Every command a user starts in backfill's window, declared once: its buttons carry the
// command's name, and frmmMain::runCommand runs each on the suite's command road, so whatever
// fails in it is told in one sentence with the file and the reason, and logged.

#include "core/CommandRoad.h"

#include <span>

namespace backfill {

class frmmMain;

// What a command's work writes.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesRebuiltLibrary = 1 << 0,  // db/vexodb_xmltest.mdb, built beside itself
};

using Command = commandroad::Command<frmmMain>;

std::span<const Command> commands();
// The files a failure of a command that writes there may name, as they are now.
QStringList placesWritten(unsigned writes);

}  // namespace backfill

// backfill's one table of commands.

#include "backfill/BackfillCommands.h"

#include "backfill/frmmMain.h"
#include "backfill/modRestore.h"

namespace backfill {

namespace {

using commandroad::call;

// Each name must equal the object name frmmMain's constructor gives the button, since a command is
// looked up by that name.
const Command kCommands[] = {
    {"Command1", "Could not load the backup", WritesNothing, call<frmmMain, &frmmMain::Command1_Click>},
    {"cmdRestoreDB", "Could not rebuild the library from the backup", WritesRebuiltLibrary,
     call<frmmMain, &frmmMain::cmdRestoreDB_Click>},
    {"cmdExit", "Could not close backfill", WritesNothing, call<frmmMain, &frmmMain::cmdExit_Click>},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

QStringList placesWritten(unsigned writes) {
  // The path is worked out on each call because it depends on app::RootFolder, which
  // Setup_Rootfolder sets at run time.
  QStringList places;
  if (writes & WritesRebuiltLibrary) places << modRestore::OutputPath();
  return places;
}

}  // namespace backfill

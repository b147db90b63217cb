// nookjuke's one table of commands.

#include "nookjuke/NookjukeCommands.h"

#include "nookjuke/frmOptions.h"
#include "nookjuke/modINI.h"
#include "nookjuke/modRegistryFunctions.h"
#include "platform/system/Autostart.h"

namespace nookjuke {

namespace {

using commandroad::call;

// Each row ties a control's name to the start of its failure sentence, the places its handler
// writes and the handler itself. The flag has to match what the handler really writes, since
// placesWritten turns it into the file names a failure may mention; chkRunAtStartup is the one row
// flagged for the autostart entry.
const Command kCommands[] = {
    {"cmdSetFolder", "Could not store the playlist folder", WritesSettings, call<frmOptions, &frmOptions::cmdSetFolder_Click>},
    {"cmdSetFavList", "Could not store the favourite playlist", WritesSettings,
     call<frmOptions, &frmOptions::cmdSetFavList_Click>},
    {"cmdSetWallpaper", "Could not store the wallpaper", WritesSettings,
     call<frmOptions, &frmOptions::cmdSetWallpaper_Click>},
    {"cmdNone", "Could not clear the wallpaper", WritesSettings, call<frmOptions, &frmOptions::cmdNone_Click>},
    {"chkUseWallpaper", "Could not store \"Use Wallpaper\"", WritesSettings,
     call<frmOptions, &frmOptions::chkUseWallpaper_Click>},
    {"chkRunAtStartup", "Run at Start up could not be changed", WritesAutostart,
     call<frmOptions, &frmOptions::chkRunAtStartup_Click>},
};

}  // namespace

// A view of the static table, not a copy, so it stays valid for the whole run.
std::span<const Command> commands() { return kCommands; }

// The flags are bits tested one by one, so a combined value of 3 yields both paths, settings file
// first.
QStringList placesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesSettings) places << modINI::IniFile;
  if (writes & WritesAutostart) places << sys::autostart::entryPath(modRegistryFunctions::RunValue);
  // A place without a path would appear as a blank name, so empty entries are dropped.
  places.removeAll(QString());
  return places;
}

}  // namespace nookjuke

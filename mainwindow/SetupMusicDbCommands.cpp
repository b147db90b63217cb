// The music-folder setup window's table of commands.

#include "mainwindow/SetupMusicDbCommands.h"

#include "dialogs/DialogCommands.h"
#include "mainwindow/frmSetupMusicDb.h"

namespace mainwindow {

namespace {

// Each entry joins a button's command name to the sentence told on failure, the place written and
// the window handler, which receives the row's number.
const commandroad::Command<frmSetupMusicDb> kCommands[] = {
    {"cmdSetFolder", "Could not store the music folder", dialogcommands::WritesSettings,
     [](frmSetupMusicDb& window, int row) { window.cmdSetFolder_Click(row); }},
    {"cmdDelFolder", "Could not remove the music folder", dialogcommands::WritesSettings,
     [](frmSetupMusicDb& window, int row) { window.cmdDelFolder_Click(row); }},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const commandroad::Command<frmSetupMusicDb>> setupMusicDbCommands() { return kCommands; }

}  // namespace mainwindow

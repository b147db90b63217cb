// padbank's one table of commands.

#include "padbank/PadbankCommands.h"

#include "core/AppGlobals.h"
#include "padbank/frmMain.h"
#include "padbank/modINI.h"

namespace padbank {

namespace {

using commandroad::call;

// Each row holds the command's name, the sentence for its failure, what it writes, and the member
// to run. cmdSound has a lambda because its handler needs the index of the button. A handler that
// starts writing a file needs its flag changed here, or its failure will not name that file.
const Command kCommands[] = {
    {"cmdSetFolder", "Could not save the folder as a board", WritesBoards, call<frmMain, &frmMain::cmdSetFolder_Click>},
    {"Combo1", "Could not show the board", WritesNothing, call<frmMain, &frmMain::Combo1_Click>},
    {"cmdSaveSettings", "Could not save the board", WritesBoards, call<frmMain, &frmMain::cmdSaveSettings_Click>},
    {"cmdDeleteSetting", "Could not delete the board", WritesBoards, call<frmMain, &frmMain::cmdDeleteSetting_Click>},
    {"cmdSound", "Could not play the sound", WritesNothing, [](frmMain& w, int index) { w.cmdSound_Click(index); }},
    {"lstFiles", "Could not play the sound", WritesNothing, call<frmMain, &frmMain::lstFiles_Click>},
    {"cmdJoinSelectedFiles", "Could not join the selected sounds", WritesJoinedFile,
     call<frmMain, &frmMain::cmdJoinSelectedFiles_Click>},
    {"mnuViewButtons", "Could not store the view", WritesBoards, call<frmMain, &frmMain::mnuViewButtons_Click>},
    {"mnuPlayonMouseOver", "Could not switch playing on move-over", WritesNothing,
     call<frmMain, &frmMain::mnuPlayonMouseOver_Click>},
    {"mnuAbout", "Could not show the about box", WritesNothing, call<frmMain, &frmMain::mnuAbout_Click>},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

// Tests each bit, so flags combine: 3 names both files. The paths are read at the call because
// modINI::IniFile is empty until InitINI has run, and an empty path is dropped at the end.
QStringList placesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesBoards) places << modINI::IniFile;
  if (writes & WritesJoinedFile) places << app::RootFolder + QStringLiteral("temp.mp3");
  places.removeAll(QString());
  return places;
}

}  // namespace padbank

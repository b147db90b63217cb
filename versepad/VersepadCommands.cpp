// versepad's one table of commands.

#include "versepad/VersepadCommands.h"

#include "core/modIni.h"
#include "versepad/frmMain.h"
#include "versepad/frmOptions.h"

namespace versepad {

namespace {

using commandroad::call;

// The lyrics are saved from the menu and from the toolbar: one failure for both, which the
// saving itself tells too.
const char* const kSaveFailure = "Could not save the lyrics";

// Each row gives a control's name, the sentence for a failure, what the work writes and the method
// to run. Saving has two rows because the menu item and the toolbar item carry different object
// names.
const Command kCommands[] = {
    {"mnuSave", kSaveFailure, WritesLyrics, call<frmMain, &frmMain::mnuSave_Click>},
    {"save", kSaveFailure, WritesLyrics, call<frmMain, &frmMain::mnuSave_Click>},
    {"mnuSaveAs", kSaveFailure, WritesChosenPlace, call<frmMain, &frmMain::mnuSaveAs_Click>},
    {"cmdSaveId3", "Could not save the ID3 tag", WritesMusicFile, call<frmMain, &frmMain::cmdSaveId3_Click>},
    {"cmdSearch", "Could not search for the lyrics", WritesNothing, call<frmMain, &frmMain::cmdSearch_Click>},
    {"cmdHide", "Could not hide the search", WritesSettings, call<frmMain, &frmMain::cmdHide_Click>},
    {"timestampmode", "Could not switch the time stamp mode", WritesNothing, call<frmMain, &frmMain::toggleStampMode>},
    {"undo", "Could not undo", WritesNothing, call<frmMain, &frmMain::undo>},
    {"redo", "Could not redo", WritesNothing, call<frmMain, &frmMain::redo>},
};

// These rows run on the options window, so their methods belong to frmOptions and their flags go
// through optionsPlacesWritten.
const OptionsCommand kOptionsCommands[] = {
    {"cmdSetLyricFolder", "Could not store the lyrics folder", WritesSettings,
     call<frmOptions, &frmOptions::cmdSetLyricFolder_Click>},
    {"cmdClearFolder", "Could not clear the lyrics folder", WritesSettings,
     call<frmOptions, &frmOptions::cmdClearFolder_Click>},
    {"chkAutoSearch", "Could not store \"Auto Lyric Search\"", WritesSettings,
     call<frmOptions, &frmOptions::chkAutoSearch_Click>},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const Command> commands() { return kCommands; }
std::span<const OptionsCommand> optionsCommands() { return kOptionsCommands; }

QStringList optionsPlacesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesSettings) places << ::modIni::IniFile;
  // An IniFile that is not set would add an empty name, which is dropped here.
  places.removeAll(QString());
  return places;
}

// Writes are bits and may be combined: WritesLyrics with WritesSettings is 1 + 8 = 9 and gives the
// lyrics path, then the settings file. With no song loaded, the empty paths are removed.
QStringList placesWritten(const frmMain& window, unsigned writes) {
  QStringList places;
  if (writes & WritesLyrics) places << window.lyricsPath();
  // The name picked in the save box is not kept in the window, so the folder stands for it.
  if (writes & WritesChosenPlace) places << window.LastDir;
  if (writes & WritesMusicFile) places << window.CurrentFile;
  places << optionsPlacesWritten(writes);
  places.removeAll(QString());
  return places;
}

}  // namespace versepad

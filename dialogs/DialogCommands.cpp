// The tables of commands of vexo2's dialogs.

#include "dialogs/DialogCommands.h"

#include "core/modIni.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmRandomize.h"
#include "dialogs/frmTip.h"
#include "platform/system/clsREg.h"

namespace dialogcommands {

namespace {

using commandroad::call;

// Each row joins the name a control carries, the text that opens a failure's message, the places
// written, and the handler. The name is matched as text at run time, so a control and its row must
// be renamed together; the handler is a template argument, so a removed or renamed method stops
// the build instead. The third column decides which files a failure may name: a handler that
// starts to write elsewhere needs its flag changed here too.
const commandroad::Command<frmOptions> kOptions[] = {
    {"chkShowFolder", "Could not store \"Show Folders in Listview\"", WritesSettings, call<frmOptions, &frmOptions::chkShowFolder_Click>},
    {"chkPlayCount", "Could not store \"Update Playcount on Playlist Creation\"", WritesSettings, call<frmOptions, &frmOptions::chkPlayCount_Click>},
    {"chkUseCRC", "Could not store \"Enable CRC Checking\"", WritesSettings, call<frmOptions, &frmOptions::chkUseCRC_Click>},
    {"chkCreateArtistFolders", "Could not store \"Create Artist Folders\"", WritesSettings, call<frmOptions, &frmOptions::chkCreateArtistFolders_Click>},
    {"ckAutoSavePlaylists", "Could not store \"Auto Save Playlists\"", WritesSettings, call<frmOptions, &frmOptions::ckAutoSavePlaylists_Click>},
    {"chkUseFilter", "Could not store \"Enable Filter\"", WritesSettings, call<frmOptions, &frmOptions::chkUseFilter_Click>},
    {"chkShowBookmarkButton", "Could not store \"Show Bookmark button\"", WritesSettings, call<frmOptions, &frmOptions::chkShowBookmarkButton_Click>},
    {"chkGridLines", "Could not store \"Use Gridlines\"", WritesSettings, call<frmOptions, &frmOptions::chkGridLines_Click>},
    {"chkUseCheckBoxes", "Could not store \"Use Check Boxes\"", WritesSettings, call<frmOptions, &frmOptions::chkUseCheckBoxes_Click>},
    {"chkErrors", "Could not store \"Show Errors\"", WritesSettings, call<frmOptions, &frmOptions::chkErrors_Click>},
    {"chkBackupDB", "Could not store \"Backup Database\"", WritesSettings, call<frmOptions, &frmOptions::chkBackupDB_Click>},
    {"chkStripDriveLetter", "Could not store \"Remove Drive Path\"", WritesSettings, call<frmOptions, &frmOptions::chkStripDriveLetter_Click>},
    {"chkcheckForNewFiles", "Could not store \"Auto check for New Music\"", WritesSettings, call<frmOptions, &frmOptions::chkcheckForNewFiles_Click>},
    {"chkDontPlayBadSongs", "Could not store \"Dont Play Awful Songs\"", WritesSettings, call<frmOptions, &frmOptions::chkDontPlayBadSongs_Click>},
    {"cmdWinampLocation", "Could not store the Winamp program", WritesSettings, call<frmOptions, &frmOptions::cmdWinampLocation_Click>},
    {"cmdLyricEditor", "Could not store the lyric editor", WritesSettings, call<frmOptions, &frmOptions::cmdLyricEditor_Click>},
    {"cmdMusicEditor", "Could not store the music editor", WritesSettings, call<frmOptions, &frmOptions::cmdMusicEditor_Click>},
    {"cmdPlayListPrefix", "Could not store the playlist prefix", WritesSettings, call<frmOptions, &frmOptions::cmdPlayListPrefix_Click>},
    {"cmdSetMp3Device", "Could not store the Mp3 device", WritesSettings, call<frmOptions, &frmOptions::cmdSetMp3Device_Click>},
    {"cmdSetNone", "Could not clear the Mp3 device", WritesSettings, call<frmOptions, &frmOptions::cmdSetNone_Click>},
};

// "cmdSavePreset" stands in the library search's table as well. The two do not clash, because each
// table is typed for its own window and handed over separately.
const commandroad::Command<frmRandomize> kRandomize[] = {
    {"cmdSavePreset", "Could not save the preset", WritesSettings, call<frmRandomize, &frmRandomize::cmdSavePreset_Click>},
    {"chkAutoPlay", "Could not store \"Auto Play\"", WritesSettings, call<frmRandomize, &frmRandomize::chkAutoPlay_Click>},
};

// Erasing is a write to the settings like saving, so both rows carry the same flag and a failure
// of either can name the settings file.
const commandroad::Command<frmFind> kFind[] = {
    {"cmdSavePreset", "Could not save the preset", WritesSettings, call<frmFind, &frmFind::cmdSavePreset_Click>},
    {"cmdPresetErase", "Could not erase the preset", WritesSettings, call<frmFind, &frmFind::cmdPresetErase_Click>},
};

// This tick is kept in the suite's key store, not in the settings file, so its flag differs from
// the other tables' and a failure names the store's path.
const commandroad::Command<frmTip> kTip[] = {
    {"chkLoadTipsAtStartup", "Could not store \"Show Tips at Startup\"", WritesProgramStore,
     call<frmTip, &frmTip::chkLoadTipsAtStartup_Click>},
};

}  // namespace

// The spans look into constant arrays that last as long as the program, so a window may keep one.
// The length comes from the array: a new row needs no count changed.
std::span<const commandroad::Command<frmOptions>> optionsCommands() { return kOptions; }
std::span<const commandroad::Command<frmRandomize>> randomizeCommands() { return kRandomize; }
std::span<const commandroad::Command<frmFind>> findCommands() { return kFind; }
std::span<const commandroad::Command<frmTip>> tipCommands() { return kTip; }

// Treats writes as a set of bits: 1 gives the settings file, 2 the key store, 3 both in that
// order, and 0 an empty list. The paths are read at each call, so a settings file chosen later is
// the one named.
QStringList placesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesSettings) places << modIni::IniFile;
  if (writes & WritesProgramStore) places << clsREg::storePath();
  // A path that is not set yet is still empty; dropping it keeps a failure's text from naming a
  // file without a name.
  places.removeAll(QString());
  return places;
}

}  // namespace dialogcommands

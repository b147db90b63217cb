// The tables of commands of vexo2's dialogs.

#include "dialogs/DialogCommands.h"

#include "core/modIni.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmRandomize.h"
#include "dialogs/frmTip.h"
#include "platform/system/clsREg.h"

namespace dialogcommands {

namespace {

using commandroad::call;

const commandroad::Command<frmRandomize> kRandomize[] = {
    {"cmdSavePreset", "Could not save the preset", WritesSettings, call<frmRandomize, &frmRandomize::cmdSavePreset_Click>},
    {"chkAutoPlay", "Could not store \"Auto Play\"", WritesSettings, call<frmRandomize, &frmRandomize::chkAutoPlay_Click>},
};

const commandroad::Command<frmFind> kFind[] = {
    {"cmdSavePreset", "Could not save the preset", WritesSettings, call<frmFind, &frmFind::cmdSavePreset_Click>},
    {"cmdPresetErase", "Could not erase the preset", WritesSettings, call<frmFind, &frmFind::cmdPresetErase_Click>},
};

const commandroad::Command<frmTip> kTip[] = {
    {"chkLoadTipsAtStartup", "Could not store \"Show Tips at Startup\"", WritesProgramStore,
     call<frmTip, &frmTip::chkLoadTipsAtStartup_Click>},
};

}  // namespace

std::span<const commandroad::Command<frmRandomize>> randomizeCommands() { return kRandomize; }
std::span<const commandroad::Command<frmFind>> findCommands() { return kFind; }
std::span<const commandroad::Command<frmTip>> tipCommands() { return kTip; }

QStringList placesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesSettings) places << modIni::IniFile;
  if (writes & WritesProgramStore) places << clsREg::storePath();
  places.removeAll(QString());
  return places;
}

}  // namespace dialogcommands

// disctally's one table of commands.

#include "disctally/DisctallyCommands.h"

#include "disctally/frmFind.h"
#include "disctally/frmMain.h"
#include "core/modIni.h"
#include "disctally/modDB.h"

namespace disctally {

namespace {

using commandroad::call;

// A toolbar item: the button's key, handed to the toolbar's handler.
template <const char* Key>
void toolbar(frmMain& window, int) {
  // The handler goes by the key alone; the index that the command signature carries is ignored.
  window.Toolbar1_ButtonClick(QString::fromLatin1(Key));
}
// Named arrays are needed because a string literal cannot be a template argument. Each text must
// equal the name in its table row below.
constexpr char kIndex[] = "indexcd", kSearch[] = "search", kDuplicates[] = "duplicates", kDelete[] = "deletecd",
               kFavourite[] = "fav", kPassword[] = "setpassword", kAbout[] = "about";

// Each row holds the command's name, the sentence told on failure, the Writes flags and the
// function to run. The flags must match what the function really writes, since placesWritten turns
// them into the paths a failure may name.
const Command kCommands[] = {
    {"indexcd", "Could not index the disc", WritesCatalogue, toolbar<kIndex>},
    {"search", "Could not open the search", WritesNothing, toolbar<kSearch>},
    {"duplicates", "Could not list the duplicates", WritesNothing, toolbar<kDuplicates>},
    {"deletecd", "Could not delete the disc", WritesCatalogue, toolbar<kDelete>},
    {"fav", "Could not store the favourite", WritesCatalogue, toolbar<kFavourite>},
    {"setpassword", "Could not set the disc's password", WritesCatalogue, toolbar<kPassword>},
    {"about", "Could not show the about box", WritesNothing, toolbar<kAbout>},
    {"CmdSave", "Could not save the disc's information", WritesCatalogue, call<frmMain, &frmMain::CmdSave_Click>},
    {"cboCategoryShow", "Could not choose the category to show", WritesSettings,
     call<frmMain, &frmMain::cboCategoryShow_Click>},
    {"mnuSelectAll", "Could not select the files", WritesNothing, call<frmMain, &frmMain::mnuSelectAll_Click>},
    {"mnuSelectNone", "Could not clear the selection", WritesNothing, call<frmMain, &frmMain::mnuSelectNone_Click>},
    {"mnuOpenFolder", "Could not open the folder", WritesNothing, call<frmMain, &frmMain::mnuOpenFolder_Click>},
    {"mnuCopy", "Could not copy the files", WritesChosenPlace, call<frmMain, &frmMain::mnuCopy_Click>},
};

const FindCommand kFindCommands[] = {
    {"Command1", "Could not keep the search history", WritesSearchHistory, call<frmFind, &frmFind::Command1_Click>},
};

}  // namespace

// The span only points at the static table, so it stays valid for the whole run and copies
// nothing.
std::span<const Command> commands() { return kCommands; }
std::span<const FindCommand> findCommands() { return kFindCommands; }

QStringList findPlacesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesSearchHistory) places << frmFind::historyFile();
  return places;
}

// The flags are tested one by one and can be combined: WritesCatalogue | WritesSettings is 1 | 8 =
// 9 and gives the catalogue's path, then the settings file.
QStringList placesWritten(const frmMain& window, unsigned writes) {
  QStringList places;
  if (writes & WritesCatalogue) places << modDB::CatalogDB.path();
  if (writes & WritesChosenPlace) places << window.copyTarget();
  if (writes & WritesSettings) places << ::modIni::IniFile;
  // A place without a path, such as a copy target that is still empty, is dropped so that no
  // message names a blank file.
  places.removeAll(QString());
  return places;
}

}  // namespace disctally

#pragma once
// Every command a user starts in the main window, declared once: its menu items, buttons,
// toolbar items and keys carry the command's name, and frmMain::runCommand runs each one the same
// way. A command is under the failure rule by being here: whatever fails in it is told in the
// status bar with what and why, goes into the error log, and the window then shows what is stored.

#include "core/CommandRoad.h"
#include "playback/modPlayCounts.h"

#include <QString>

#include <optional>
#include <span>

class frmMain;

namespace mainwindow {

// What a command's work writes, so a failure can name the place the system refused, and so the
// world in which it fails is known: a flag for each place.
enum Writes : unsigned {
  WritesNothing = 0,
  WritesLibrary = 1 << 0,         // the library database
  WritesMusicFiles = 1 << 1,      // the selected tracks' files (tags, names, places)
  WritesSettings = 1 << 2,        // vexo.ini
  WritesPlaylists = 1 << 3,       // the user's playlist folder
  WritesTemporaryFiles = 1 << 4,  // the data folder's temp/ (the lists a play hands to a player)
  WritesScreenshots = 1 << 5,     // the data folder's screenshots/
  WritesChosenPlace = 1 << 6,     // a file or folder the user picks in a box
  WritesBackup = 1 << 7,          // the library's XML backup and the user's statistics file
  // A folder of another program or device, found by its settings or on the machine (a game's
  // music folder, the portable player, VirtualDJ's database folder).
  WritesOtherProgramsPlace = 1 << 8,
  WritesLyrics = 1 << 9,  // the data folder's lyrics/
};

// A command of the main window, run on the suite's command road (core/CommandRoad.h): an entry
// of its table with, besides, the road by which it counts plays.
struct Command {
  // The objectName of the controls that start it; an item of a row of items ("mnRateTrack_3")
  // starts it with its number. Keys of the list have names of their own ("keyAddFavourite").
  const char* name;
  // The failure as the user would say it: "Could not set the artist of the selected tracks".
  const char* failure;
  unsigned writes;
  void (*run)(frmMain& window, int index);
  // The key that starts it in the list (a Windows key code), or 0.
  int listKey = 0;
  // The road by which it counts the plays of the library tracks it hands to a player; none for a
  // command that plays nothing.
  std::optional<modPlayCounts::Road> plays = std::nullopt;
};

// The table, in menu order.
std::span<const Command> commands();
// The command of that name; nullptr when none.
const Command* findCommand(const QString& name);
// The command a control of that objectName starts, with the number of its item; nullptr when none.
const Command* commandOfControl(const QString& objectName, int* index = nullptr);
// The command a key pressed in the list starts (Windows key code, shift 1 Shift, 2 Ctrl, 4 Alt).
const Command* commandOfListKey(int keyCode, int shift);

// The files and folders a failure of a command that writes there may name, as they are now.
QStringList placesWritten(unsigned writes);

}  // namespace mainwindow

#pragma once
// What the companions share: the tray player's and the soundboard's test of whether a path names
// something playable, where their own settings files are, and the error log.

#include <QString>

namespace companion {

// True for a visible regular file of any size (0 bytes included), and for a path ending in "/"
// that names a folder directly holding at least one. A folder without the final "/", a hidden
// file (a name beginning with ".") and the empty path never pass; "*" and "?" are plain
// characters, never patterns.
bool passesExistenceTest(const QString& path);

// Points core's INI engine (reader and writer, core/modIni.h) at RootFolder + fileName and
// answers the full path.
QString useSettingsFile(const QString& fileName);

// Opens the error log of the data folder (RootFolder), making its folder when missing, so that
// the failures of the companion's commands are logged as vexo2's are. A log that cannot be
// opened shows no box at the start: the companion runs on without it.
void openErrorLog();

}  // namespace companion

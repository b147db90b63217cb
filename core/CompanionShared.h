#pragma once
// What the tray player and the soundboard share: their test of whether a path names something
// playable, and where their own settings files are.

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

}  // namespace companion

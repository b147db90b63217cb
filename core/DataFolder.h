#pragma once
// Where the suite finds what it ships and the library it shares. The user's data (settings,
// library, logs, playlists) lies in RootFolder, which VEXO_ROOT may place apart from the
// programs; the run-time files the build puts beside the programs (templates, style sheets,
// skins, the library template, tips, the genre lists) may then be missing from it.

#include <QString>

namespace app {

// The running program's folder with a trailing "/" (QCoreApplication::applicationDirPath()).
QString programFolder();
// Tests stand a folder of their own in for the program's; the empty text goes back to the real one.
void setProgramFolderForTests(const QString& folder);

// A run-time file or folder the suite ships, by its path below the data folder ("templates/6.htm",
// "skins/"): RootFolder's own when it exists, else the one beside the program. When neither
// exists, RootFolder's path, so a message names where the user's copy belongs.
QString runtimeFile(const QString& relative);

// A program of the suite (or a helper program shipped with it) by name: always beside the
// running program, never in the data folder.
QString programFile(const QString& name);

// The library both vexo2 and disctally open: the path under [options] "database" of RootFolder's
// "vexo.ini", read by libraryPathFrom with the data folder it was written in (libraryFolderKey).
QString libraryPath();
// The [options] key beside "database" that holds the data folder the value was written in, so a
// data folder copied or moved elsewhere can tell its old place from a library named on purpose.
QString libraryFolderKey();
// The library named by the stored value, RootFolder being dataFolder (with a trailing "/") and
// writtenIn the data folder the value was written in (empty when the programs did not write it):
// - empty: "db/vexodb.mdb" in the data folder;
// - relative: below the data folder;
// - absolute inside the data folder: that file;
// - absolute below the data folder it was written in, when that is another one (the data folder
//   was copied or moved): the same file below this data folder while it holds one, else the
//   old one while that still exists;
// - any other absolute path, and any with no folder it was written in (a value written by hand,
//   such as "/media/usb/db/vexodb.mdb"): that file, the library the user named, whatever the
//   data folder holds.
QString libraryPathFrom(const QString& stored, const QString& dataFolder, const QString& writtenIn = QString());
// The value to store for a library path: relative to the data folder when inside it, so a data
// folder that is copied or moved keeps naming its own library; absolute otherwise.
QString libraryStoredValue(const QString& path, const QString& dataFolder);
// The library a data folder holds of its own: dataFolder + "db/vexodb.mdb".
QString defaultLibraryPath(const QString& dataFolder);
// Whether library (as libraryPath gives it) is one the settings name on purpose, anything but
// RootFolder's own: a start never replaces such a library with a new one on its own, for it may
// lie on a disk that is only not plugged in.
bool libraryNamed(const QString& library);
// Whether the folder that would hold library exists: where it does not (an empty mount point's
// subfolder), no library can be made there.
bool libraryFolderExists(const QString& library);
// The first sentence of the box about a named library that is not there: the library, where it
// is named, and whether its folder is missing too.
QString libraryNotThereText(const QString& library);
// What stands where the library file should be when it is something other than a file (a
// folder, a named pipe, a socket, a device), with what to do, in words for program's box ("vexo2",
// "disctally"); the empty text for a file or nothing at all.
QString libraryNotAFileText(const QString& library, const QString& program);

}  // namespace app

#pragma once
// What the library knows of the disks that hold its files, kept in the library file beside the
// rows it protects (tables librarydisks and filedisks): for each file, the disk it was on when it
// was last seen, and where that disk was mounted. A missing file is gone only when its folder is
// on that same disk now (modFileFunctions::fileReach); where nothing is known of a file's disk,
// its row stays.

#include "core/LibraryDisks.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace modDB {

// What is known of a file's disk: its identity (empty when nothing is known) and where that disk
// was last mounted.
using KnownDisk = librarydisks::KnownDisk;

// The disk the library file was on when it was last seen.
KnownDisk Get_FileDisk(const QString& file);

// What is known of every file's disk, by file (for a whole pass).
QHash<QString, KnownDisk> Get_FileDisks();

// Remembers the disk each of files (present now) is on, read from what is mounted now, once for
// each folder; a folder whose file is not there once its disk was read is left as it was known.
// Only what changed is written.
void Remember_FileDisks(const QStringList& files);

// Forgets the files that have no row any more, and the disks that hold none of the rest.
void Forget_FileDisksWithoutRows();

// The mount points an older version of the program remembered in the settings
// ("librarydisks", "mountpoints") name places, not disks: a file under one that the library
// knows nothing of is remembered on the disk that holds it when it is there, else on a disk not
// yet known (its track is kept). The settings' key is removed once they are in the library.
void Take_SettingsDisks();

// Makes the library the answer to librarydisks' questions of what it knows.
void Install_DiskLookup();

}  // namespace modDB

#pragma once
// The version of the library file's tables, kept in the file itself ("PRAGMA user_version"),
// and the ordered steps that bring an older library up to this program's version.
//
// Version 1 is the template's schema (resources/db/schema.sql). A later change of a table adds
// one step here: its version is the one after the last, its SQL changes a version-before
// library into one of its own version. The template is built from the schema file with every
// step applied, so a new library and an upgraded one are alike.
//
// Every program of the suite opens the library through db::Database::open, which applies the
// rule: a library without a version (0) counts as version 1; an older one is brought up to date
// by the missing steps, all in one transaction; a newer one is refused and left as it is.
//
// This header needs neither Qt nor the rest of the layer: the template builder includes it.

#include <span>

struct sqlite3;

namespace db {

struct SchemaStep {
  int version;      // the version a library has once this step ran
  const char* sql;  // SQLite statements (several allowed)
};

// The version of resources/db/schema.sql, and of a library that carries no version.
inline constexpr int kLibraryBaseVersion = 1;

// The steps after the base version, in order, one for each version.
inline constexpr SchemaStep kLibraryStepList[] = {
    // What the library knows of the disks that hold its files: each disk by its identity (its
    // file system's UUID, else its device, type and source, with the folder of the file system
    // that is mounted) and the place it was last mounted; each file by the disk it was on when
    // it was last seen. A missing file is gone only when its folder is on that disk now.
    {2,
     "CREATE TABLE librarydisks (disk INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE, mountpoint TEXT NOT NULL);"
     "CREATE TABLE filedisks (file TEXT PRIMARY KEY NOT NULL, disk INTEGER NOT NULL);"},
};
inline constexpr std::span<const SchemaStep> kLibrarySteps{kLibraryStepList};

// The version this program writes and reads.
inline constexpr int kLibraryVersion = kLibraryBaseVersion + static_cast<int>(kLibrarySteps.size());

// Brings the open library on handle to version: reads its version, refuses one newer than
// version (ErrNewerLibrary, nothing written), and otherwise runs the steps above the library's
// version and stamps the version, in one transaction that a failing step rolls back whole (the
// step's error is raised). A library already at version is not written to.
void upgradeLibrary(sqlite3* handle, std::span<const SchemaStep> steps, int version);

}  // namespace db

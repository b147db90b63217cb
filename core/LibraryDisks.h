#pragma once
// The disks that hold library files. A disk that is not mounted leaves its mount point behind as
// an ordinary folder (often empty, sometimes with files saved there meanwhile), and another disk
// may be mounted in its place, so from the files and their paths alone its tracks look deleted.
// A disk is known by what it is: its file system's UUID where it has one, else its device, type
// and source, each with the folder of the file system that is mounted (a bind mount of a folder
// is not the file system's root). The library keeps, for each file, the disk it was on when it
// was last seen; a missing file is gone only when its folder is on that same disk now.
//
// Paths are compared with their links resolved, as the mount table lists them, and every
// question is answered by the mount table as it is at that moment: the kernel says when it
// changed, and it is read again then.

#include <QString>

#include <functional>
#include <optional>

namespace librarydisks {

// The file the mount table is read from: "/proc/self/mountinfo" unless another is named (a table
// in that format written by a test; it is then read for every question, and a disk is known by
// the table alone). Empty goes back to the system's own.
void setMountTableFile(const QString& file);

struct Disk {
  QString identity;    // empty when the disk cannot be told (the path is not there)
  QString mountPoint;  // where it is mounted, links resolved, ending with "/"
};

// The disk that holds the existing file or folder path now.
Disk diskOf(const QString& path);

// The disk a library file was on when it was last seen (its identity), as the library keeps it:
// empty when the library knows nothing of it. The library room answers it; without an answer
// set, nothing is known.
using KnownDiskLookup = std::function<QString(const QString& file)>;
void setKnownDiskLookup(KnownDiskLookup lookup);
QString knownDiskOf(const QString& file);

}  // namespace librarydisks

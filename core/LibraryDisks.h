#pragma once
// The disks that hold library files. A disk that is not mounted leaves its mount point behind as
// an ordinary folder (often empty, sometimes with files saved there meanwhile), and another disk
// may be mounted in its place, so from the files and their paths alone its tracks look deleted.
// A disk is known only by what it says of itself, with the folder of the file system that is
// mounted (a bind mount of a folder is not the file system's root): its file system's UUID, read
// from the device where this user may read it; else the file-system id the kernel gives any user,
// where that id is made from the UUID (ext2-4, btrfs); a network or FUSE share by its type and
// source. A device number names a slot that the next disk plugged in may get, and a file found at
// a remembered path proves nothing either (a copy carries the same path and bytes), so a disk
// that tells no name of its own (tmpfs, a FAT stick whose device this user may not read) is never
// taken for the one that held a missing file: its tracks are kept. The library keeps, for each
// file, the disk it was on when it was last seen; a missing file is gone only when its folder is
// on that same disk now, known by its name. A file of which the library knows no such disk (an
// older library's, or one last seen on a disk that told no name) is never proved gone by what is
// found where it was.
//
// Paths are compared with their links resolved, as the mount table lists them, and every
// question is answered by the mount table as it is at that moment: the kernel says when it
// changed, and it is read again then.

#include <QString>
#include <QStringList>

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
  QString uuid;        // the file system's UUID, when this user could read it
  QString fsid;        // the kernel's id of the file system, where it is made from its UUID
  QString fsType;
  QString root;        // the folder of the file system mounted there
  QString mountKey;    // the mount itself, for as long as it stays mounted
  bool named() const { return !uuid.isEmpty() || !fsid.isEmpty() || share; }
  bool share = false;  // a network or FUSE share, known by its type and source
};

// The disk that holds the existing file or folder path now.
Disk diskOf(const QString& path);

// Whether a stored identity names the disk now there: by the names both tell (the same UUID, or
// a UUID and the file-system id made from it); Unproven when either tells none.
enum class Match { Same, Other, Unproven };
Match compare(const QString& stored, const Disk& now);
// Whether a stored identity is a name the disk told of itself (not a slot or a place).
bool namedIdentity(const QString& identity);
// The file-system id the kernel makes from a UUID for fsType ("" where it makes none that way),
// as 16 hex digits: its two 32-bit words, the first first.
QString fsidFromUuid(const QString& fsType, const QString& uuid);
// The UUID of the block device, read from the device itself (empty when it cannot be read).
QString deviceUuid(const QString& device);

// What the library keeps of the disk a file was on when it was last seen: its identity (empty
// when nothing is known) and where it was mounted then, ending with "/".
struct KnownDisk {
  QString identity;
  QString mountPoint;
};

// Whether held, the disk a missing library file was on, is the one that holds folder now, by
// the names both tell (the same UUID, or a UUID and the file-system id made from it, or the same
// share). Nothing else proves a disk: not a slot or a place remembered, not a folder, file or
// layout found where the disk was (a copy, another disk laid out alike or a plain folder carries
// those too), and a disk that tells no name is never the one.
bool sameDisk(const KnownDisk& held, const QString& folder);

// What stands now where held, a disk that is away, was last mounted: nothing (the place is a
// folder of the disk under it, or is gone), a disk told by its name to be another, or a disk that
// cannot be told from it.
enum class AtPlace { Nothing, Another, Untold };
AtPlace atPlace(const KnownDisk& held);

// The disk a library file was on when it was last seen, as the library keeps it (nothing known
// without an answer set). The library room answers it.
using KnownDiskLookup = std::function<KnownDisk(const QString& file)>;
void setKnownDiskLookup(KnownDiskLookup lookup);
KnownDisk knownDiskOf(const QString& file);

}  // namespace librarydisks

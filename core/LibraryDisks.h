#pragma once
// The disks that hold library files. A disk that is not mounted leaves its mount point behind as
// an ordinary folder (often empty, sometimes with files saved there meanwhile), so from the files
// alone its tracks look deleted. The mount points that held library files are remembered in the
// settings ("librarydisks", "mountpoints"); a file under one that the mount table does not list
// now is away, not gone: its row and the user's statistics stay until the disk is back.

#include <QString>
#include <QStringList>

#include <functional>

namespace librarydisks {

// The file the mount table is read from: "/proc/self/mounts" unless another is named (a table
// written by a test). Empty goes back to the system's own.
void setMountTableFile(const QString& file);

// The folders where a file system is mounted now, each ending with "/", in mount-table order.
// An automount place-holder (autofs) counts only with the file system mounted over it.
QStringList mountedNow();

// The remembered mount points, each ending with "/".
QStringList remembered();

// The remembered mount point that path lies under and that is not mounted now (the outermost
// such one); empty when there is none.
QString awayDiskOf(const QString& path);

// Remembers the mount points other than "/" that hold some of files now. The settings are
// written only when the list changes.
void rememberDisksOf(const QStringList& files);

// Forgets the remembered mount points under which holdsFiles(point) finds no file of the
// library any more.
void forgetDisksWithout(const std::function<bool(const QString& point)>& holdsFiles);

// While one lives, the mount table and the remembered list are read once for every question
// (a pass over the whole library); without one each question reads them anew. May nest.
class Snapshot {
public:
  Snapshot();
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
};

}  // namespace librarydisks

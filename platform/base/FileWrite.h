#pragma once
// Bytes written to an open file straight through its descriptor, so that a failure is the
// system's own (a full disk, a size limit) and is seen at once: Qt's buffered writes can lose it
// until a commit that then reports "Unknown error", or none at all.

#include <QByteArrayView>
#include <QString>

#include <functional>

class QFileDevice;

namespace base {

// The words every program of the suite shows for a system error: the system's own text
// ("Read-only file system", "No space left on device", "Permission denied", "No such file or
// directory"), except that every way the system says another program holds the file (a lock,
// a busy file or device) reads as one: "In use by another program".
QString errnoText(int error);

// Writes all of bytes at the file's position; 0, or the errno of the failure. The file must be
// open on a local file (QFile, QSaveFile) with nothing of its own still buffered.
int writeAll(QFileDevice& file, QByteArrayView bytes);

// Copies from into a new file to (which must not exist), made as every file a program makes:
// with the user's umask, not the source's mode (a library made from a read-only template is the
// user's to write; in a data folder shared by a group, the group's too when the umask says so).
// 0, or the errno of the failure; a half-made copy is removed.
int copyAsNew(const QString& from, const QString& to);

// A file or folder just made in a folder that its group may write, and of that group (as a
// setgid folder gives every new entry): the group may write it too, whatever the umask, so that
// what one user of the group makes there locks no other member out. Nothing otherwise.
void shareWithFolderGroup(const QString& path);

// The one writer of the data folder: every folder and file the programs make passes through
// these two, so that a data folder shared by a group (setgid and group-writable) stays the
// group's whole, whatever the umask of the user who made an entry (shareWithFolderGroup on each).
// makeFolder makes folder and every missing folder above it; true when it is a folder now.
bool makeFolder(const QString& folder);
// A file its writer has just made or put in place (opened new, committed, renamed, copied).
void madeFile(const QString& path);

// True when the disk that holds folder takes no writes at all, as it is now: mounted read-only,
// or stopped by the system after an error (ext4's errors=remount-ro). A disk the system stopped
// may still read as mounted for writing, and access() still answers yes: a file tried in the
// folder tells it then (EROFS). False for a folder that is missing or merely not this user's to
// write.
bool onReadOnlyDisk(const QString& folder);

// For tests: the system's write(2) (answers the bytes written, or -1 with errno set), to
// simulate a full disk.
using WriteFunction = std::function<qint64(int fd, const char* data, qint64 size)>;
WriteFunction setWriteFunctionForTests(WriteFunction write);

}  // namespace base

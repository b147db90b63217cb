/*
 * Writes bytes through a file's descriptor, copies files, makes folders and probes for read-only
 * disks. writeAll sends its bytes through the function held by writeFunction, which a test may
 * swap; copyAsNew goes through writeAll, so a simulated full disk reaches copies too. makeFolder
 * and madeFile hand new entries to shareWithFolderGroup, but copyAsNew does not: a copy gets group
 * access beyond the umask only if madeFile is called on it afterwards.
 */
#include "platform/base/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace base {

namespace {

qint64 systemWrite(int fd, const char* data, qint64 size) { return ::write(fd, data, size_t(size)); }

WriteFunction& writeFunction() {
  static WriteFunction write = systemWrite;
  return write;
}

}  // namespace

QString errnoText(int error) {
  switch (error) {
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case ETXTBSY:
    case EBUSY: return QStringLiteral("In use by another program");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

int writeAll(QFileDevice& file, QByteArrayView bytes) {
  const int fd = file.handle();
  if (fd < 0) return EBADF;
  const char* data = bytes.data();
  qint64 left = bytes.size();
  while (left > 0) {
    // Cleared so that a write returning 0 is not reported with an errno left from an earlier call.
    errno = 0;
    const qint64 n = writeFunction()(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing without an errno is a full device all the same.
    if (n <= 0) return errno ? errno : ENOSPC;
    // A short write is no failure: if 10 bytes are asked and 4 taken, the next round offers the
    // other 6.
    data += n;
    left -= n;
  }
  return 0;
}

WriteFunction setWriteFunctionForTests(WriteFunction write) {
  WriteFunction previous = writeFunction();
  writeFunction() = write ? std::move(write) : WriteFunction(systemWrite);
  return previous;
}

int copyAsNew(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return source.error() == QFileDevice::OpenError ? ENOENT : EIO;
  // 0666 less the umask, as the system makes every new file.
  const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  QFile target;
  int error = target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ? 0 : EIO;
  constexpr qint64 kPiece = 1 << 20;
  while (error == 0 && !source.atEnd()) {
    const QByteArray piece = source.read(kPiece);
    if (piece.isEmpty() && source.error() != QFileDevice::NoError) error = EIO;
    else error = writeAll(target, piece);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Closing target also closes fd (AutoCloseHandle), so the descriptor is closed directly only
  // when target never opened.
  if (target.isOpen()) target.close();
  else ::close(fd);
  // O_EXCL made the open above fail if the name existed, so what is removed here is this call's
  // own file.
  if (error != 0) QFile::remove(to);
  return error;
}

void shareWithFolderGroup(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  struct stat made {}, in {};
  // lstat looks at a symbolic link itself, which then fails the type test below, so chmod does not
  // reach through it.
  if (::lstat(name.constData(), &made) != 0 || ::stat(folder.constData(), &in) != 0) return;
  if (!(in.st_mode & S_IWGRP) || made.st_gid != in.st_gid || !(S_ISREG(made.st_mode) || S_ISDIR(made.st_mode))) return;
  // A file made 0644 becomes 0664, and a folder made 0755 becomes 0775.
  const mode_t wanted = made.st_mode | S_IRGRP | S_IWGRP | (S_ISDIR(made.st_mode) ? S_IXGRP : 0);
  if (wanted != made.st_mode) (void)::chmod(name.constData(), wanted & 07777);
}

bool makeFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (QFileInfo(clean).isDir()) return true;
  // The folders that are missing, the highest first, each made and shared in turn, so that each
  // is shared by what the folder above it gives.
  QStringList missing;
  for (QString at = clean; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).absolutePath()) {
    missing.prepend(at);
    // The root is its own parent, so the climb would not end there otherwise.
    if (at == QFileInfo(at).absolutePath()) break;
  }
  for (const QString& at : missing) {
    // Another program may make it at the same time: a folder there is all that is asked.
    if (::mkdir(QFile::encodeName(at).constData(), 0777) != 0 && errno != EEXIST) return false;
    shareWithFolderGroup(at);
  }
  // EEXIST may also have meant a plain file of that name, so the result is checked again.
  return QFileInfo(clean).isDir();
}

void madeFile(const QString& path) { shareWithFolderGroup(path); }

bool onReadOnlyDisk(const QString& folder) {
  const QByteArray name = QFile::encodeName(folder);
  struct statvfs st {};
  if (::statvfs(name.constData(), &st) != 0) return false;
  if (st.f_flag & ST_RDONLY) return true;
  QByteArray probe = name + "/.vexo-probe-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  // Other errors, such as EACCES, say nothing about the disk.
  if (fd < 0) return errno == EROFS;
  ::close(fd);
  ::unlink(probe.constData());
  return false;
}

}  // namespace base

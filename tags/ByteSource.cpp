/*
 * Serves byte ranges to the tag readers from memory or from a regular file. Both read methods
 * first trim the request with clipRange, so a length taken from a damaged tag yields fewer bytes.
 * FileSource must be opened first; it answers from its cached head when that holds the whole
 * range, else by pread.
 */
#include "tags/ByteSource.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool clipRange(qint64 size, qint64& offset, qint64& len) {
  if (offset < 0) {
    // Offset -3 with len 10 becomes offset 0 with len 7.
    len += offset;
    offset = 0;
  }
  if (len <= 0 || offset >= size) return false;
  // Subtracting cannot overflow here, where offset + len could.
  if (len > size - offset) len = size - offset;
  return true;
}

QByteArray readAt(int fd, qint64 offset, qint64 len, int* error) {
  QByteArray bytes(len, Qt::Uninitialized);
  qint64 got = 0;
  while (got < len) {
    const ssize_t n = ::pread(fd, bytes.data() + got, size_t(len - got), off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && error) *error = errno;
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

QByteArray MemorySource::read(qint64 offset, qint64 len) {
  if (!clipRange(bytes_.size(), offset, len)) return QByteArray();
  return bytes_.mid(offset, len);
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::open(const QString& path) {
  if (path.isEmpty() || fd_ >= 0) return false;
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Opening a folder read-only succeeds on POSIX systems, so the file type is checked here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = info.st_size;
  modified_ = info.st_mtim.tv_sec;
  head_ = readAt(fd_, 0, std::min<qint64>(size_, kHeadBytes));
  return true;
}

QByteArray FileSource::read(qint64 offset, qint64 len) {
  if (fd_ < 0 || !clipRange(size_, offset, len)) return QByteArray();
  if (offset + len <= head_.size()) return head_.mid(offset, len);
  return readAt(fd_, offset, len);
}

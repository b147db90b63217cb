#include "platform/base/FileWrite.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace base {

namespace {

qint64 systemWrite(int fd, const char* data, qint64 size) { return ::write(fd, data, size_t(size)); }

WriteFunction& writeFunction() {
  static WriteFunction write = systemWrite;
  return write;
}

}  // namespace

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

int writeAll(QFileDevice& file, QByteArrayView bytes) {
  const int fd = file.handle();
  if (fd < 0) return EBADF;
  const char* data = bytes.data();
  qint64 left = bytes.size();
  while (left > 0) {
    errno = 0;
    const qint64 n = writeFunction()(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing without an errno is a full device all the same.
    if (n <= 0) return errno ? errno : ENOSPC;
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

}  // namespace base

#include "tags/ByteSource.h"

#include <QFileInfo>

namespace {
// The part of [offset, offset + len) that lies inside [0, size).
bool clip(qint64 size, qint64& offset, qint64& len) {
  if (offset < 0) {
    len += offset;
    offset = 0;
  }
  if (len <= 0 || offset >= size) return false;
  if (len > size - offset) len = size - offset;
  return true;
}
}  // namespace

QByteArray MemorySource::read(qint64 offset, qint64 len) {
  if (!clip(bytes_.size(), offset, len)) return QByteArray();
  return bytes_.mid(offset, len);
}

bool FileSource::open(const QString& path) {
  if (path.isEmpty()) return false;
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  if (QFileInfo(file_).isDir()) {
    file_.close();
    return false;
  }
  size_ = file_.size();
  return true;
}

QByteArray FileSource::read(qint64 offset, qint64 len) {
  if (!clip(size_, offset, len) || !file_.seek(offset)) return QByteArray();
  QByteArray bytes(len, Qt::Uninitialized);
  const qint64 got = file_.read(bytes.data(), len);
  bytes.resize(got < 0 ? 0 : got);
  return bytes;
}

#include "tags/SafeRewrite.h"

#include "platform/base/VbError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tagfile {

namespace {

constexpr qint64 ChunkSize = 1 << 20;

FaultHook& faultHook() {
  static FaultHook hook;
  return hook;
}

int injected(Step step, qint64 written) { return faultHook() ? faultHook()(step, written) : 0; }

[[noreturn]] void fail(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: vb::raise(vb::ErrDiskFull);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: vb::raise(vb::ErrPermissionDenied);
    case ENOENT: vb::raise(vb::ErrFileNotFound);
    default: vb::raise(vb::ErrPathFileAccess);
  }
}

// The old file, read through the descriptor that was checked.
class DescriptorSource : public ByteSource {
public:
  DescriptorSource(int fd, qint64 size) : fd_(fd), size_(size) {}
  qint64 size() const override { return size_; }
  QByteArray read(qint64 offset, qint64 len) override {
    if (!clipRange(size_, offset, len)) return QByteArray();
    int error = 0;
    QByteArray bytes = readAt(fd_, offset, len, &error);
    if (error) fail(error);
    return bytes;
  }

private:
  int fd_;
  qint64 size_;
};

// Closes the descriptor when it goes.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The new file: removed unless it was renamed into place.
struct NewFile {
  QByteArray path;
  int fd = -1;
  bool placed = false;
  ~NewFile() {
    if (fd >= 0) ::close(fd);
    if (!placed && !path.isEmpty()) ::unlink(path.constData());
  }
};

void writeAll(int fd, const char* data, qint64 length, qint64& written) {
  while (length > 0) {
    if (const int e = injected(Step::Write, written)) fail(e);
    const ssize_t n = ::write(fd, data, size_t(std::min(length, ChunkSize)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) fail(ENOSPC);
    data += n;
    length -= n;
    written += n;
  }
}

void copyRange(int from, int to, qint64 begin, qint64 end, qint64& written) {
  std::vector<char> buffer(size_t(std::min(ChunkSize, std::max<qint64>(end - begin, 1))));
  for (qint64 pos = begin; pos < end;) {
    const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<qint64>(qint64(buffer.size()), end - pos)), pos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) fail(EIO);  // the file got shorter while it was read
    writeAll(to, buffer.data(), n, written);
    pos += n;
  }
}

void syncFolder(const QByteArray& folder) {
  Descriptor dir;
  dir.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) ::fsync(dir.fd);  // best effort: the rename itself has happened
}

}  // namespace

void setFaultHook(FaultHook hook) { faultHook() = std::move(hook); }

QByteArray assemble(ByteSource& old, const Layout& layout) {
  const qint64 from = std::clamp<qint64>(layout.from, 0, old.size());
  const qint64 to = std::clamp<qint64>(layout.to, from, old.size());
  return layout.head + old.read(from, to - from) + layout.tail;
}

void rewrite(const QString& path, const std::function<Layout(ByteSource&)>& plan) {
  // A symbolic link is followed: the file it names is the one rewritten.
  const QString target = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
  if (target.isEmpty()) fail(ENOENT);
  const QByteArray targetPath = QFile::encodeName(target);
  const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

  Descriptor old;
  old.fd = ::open(targetPath.constData(), O_RDONLY | O_CLOEXEC);
  if (old.fd < 0) fail(errno);
  struct stat st {};
  if (::fstat(old.fd, &st) != 0) fail(errno);
  if (!S_ISREG(st.st_mode)) fail(EISDIR);
  int e = injected(Step::CheckWritable, 0);
  if (e == 0 && ::access(targetPath.constData(), W_OK) != 0) e = errno;
  if (e) fail(e);

  DescriptorSource source(old.fd, st.st_size);
  const Layout layout = plan(source);
  const qint64 from = std::clamp<qint64>(layout.from, 0, st.st_size);
  const qint64 to = std::clamp<qint64>(layout.to, from, st.st_size);

  NewFile fresh;
  QByteArray pattern = folder + "/.mp3" +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() +
                       ".XXXXXX";
  if ((e = injected(Step::CreateFile, 0))) fail(e);
  fresh.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fresh.fd < 0) fail(errno);
  fresh.path = pattern;

  qint64 written = 0;
  writeAll(fresh.fd, layout.head.constData(), layout.head.size(), written);
  copyRange(old.fd, fresh.fd, from, to, written);
  writeAll(fresh.fd, layout.tail.constData(), layout.tail.size(), written);

  // Owner where the system allows it (a user may only give a file to a group of their own),
  // then the permissions, which a change of owner may have cleared of set-id bits.
  if (::fchown(fresh.fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fresh.fd, uid_t(-1), st.st_gid);
  if (::fchmod(fresh.fd, st.st_mode & 07777) != 0) fail(errno);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(fresh.fd, times) != 0) fail(errno);
  if ((e = injected(Step::Flush, written))) fail(e);
  if (::fsync(fresh.fd) != 0) fail(errno);
  const int fd = fresh.fd;
  fresh.fd = -1;
  if (::close(fd) != 0) fail(errno);

  if ((e = injected(Step::Rename, written))) fail(e);
  if (::rename(fresh.path.constData(), targetPath.constData()) != 0) fail(errno);
  fresh.placed = true;
  syncFolder(folder);
}

}  // namespace tagfile

#include "tags/SafeRewrite.h"

#include "platform/base/FileWrite.h"

#include "platform/base/VbError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// The number a caller tests for, with the system's own words for why ("No space left on device",
// "Read-only file system"), which a user is told.
[[noreturn]] void fail(int err) {
  const QString why = base::errnoText(err);
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: vb::raise(vb::ErrDiskFull, why);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: vb::raise(vb::ErrPermissionDenied, why);
    case ENOENT: vb::raise(vb::ErrFileNotFound, why);
    default: vb::raise(vb::ErrPathFileAccess, why);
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

// --- what an interrupted rewrite leaves ------------------------------------------------------
//
// The new file is named ".mp3", the date and time as 14 digits, "." and 6 characters of
// mkostemp. While a rewrite writes it, the rewrite holds a lock on it. A signal that ends the
// program (one the program leaves to its default action) removes the new files of the rewrites
// under way first; what a harder end (SIGKILL, a crash, a power cut) leaves is removed by the next
// rewrite in that folder, once no lock shows a rewrite still at work on it.

bool isNewFileName(const char* name) {
  if (std::strncmp(name, ".mp3", 4) != 0 || std::strlen(name) != 25 || name[18] != '.') return false;
  for (int i = 4; i < 18; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  for (int i = 19; i < 25; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The new files of the rewrites under way, for the signal handler: a slot's path is read only
// while its state is Ready.
enum SlotState { Free = 0, Filling = 1, Ready = 2 };
struct Slot {
  std::atomic<int> state{Free};
  char path[PATH_MAX];
};
constexpr int kSlots = 32;
Slot g_slots[kSlots];
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void removeNewFilesAndEnd(int signal) {
  for (Slot& slot : g_slots)
    if (slot.state.load() == Ready) ::unlink(slot.path);
  // The default action, as the program had it: the signal is blocked until this returns.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

// Takes over only the signals left to their default action: a program that handles one itself
// ends its own way, and its rewrite then finishes or removes its new file as usual.
void watchEndingSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : kEndingSignals) {
      struct sigaction before {};
      if (::sigaction(signal, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL)
        continue;
      struct sigaction action {};
      action.sa_handler = removeNewFilesAndEnd;
      ::sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

Slot* claimSlot(const QByteArray& path) {
  if (path.size() >= PATH_MAX) return nullptr;
  for (Slot& slot : g_slots) {
    int expected = Free;
    if (slot.state.compare_exchange_strong(expected, Filling)) {
      std::memcpy(slot.path, path.constData(), size_t(path.size()) + 1);
      slot.state.store(Ready);
      return &slot;
    }
  }
  return nullptr;  // more rewrites at once than slots: this one is not watched
}

// Removes the new files that rewrites no longer at work left in folder.
void removeLeftovers(const QByteArray& folder) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isNewFileName(entry->d_name)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // A lock still held is a rewrite at work; the name must still be the file locked.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// The new file: removed unless it was renamed into place.
struct NewFile {
  QByteArray path;
  int fd = -1;
  bool placed = false;
  Slot* watched = nullptr;
  ~NewFile() {
    if (fd >= 0) ::close(fd);
    if (!placed && !path.isEmpty()) ::unlink(path.constData());
    if (watched) watched->state.store(Free);  // after the unlink: a signal meanwhile finds nothing left
  }
};

// Creates the new file in folder, locked, and watched for a signal that ends the program.
void createNewFile(const QByteArray& folder, NewFile& fresh) {
  for (int attempt = 0;; ++attempt) {
    QByteArray pattern = folder + "/.mp3" +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() +
                         ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) fail(errno);
    // Another rewrite's clean-up may have taken the file between its making and its lock.
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(pattern.constData(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      fresh.fd = fd;
      fresh.path = pattern;
      fresh.watched = claimSlot(pattern);
      return;
    }
    ::close(fd);
    if (attempt == 3) fail(EIO);
  }
}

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

  watchEndingSignals();
  removeLeftovers(folder);
  NewFile fresh;
  if ((e = injected(Step::CreateFile, 0))) fail(e);
  createNewFile(folder, fresh);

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
  if ((e = injected(Step::Rename, written))) fail(e);
  if (::rename(fresh.path.constData(), targetPath.constData()) != 0) fail(errno);
  fresh.placed = true;  // closed now, with its lock, which showed the new file at work until it was the track
  syncFolder(folder);
}

}  // namespace tagfile

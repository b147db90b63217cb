#include "tests/support/TestHome.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Empties the folder open as fd: names are read first, then removed, so the listing does not
// change under the reader. A folder below is opened relative to its parent, so no path grows.
bool clearFolder(int fd) {
  struct stat own {};
  if (::fstat(fd, &own) == 0 && own.st_uid == ::geteuid() && (own.st_mode & S_IRWXU) != S_IRWXU)
    ::fchmod(fd, own.st_mode | S_IRWXU);
  const int listing = ::dup(fd);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return false;
  }
  QList<QByteArray> names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names << name;
  }
  ::closedir(dir);
  bool all = true;
  for (const QByteArray& name : names) {
    if (::unlinkat(fd, name.constData(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR && errno != EPERM) {
      all = false;
      continue;
    }
    int sub = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0 && errno == EACCES && ::fchmodat(fd, name.constData(), S_IRWXU, 0) == 0)
      sub = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      all = false;
      continue;
    }
    all = clearFolder(sub) && all;
    ::close(sub);
    if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0) all = false;
  }
  return all;
}

bool makeFolder(const QByteArray& path, mode_t mode) {
  // chmod after mkdir: the umask would take bits away.
  return ::mkdir(path.constData(), mode) == 0 && ::chmod(path.constData(), mode) == 0;
}

// When the process began, in clock ticks after boot (the 22nd field of /proc/<pid>/stat): with
// the process ID, it names one process, since a later one may get the same ID. Empty when there
// is no such process.
QByteArray startOf(const QByteArray& pid) {
  FILE* f = std::fopen(("/proc/" + pid + "/stat").constData(), "r");
  if (!f) return {};
  char buffer[1024];
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  const QByteArray stat(buffer, qsizetype(n));
  // The command name in parentheses may hold spaces: the fields are counted after its end.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 19 ? fields[19] : QByteArray();
}

const char kOwnerFile[] = "/owner";

// Lets go of the disks a killed test left mounted inside its home (a test mounts them lazily
// detached at its end, which a killed one never reaches), so the home can go. The kernel's
// table lists the points with links resolved; the deepest go first.
void detachMountsUnder(const QByteArray& home) {
  char resolved[PATH_MAX];
  if (!::realpath(home.constData(), resolved)) return;
  const QByteArray inside = QByteArray(resolved) + '/';
  FILE* f = std::fopen("/proc/self/mountinfo", "r");
  if (!f) return;
  QList<QByteArray> points;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    const QList<QByteArray> fields = QByteArray(line).split(' ');
    if (fields.size() > 4 && fields[4].startsWith(inside)) points << fields[4];
  }
  std::fclose(f);
  std::sort(points.begin(), points.end(), [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
  for (const QByteArray& point : points) ::umount2(point.constData(), MNT_DETACH);
}

}  // namespace

QByteArray ownerMark() {
  const QByteArray pid = QByteArray::number(::getpid());
  return pid + ' ' + startOf(pid);
}

int sweepStaleHomes(const QByteArray& folder) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return 0;
  QList<QByteArray> names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name.startsWith("vexo-test-")) names << name;
  }
  ::closedir(dir);
  int removed = 0;
  for (const QByteArray& name : names) {
    const QByteArray path = folder + '/' + name;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // A home without its mark is being made, or is not one of these: it stays.
    FILE* f = std::fopen((path + kOwnerFile).constData(), "r");
    if (!f) continue;
    char buffer[64];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    const QList<QByteArray> mark = QByteArray(buffer, qsizetype(n)).trimmed().split(' ');
    if (mark.size() != 2 || mark[0].toLongLong() <= 0) continue;
    if (startOf(mark[0]) == mark[1]) continue;  // its program still runs
    if (::geteuid() == 0) detachMountsUnder(path);
    if (removeTree(path)) ++removed;
  }
  return removed;
}

bool removeTree(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.constData()) == 0;
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool cleared = clearFolder(fd);
  ::close(fd);
  return ::rmdir(path.constData()) == 0 && cleared;
}

TestHome::TestHome() {
  const char* tmp = std::getenv("TMPDIR");
  const QByteArray folder(tmp && *tmp ? tmp : "/tmp");
  // A test program killed (by its time limit) could not remove its home: the next one does.
  sweepStaleHomes(folder);
  QByteArray pattern = folder + "/vexo-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "no home of the test's own in %s: the user's own folders are used\n", pattern.constData());
    return;
  }
  root_ = pattern;
  // Others may pass through, to the temporary folder, where the tests that run a program as
  // another user give it what it needs; the home itself is private, as a user's is.
  ::chmod(root_.constData(), 0711);
  const QByteArray home = root_ + "/home", tmpdir = root_ + "/tmp", runtime = root_ + "/runtime";
  // Marked with the process that owns it, so another can tell when it is left over; the mark is
  // written whole under another name first, so a sweep never reads half of one.
  const QByteArray markFile = root_ + kOwnerFile, partMark = markFile + ".part";
  FILE* mark = std::fopen(partMark.constData(), "w");
  bool marked = mark && std::fputs(ownerMark().constData(), mark) >= 0;
  if (mark) marked = std::fclose(mark) == 0 && marked;
  marked = marked && ::rename(partMark.constData(), markFile.constData()) == 0;
  const bool made = marked && makeFolder(home, 0700) && makeFolder(home + "/.config", 0700) &&
                    makeFolder(home + "/.local", 0700) && makeFolder(home + "/.local/share", 0700) &&
                    makeFolder(home + "/.cache", 0700) && makeFolder(runtime, 0700) && makeFolder(tmpdir, 01777);
  if (!made) {
    std::fprintf(stderr, "no home of the test's own in %s: the user's own folders are used\n", root_.constData());
    removeTree(root_);
    root_.clear();
    return;
  }
  ::setenv("HOME", home.constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
  ::setenv("TMPDIR", tmpdir.constData(), 1);
}

TestHome::~TestHome() {
  if (!root_.isEmpty() && !removeTree(root_))
    std::fprintf(stderr, "could not remove all of the test's home %s\n", root_.constData());
}

}  // namespace testing_support

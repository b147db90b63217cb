// A failing rewrite leaves the file as it was and no new file behind.

#include "WriterFixtures.h"

#include "platform/base/VbError.h"
#include "tags/SafeRewrite.h"

#include <QProcess>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace writer_fixtures;

namespace {

const QByteArray kOriginal = tag(3, text(3, "TIT2", "Old"), 100) + mpegAudio(8) + v1tag("Old");

// Writes a new title into the file; the failure number, 0 when it worked.
int saveTitle(const QString& path) {
  try {
    save(path, [](clsID3& t) { t.Title("New"); });
    return 0;
  } catch (const vb::VbError& e) {
    return e.number();
  }
}

struct HookGuard {
  explicit HookGuard(tagfile::FaultHook hook) { tagfile::setFaultHook(std::move(hook)); }
  ~HookGuard() { tagfile::setFaultHook(nullptr); }
};

TEST(SafeRewrite, AnyFailingStepLeavesTheOriginalAndNoNewFile) {
  struct Row {
    const char* name;
    tagfile::Step step;
    qint64 after;  // the step fails once this many bytes are written
    int error;     // errno given
    int number;    // the failure raised
  };
  const Row rows[] = {
    {"read-only file", tagfile::Step::CheckWritable, 0, EACCES, vb::ErrPermissionDenied},
    {"read-only folder", tagfile::Step::CreateFile, 0, EACCES, vb::ErrPermissionDenied},
    {"write failing midway", tagfile::Step::Write, 1, EIO, vb::ErrPathFileAccess},
    {"disk full", tagfile::Step::Write, 3000, ENOSPC, vb::ErrDiskFull},
    {"flush failing", tagfile::Step::Flush, 0, EIO, vb::ErrPathFileAccess},
    {"rename refused", tagfile::Step::Rename, 0, EPERM, vb::ErrPermissionDenied},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Folder dir;
    const QString path = dir.write("a.mp3", kOriginal);
    bool reached = false;
    HookGuard guard([&](tagfile::Step step, qint64 written) {
      if (step != r.step || written < r.after) return 0;
      reached = true;
      return r.error;
    });
    EXPECT_EQ(saveTitle(path), r.number);
    EXPECT_TRUE(reached);
    EXPECT_EQ(dir.read(path), kOriginal);
    EXPECT_EQ(dir.entries(), QStringList{"a.mp3"});
  }
}

TEST(SafeRewrite, MissingFileOrEmptyNameIsReported) {
  Folder dir;
  EXPECT_EQ(saveTitle(dir.path() + "missing.mp3"), vb::ErrFileNotFound);
  EXPECT_EQ(saveTitle(QString()), vb::ErrFileNotFound);
  EXPECT_TRUE(dir.entries().isEmpty());
}

TEST(SafeRewrite, RealPermissionsRefuseTheWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser (the fault hook covers these)";
  Folder dir;
  const QString path = dir.write("a.mp3", kOriginal);
  const QByteArray file = QFile::encodeName(path), folder = QFile::encodeName(dir.path());
  ASSERT_EQ(::chmod(file.constData(), 0444), 0);
  EXPECT_EQ(saveTitle(path), vb::ErrPermissionDenied);
  ASSERT_EQ(::chmod(file.constData(), 0644), 0);
  ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
  EXPECT_EQ(saveTitle(path), vb::ErrPermissionDenied);
  ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
  EXPECT_EQ(dir.read(path), kOriginal);
  EXPECT_EQ(dir.entries(), QStringList{"a.mp3"});
}

// A save in a process of its own, held part way through the new file of a large track until the
// test lets it go on (a byte on go) or ends it.
struct SaveAtWork {
  pid_t pid = -1;
  int go = -1;
  bool started = false;
  explicit SaveAtWork(const QString& path) {
    int reached[2], release[2];
    if (::pipe(reached) != 0 || ::pipe(release) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(reached[0]);
      ::close(release[1]);
      const int reachedFd = reached[1], releaseFd = release[0];
      tagfile::setFaultHook([reachedFd, releaseFd, held = false](tagfile::Step step, qint64 written) mutable {
        if (held || step != tagfile::Step::Write || written < (4 << 20)) return 0;
        held = true;
        char c = 'r';
        if (::write(reachedFd, &c, 1) != 1 || ::read(releaseFd, &c, 1) != 1) _exit(3);
        return 0;
      });
      _exit(saveTitle(path) == 0 ? 0 : 2);
    }
    ::close(reached[1]);
    ::close(release[0]);
    go = release[1];
    char c;
    started = pid > 0 && ::read(reached[0], &c, 1) == 1;
    ::close(reached[0]);
  }
  // How the process ended: its exit code, or 128 + the signal that ended it.
  int end(int signal = 0) {
    if (signal) ::kill(pid, signal);
    else if (::write(go, "g", 1) != 1) return -1;
    ::close(go);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
};

// A save that ends part way leaves the track as it was and, in the end, nothing beside it: a
// signal that ends the program takes the new file along; what a kill leaves, the next save in
// that folder removes. A save at work in another program keeps its new file and finishes.
TEST(SafeRewrite, AnInterruptedSaveLeavesNoNewFileBehind) {
  const QByteArray large = tag(3, text(3, "TIT2", "Old"), 100) + mpegAudio(8) + QByteArray(16 << 20, '\x55') + v1tag("Old");
  struct Row {
    const char* name;
    int signal;
    bool leftUntilNextSave;
  } rows[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGKILL", SIGKILL, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Folder dir;
    const QString track = dir.write("a.mp3", large);
    const QString other = dir.write("b.mp3", kOriginal);
    dir.write(".mp3 notes", "the user's");
    SaveAtWork save(track);
    ASSERT_TRUE(save.started);
    EXPECT_EQ(dir.entries().size(), 4) << dir.entries().join(u' ').toStdString();  // the new file beside them
    EXPECT_EQ(save.end(r.signal), 128 + r.signal);
    EXPECT_EQ(dir.read(track), large);
    const QStringList kept{".mp3 notes", "a.mp3", "b.mp3"};
    if (r.leftUntilNextSave) {
      EXPECT_EQ(dir.entries().size(), 4) << dir.entries().join(u' ').toStdString();
    } else {
      EXPECT_EQ(dir.entries(), kept);
    }
    EXPECT_EQ(saveTitle(other), 0);
    EXPECT_EQ(dir.entries(), kept);
  }

  // A save at work in another program while one here runs in the same folder.
  Folder dir;
  const QString track = dir.write("a.mp3", large);
  const QString other = dir.write("b.mp3", kOriginal);
  SaveAtWork save(track);
  ASSERT_TRUE(save.started);
  EXPECT_EQ(saveTitle(other), 0);
  EXPECT_EQ(dir.entries().size(), 3) << dir.entries().join(u' ').toStdString();
  EXPECT_EQ(save.end(), 0);
  EXPECT_EQ(dir.entries(), (QStringList{"a.mp3", "b.mp3"}));
  clsID3 saved;
  saved.FileName(track);
  EXPECT_EQ(saved.Title(), QStringLiteral("New"));
}

// A small file system of its own, when the system lets the test mount one.
class SmallDisk {
public:
  SmallDisk() {
    mounted_ = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", dir_.path()}) == 0;
  }
  ~SmallDisk() {
    if (mounted_) QProcess::execute("umount", {dir_.path()});
  }
  bool mounted() const { return mounted_; }
  QString path() const { return dir_.path() + u'/'; }

private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

TEST(SafeRewrite, FullDiskLeavesTheOriginal) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs the superuser";
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted";
  // The file takes more than half the disk, so its rewrite cannot fit beside it.
  const QByteArray original = tag(3, text(3, "TIT2", "Old"), 100) + mpegAudio(400);
  QFile f(disk.path() + "a.mp3");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(original), original.size());
  f.close();
  EXPECT_EQ(saveTitle(disk.path() + "a.mp3"), vb::ErrDiskFull);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), original);
  EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.mp3"});
}

}  // namespace

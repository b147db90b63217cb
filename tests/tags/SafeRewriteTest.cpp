// A failing rewrite leaves the file as it was and no new file behind.

#include "WriterFixtures.h"

#include "platform/base/VbError.h"
#include "tags/SafeRewrite.h"

#include <QProcess>
#include <cerrno>
#include <sys/stat.h>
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

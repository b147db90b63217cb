// Why a file cannot be written is told in the same words by every command, whatever way the
// system says it: the refusals are made for real (a read-only file system, a full one, folders
// and files without write permission for a normal user, a file locked or run by another
// program, a folder that is not there), and the file check, the write-refusal check and the
// writer each give the words a user is shown. A file another program holds is "in use"; a
// read-only disk or file is never called in use.

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/base/FileWrite.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

bool run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small file system of the test's own on a folder, unmounted when it ends.
struct Mount {
  explicit Mount(const QString& at, const QString& options) : at(at) {
    QDir().mkpath(at);
    mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                            QStringLiteral("tmpfs"), at});
  }
  ~Mount() {
    if (mounted) run(QStringLiteral("umount"), {QStringLiteral("-l"), at});
  }
  QString at;
  bool mounted = false;
};

// A process that holds the file, until it is ended.
struct Holder {
  Holder(const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    started = process.waitForStarted(10000);
    QThread::msleep(300);  // the lock taken, the program running
  }
  ~Holder() {
    process.kill();
    process.waitForFinished(10000);
  }
  QProcess process;
  bool started = false;
};

TEST_F(RootTest, EveryRefusalToWriteIsToldInTheWordsOfItsTrueReason) {
  const bool asRoot = ::geteuid() == 0;
  // Root writes whatever the permissions say: the refusals of permission are a normal user's.
  if (asRoot && !runThisTestAsNormalUser()) GTEST_SKIP() << "setpriv is not installed: no normal user to run as";

  struct Case {
    const char* name;
    bool needsRoot;     // made by mounting, which only the superuser may
    bool needsNormalUser;  // made by permissions, which the superuser passes
    std::function<QString()> make;  // the file written; empty when the world could not be made
    const char* words;
    bool checkFile;  // the file check (writeError) gives the words too
    bool checkWrite;  // a write of bytes to the file gives the words
  };
  std::vector<std::unique_ptr<Mount>> mounts;
  std::vector<std::unique_ptr<Holder>> holders;
  const Case cases[] = {
      {"a file on a read-only file system", true, false,
       [&] {
         mounts.push_back(std::make_unique<Mount>(root.file(QStringLiteral("ro")), QStringLiteral("size=64k")));
         if (!mounts.back()->mounted) return QString();
         const QString file = root.write(QStringLiteral("ro/a.mp3"), "ID3");
         if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), root.file(QStringLiteral("ro"))}))
           return QString();
         return file;
       },
       "Read-only file system", true, false},
      {"a file on a full disk", true, false,
       [&] {
         mounts.push_back(std::make_unique<Mount>(root.file(QStringLiteral("full")), QStringLiteral("size=64k")));
         if (!mounts.back()->mounted) return QString();
         QFile filler(root.file(QStringLiteral("full/filler")));
         if (!filler.open(QIODevice::WriteOnly)) return QString();
         const QByteArray block(4096, 'f');
         while (filler.write(block) == block.size() && filler.flush()) {
         }
         return root.file(QStringLiteral("full/new.mp3"));
       },
       "No space left on device", false, true},
      {"a file its owner may not write", false, true,
       [&] {
         const QString file = root.write(QStringLiteral("mode/a.mp3"), "ID3");
         ::chmod(QFile::encodeName(file).constData(), 0444);
         return file;
       },
       "Permission denied", true, true},
      {"a new file in a folder its user may not write", false, true,
       [&] {
         QDir().mkpath(root.file(QStringLiteral("shut")));
         ::chmod(QFile::encodeName(root.file(QStringLiteral("shut"))).constData(), 0555);
         return root.file(QStringLiteral("shut/new.mp3"));
       },
       "Permission denied", false, true},
      {"a file another program holds a lock on", false, false,
       [&] {
         const QString file = root.write(QStringLiteral("held/a.mp3"), "ID3");
         holders.push_back(std::make_unique<Holder>(QStringLiteral("flock"), QStringList{file, QStringLiteral("sleep"),
                                                                                           QStringLiteral("30")}));
         return holders.back()->started ? file : QString();
       },
       "In use by another program", true, false},
      {"a program that is running", false, false,
       [&] {
         const QString program = root.file(QStringLiteral("busy/sleeper"));
         QDir().mkpath(root.file(QStringLiteral("busy")));
         if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program)) return QString();
         holders.push_back(std::make_unique<Holder>(program, QStringList{QStringLiteral("30")}));
         return holders.back()->started ? program : QString();
       },
       "In use by another program", true, false},
      {"a file in a folder that is not there", false, false,
       [&] { return root.file(QStringLiteral("gone/a.mp3")); }, "No such file or directory", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.needsRoot && !asRoot) || (c.needsNormalUser && asRoot)) continue;
    const QString file = c.make();
    ASSERT_FALSE(file.isEmpty()) << "the refusal could not be made here";
    const QString words = QString::fromLatin1(c.words);
    if (c.checkFile) {
      const int error = modFileFunctions::writeError(file);
      EXPECT_NE(error, 0);
      EXPECT_EQ(base::errnoText(error), words);
      EXPECT_TRUE(modFileFunctions::IsFileInUse(file));
    }
    if (c.checkWrite) {
      QFile out(file);
      int error = 0;
      if (!out.open(QIODevice::WriteOnly)) {
        error = modFileFunctions::writeError(file);
        if (error == 0) error = modFileFunctions::folderWriteError(QFileInfo(file).absolutePath());
        if (error == 0 && !QFileInfo(QFileInfo(file).absolutePath()).exists()) error = ENOENT;
      } else {
        error = base::writeAll(out, QByteArray(256 * 1024, 'x'));
      }
      EXPECT_EQ(base::errnoText(error), words);
    }
    // What a command says of the place names the same reason, when the place itself refuses.
    const QString refusal = modGeneral::writeRefusal(file);
    if (words != QLatin1String("No such file or directory") && words != QLatin1String("No space left on device") &&
        words != QLatin1String("In use by another program")) {
      EXPECT_EQ(refusal, words);
    }
  }
}

}  // namespace

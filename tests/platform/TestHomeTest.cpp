// The home every test program makes in TMPDIR goes even when the program is killed by its time
// limit and cannot remove it: the next test program to start removes the homes whose owner no
// longer runs (letting go of any disk it left mounted there), and leaves those of programs still
// running.

#include "tests/support/OwnMountNamespace.h"
#include "tests/support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

QStringList homesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("vexo-test-*")}, QDir::Dirs | QDir::Hidden);
}

// This test program started with TMPDIR pointing at folder and only the named test.
void start(QProcess& program, const QString& folder, const QString& filter) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), folder);
  program.setProcessEnvironment(env);
  program.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(program.waitForStarted());
}

// Run only by the test below, in a program it kills.
TEST(TestHome, DISABLED_WaitsToBeKilled) { QThread::sleep(120); }

TEST(TestHome, AKilledProgramsHomeGoesWithTheNextStart) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess killed;
  start(killed, folder.path(), QStringLiteral("TestHome.DISABLED_WaitsToBeKilled"));
  // Until its home is marked with its owner.
  QElapsedTimer waited;
  waited.start();
  while ((homesIn(folder.path()).isEmpty() ||
          !QFile::exists(folder.filePath(homesIn(folder.path()).first() + "/owner"))) &&
         waited.elapsed() < 60000)
    QThread::msleep(20);
  ASSERT_EQ(homesIn(folder.path()).size(), 1);
  const QString left = homesIn(folder.path()).first();

  // A home whose program still runs stays, whoever sweeps.
  EXPECT_EQ(testing_support::sweepStaleHomes(QFile::encodeName(folder.path())), 0);
  EXPECT_EQ(homesIn(folder.path()), QStringList{left});

  killed.kill();
  ASSERT_TRUE(killed.waitForFinished());
  EXPECT_EQ(homesIn(folder.path()), QStringList{left}) << "killed, it could not remove its home";
  // Killed with a disk of its own still mounted in its home (where root may mount one, in a
  // mount namespace of this test's own that the next program shares).
  const QString disk = folder.filePath(left + QStringLiteral("/tmp/disk"));
  const bool mounted = ::geteuid() == 0 && testing_support::enterOwnMountNamespace().isEmpty() && QDir().mkpath(disk) &&
                       ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, nullptr) == 0;
  if (mounted) {
    QFile file(disk + QStringLiteral("/track.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // Every home from now on is this one's, and it removes its own at the end: nothing is left.
  QProcess next;
  start(next, folder.path(), QStringLiteral("NoSuchTest.None"));
  ASSERT_TRUE(next.waitForFinished(120000));
  EXPECT_EQ(homesIn(folder.path()), QStringList());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  if (mounted) {
    // The kernel's table holds nothing under the folder any more.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_FALSE(table.readAll().contains(QFile::encodeName(QDir(folder.path()).canonicalPath() + u'/')));
  }
}

}  // namespace

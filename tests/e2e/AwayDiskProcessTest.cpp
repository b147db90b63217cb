// The built vexo2, run by a normal user, over disks that are really mounted and unmounted: a disk
// mounted on a folder inside the music folder beside local albums, a track moved onto a disk
// mounted at a fixed folder outside the music folders, and a second music folder that is itself
// a disk's mount point, into which a new file is saved while the disk is away. Unmounted, every
// row and statistic stays through two starts and Check For NewFiles, and each says how many
// tracks are kept for their disk; an album the user really deleted from a readable folder still
// goes. Mounted again, every row is the one it was, none added twice.
//
// The disks are bind mounts of folders of the test, made in a mount namespace of the test's own
// (private, so nothing reaches the machine's table, and gone with the test's process whatever
// happens); vexo2 starts inside it.

#include "tests/e2e/ProgramAsUser.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

using testing_support::fileText;
using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::libraryCount;
using Outcome = testing_support::UserOutcome;

class AwayDisk : public testing_support::ProgramAsUser {
protected:
  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "no mount namespace of the test's own can be made here: " << std::strerror(errno);
    ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("Musicfolders"), QStringLiteral("folder 1"), disk()));
    // Tracks 1-3 in an album folder of their own, 11-19 on the disk that is the second music
    // folder, 21-30 on the disk inside the music folder.
    ASSERT_TRUE(QDir().mkpath(album()));
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(QFile::rename(track(i), albumTrack(i)));
    for (const QString& point : {usb(), disk(), fixed()}) {
      ASSERT_TRUE(QDir().mkpath(store(point)));
      ASSERT_TRUE(QDir().mkpath(point));
    }
    for (int i = 11; i <= 19; ++i) ASSERT_TRUE(QFile::rename(track(i), store(disk()) + name(i)));
    for (int i = 21; i <= kTracks; ++i) ASSERT_TRUE(QFile::rename(track(i), store(usb()) + name(i)));
    mountAll();
    if (HasFatalFailure()) return;
    buildLibrary(kNobody);
  }
  void TearDown() override {
    for (const QString& point : {usb(), disk(), fixed()}) ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    ProgramAsUser::TearDown();
  }

  static QString name(int i) { return QStringLiteral("%1.mp3").arg(i, 2, 10, QChar(u'0')); }
  QString album() const { return base + QStringLiteral("music/album/"); }
  QString albumTrack(int i) const { return album() + name(i); }
  QString usb() const { return base + QStringLiteral("music/usb/"); }
  QString disk() const { return base + QStringLiteral("disk/"); }
  QString fixed() const { return base + QStringLiteral("srv/x/"); }
  // Where a disk's files are kept while it is not mounted, apart from every music folder.
  QString store(const QString& point) const { return base + QStringLiteral("disks/") + point.mid(base.size()); }

  void mountAll() {
    for (const QString& point : {usb(), disk(), fixed()})
      ASSERT_EQ(::mount(QFile::encodeName(store(point)).constData(), QFile::encodeName(point).constData(), nullptr,
                        MS_BIND, nullptr),
                0)
          << std::strerror(errno);
  }
  void unmountAll() {
    for (const QString& point : {usb(), disk(), fixed()})
      ASSERT_EQ(::umount2(QFile::encodeName(point).constData(), 0), 0) << std::strerror(errno);
  }

  int count(const QString& sql) { return libraryCount(library(), sql.toUtf8().constData()); }
  int rows() { return count(QStringLiteral("select count(*) from mytable")); }
  int statsKept() {
    return count(QStringLiteral("select count(*) from nobody_statstable where rating = 5 and playcount = 7"));
  }
  // Every row's id by its file.
  QMap<QString, int> ids() { return testing_support::libraryIds(library()); }
  // A start that runs commands (or "none": the start's own status text is printed).
  void startExpecting(const QString& commands, const QString& told) {
    const Outcome run = start(kNobody, {}, {}, commands);
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(commands + QStringLiteral(" status: ")) && run.output.contains(told))
        << qPrintable(run.output);
  }
};

TEST_F(AwayDisk, TracksOnADiskThatIsNotMountedKeepTheirRowsAndStatisticsWhereverItIsMounted) {
  // Track 20 moved onto the disk at the fixed folder, its row following it as Move Selected's does.
  ASSERT_TRUE(QFile::copy(track(20), fixed() + name(20)));  // onto another file system
  ASSERT_TRUE(QFile::remove(track(20)));
  onLibrary(QStringLiteral("update mytable set file = '%1' where file = '%2'").arg(fixed() + name(20), track(20)));
  onLibrary(QStringLiteral("update nobody_statstable set rating = 5, playcount = 7"));
  const Outcome moved = start(kNobody);
  ASSERT_TRUE(moved.finished) << qPrintable(moved.output);
  ASSERT_EQ(rows(), kTracks);
  const QMap<QString, int> before = ids();
  ASSERT_EQ(statsKept(), kTracks);

  // Every disk unmounted, a new file saved into the second music folder's empty mount point, and
  // the album folder deleted.
  unmountAll();
  ASSERT_TRUE(QFile::copy(store(disk()) + name(11), disk() + QStringLiteral("new.mp3")));
  ASSERT_TRUE(QDir(album()).removeRecursively());
  const QString told = QStringLiteral("20 files of the library are on a disk that is not mounted, their tracks are kept");
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    startExpecting(QStringLiteral("none"), told);
  }
  startExpecting(QStringLiteral("mnuCheckForNewFiles"), told);
  EXPECT_EQ(rows(), kTracks - 3 + 1);
  EXPECT_EQ(statsKept(), kTracks - 3);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(ids().contains(albumTrack(i))) << i;
  const QString log = fileText(data + QStringLiteral("/logs/errorlog.txt"));
  EXPECT_EQ(log.count(told), 4) << qPrintable(log);  // once a start, once for the command
  EXPECT_TRUE(log.contains(QStringLiteral("  10 in ") + usb())) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("  9 in ") + disk())) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("  1 in ") + fixed())) << qPrintable(log);

  // Mounted again: the same rows with their ids and statistics, none added twice.
  mountAll();  // the file saved meanwhile is hidden under the disk
  const Outcome back = start(kNobody);
  ASSERT_TRUE(back.finished) << qPrintable(back.output);
  EXPECT_EQ(back.exitCode, 0) << qPrintable(back.output) << qPrintable(back.boxes);
  QMap<QString, int> expected = before;
  for (int i = 1; i <= 3; ++i) expected.remove(albumTrack(i));
  QMap<QString, int> after = ids();
  after.remove(disk() + QStringLiteral("new.mp3"));
  EXPECT_EQ(after, expected);
  EXPECT_EQ(statsKept(), kTracks - 3);
}

}  // namespace

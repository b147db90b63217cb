// The built vexo2 started by a normal user on a data folder whose disk takes no writes: a small
// tmpfs of its own (in a mount namespace of the test's own) filled to the last byte, or mounted
// read-only, or an ext4 disk mounted with errors=remount-ro that the kernel stopped writing after
// an error (as after an I/O error: the mount may still read "rw"), or an xfs or ext4 disk shut
// down after an I/O error, which answers every read with one (its mount too still reads "rw").
// The first start (no library yet, so the start makes it from the template) and a start
// with a library there tell the same reason in the same box: the number the library's failure
// maps to and what to do about that disk, never another program's lock or a bare "Path/File
// access error".

#include "tests/e2e/ProgramAsUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testing_support::kNobody;
using Outcome = testing_support::UserOutcome;

class StartDiskProcess : public testing_support::ProgramAsUser {
protected:
  enum class Disk { Full, ReadOnly, StoppedAfterError, XfsShutDown, Ext4ShutDown };

  // vexo2 started as the normal user (or uid) on the data folder copied onto a disk of its own,
  // full, mounted read-only, stopped by the kernel after an error or shut down, as asked.
  Outcome startOnDisk(Disk disk, int uid = kNobody) {
    const QString prepared = base + QStringLiteral("prepared");
    QDir(prepared).removeRecursively();
    EXPECT_TRUE(QDir().rename(data, prepared));
    EXPECT_TRUE(QDir().mkpath(data));
    const QString image = base + QStringLiteral("disk.img");
    QFile::remove(image);
    const QString script = QStringLiteral(R"sh(
data=$1; prepared=$2; mode=$3; image=$4; owner=$5; shift 5
if [ "$mode" = errored ] || [ "$mode" = ext4down ]; then
  truncate -s 32M "$image" && mkfs.ext4 -q -F "$image" || exit 94
  mount -o loop,errors=remount-ro "$image" "$data" || exit 90
elif [ "$mode" = xfsdown ]; then
  command -v mkfs.xfs >/dev/null && command -v xfs_io >/dev/null || exit 97
  truncate -s 320M "$image" && mkfs.xfs -q -f "$image" || exit 94
  mount -o loop "$image" "$data" || exit 90
else
  mount -t tmpfs -o size=4m,mode=0755 tmpfs "$data" || exit 90
fi
cp -a "$prepared"/. "$data"/ || exit 91
chown -R "$owner:$owner" "$data"
if [ "$mode" = full ]; then
  dd if=/dev/zero of="$data/filler" bs=4096 2>/dev/null
  [ "$(df --output=avail "$data" | tail -1)" -eq 0 ] || exit 92
elif [ "$mode" = ro ]; then
  mount -o remount,ro "$data" || exit 93
elif [ "$mode" = xfsdown ] || [ "$mode" = ext4down ]; then
  # The disk stops answering, as after an I/O error: every read and write gives EIO, while the
  # mount table still says "rw".
  xfs_io -x -c shutdown "$data" || exit 95
  if cat "$data/vexo.ini" >/dev/null 2>&1; then exit 96; fi
else
  device=$(basename "$(findmnt -no SOURCE "$data")")
  echo "the test stops this disk" > "/sys/fs/ext4/$device/trigger_fs_error" || exit 95
  if touch "$data/.written" 2>/dev/null; then exit 96; fi
fi
"$@"
)sh");
    const char* mode = disk == Disk::Full            ? "full"
                       : disk == Disk::ReadOnly      ? "ro"
                       : disk == Disk::XfsShutDown   ? "xfsdown"
                       : disk == Disk::Ext4ShutDown  ? "ext4down"
                                                     : "errored";
    const Outcome run = start(uid, {},
                              {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("sh"),
                               QStringLiteral("-c"), script, QStringLiteral("sh"), data, prepared,
                               QLatin1String(mode), image, QString::number(uid)});
    EXPECT_TRUE(QDir(data).removeRecursively());
    EXPECT_TRUE(QDir().rename(prepared, data));
    QFile::remove(image);
    return run;
  }

  // The number of the start's critical error in its box; 0 without one.
  static int errorNumber(const QString& boxes) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Critical Error\\s+(\\d+) \\(")).match(boxes);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }

  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
      GTEST_SKIP() << "cannot make a mount namespace here (unshare -m)";
    giveTo(kNobody, data);
  }
};

TEST_F(StartDiskProcess, TheFirstStartAndALaterOneTellTheSameReasonOnAFullReadOnlyOrFailingDataDisk) {
  struct World {
    Disk disk;
    const char* name;
    int number;                // what the library's failure maps to; 0: any
    const char* reason;        // what the box says of the disk
  } worlds[] = {{Disk::Full, "full disk", 3026, "is full. Free some space on it"},
                {Disk::ReadOnly, "disk mounted read-only", 3027, "is read-only: it is mounted read-only"},
                {Disk::StoppedAfterError, "disk the kernel turned read-only after an error", 3027,
                 "is read-only: it is mounted read-only"},
                // A disk that answers every read with an I/O error fails whatever step meets it
                // first; the box names the disk as failing, whatever the number.
                {Disk::XfsShutDown, "xfs disk shut down after an I/O error", 0,
                 "fails: reading it gives input/output errors"},
                {Disk::Ext4ShutDown, "ext4 disk shut down after an I/O error", 0,
                 "fails: reading it gives input/output errors"}};
  constexpr int kWorlds = sizeof worlds / sizeof worlds[0];
  // No library yet: the start makes it from the template. Then a library there.
  Outcome first[kWorlds], later[kWorlds];
  for (int w = 0; w < kWorlds; ++w) first[w] = startOnDisk(worlds[w].disk);
  buildLibrary(kNobody);
  if (HasFatalFailure()) return;
  // Closed as every program leaves it: nothing of it waits in a log beside it.
  onLibrary(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  for (int w = 0; w < kWorlds; ++w) later[w] = startOnDisk(worlds[w].disk);
  for (int w = 0; w < kWorlds; ++w) {
    const World& world = worlds[w];
    for (const Outcome* run : {&first[w], &later[w]}) {
      const bool firstStart = run == &first[w];
      SCOPED_TRACE(std::string(world.name) + (firstStart ? ", first start" : ", library there"));
      ASSERT_TRUE(run->finished) << qPrintable(run->output);
      if (run->exitCode == 97) {
        std::printf("skipped: %s (no mkfs.xfs or xfs_io; scripts/install-deps installs xfsprogs)\n", world.name);
        continue;
      }
      ASSERT_LT(run->exitCode, 90) << "the disk could not be made: " << run->exitCode << qPrintable(run->output);
      EXPECT_NE(run->exitCode, 0) << "vexo2 showed a window without a library\n" << qPrintable(run->output);
      if (world.number != 0) EXPECT_EQ(errorNumber(run->boxes), world.number) << qPrintable(run->boxes);
      else EXPECT_NE(errorNumber(run->boxes), 0) << qPrintable(run->boxes);
      EXPECT_TRUE(run->boxes.contains(QLatin1String(world.reason))) << qPrintable(run->boxes);
      for (const char* wrong : {"another program", "Path/File access error", "chmod", "move it aside"})
        EXPECT_FALSE(run->boxes.contains(QLatin1String(wrong))) << wrong << "\n" << qPrintable(run->boxes);
      // A library is called undamaged only where there is one.
      EXPECT_EQ(run->boxes.contains(QLatin1String("The library is not damaged")), world.disk == Disk::Full && !firstStart)
          << qPrintable(run->boxes);
    }
  }
}

// Root, whom no permission stops, is told the same of a disk that fails: at the first start and
// with a library there.
TEST_F(StartDiskProcess, AsRootADataDiskThatFailsIsToldAsFailing) {
  const Disk disks[] = {Disk::XfsShutDown, Disk::Ext4ShutDown};
  Outcome first[2], later[2];
  for (int d = 0; d < 2; ++d) first[d] = startOnDisk(disks[d], 0);
  buildLibrary(kNobody);
  if (HasFatalFailure()) return;
  onLibrary(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  for (int d = 0; d < 2; ++d) later[d] = startOnDisk(disks[d], 0);
  for (int d = 0; d < 2; ++d) {
    for (const Outcome* run : {&first[d], &later[d]}) {
      SCOPED_TRACE(std::string(d == 0 ? "xfs" : "ext4") + (run == &first[d] ? ", first start" : ", library there"));
      ASSERT_TRUE(run->finished) << qPrintable(run->output);
      if (run->exitCode == 97) GTEST_SKIP() << "no mkfs.xfs or xfs_io (scripts/install-deps installs xfsprogs)";
      ASSERT_LT(run->exitCode, 90) << "the disk could not be made: " << run->exitCode << qPrintable(run->output);
      EXPECT_NE(errorNumber(run->boxes), 0) << qPrintable(run->boxes);
      EXPECT_TRUE(run->boxes.contains(QLatin1String("fails: reading it gives input/output errors"))) << qPrintable(run->boxes);
      for (const char* wrong : {"another program", "Path/File access error", "chmod", "move it aside"})
        EXPECT_FALSE(run->boxes.contains(QLatin1String(wrong))) << wrong << "\n" << qPrintable(run->boxes);
    }
  }
}

}  // namespace

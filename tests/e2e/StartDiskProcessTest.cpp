// The built vexo2 started by a normal user on a data folder whose disk takes no writes: a small
// tmpfs of its own (in a mount namespace of the test's own) filled to the last byte, or mounted
// read-only. The first start (no library yet, so the start makes it from the template) and a start
// with a library there tell the same reason in the same box: the number the library's failure
// maps to and what to do about that disk, never another program's lock or a bare "Path/File
// access error".

#include "tests/e2e/ProgramAsUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testing_support::kNobody;
using Outcome = testing_support::UserOutcome;

class StartDiskProcess : public testing_support::ProgramAsUser {
protected:
  // vexo2 started as the normal user on the data folder copied onto a disk of its own, full or
  // read-only as asked.
  Outcome startOnDisk(bool full) {
    const QString prepared = base + QStringLiteral("prepared");
    QDir(prepared).removeRecursively();
    EXPECT_TRUE(QDir().rename(data, prepared));
    EXPECT_TRUE(QDir().mkpath(data));
    const QString script = QStringLiteral(R"sh(
data=$1; prepared=$2; mode=$3; shift 3
mount -t tmpfs -o size=4m,mode=0755 tmpfs "$data" || exit 90
cp -a "$prepared"/. "$data"/ || exit 91
chown -R %1:%1 "$data"
if [ "$mode" = full ]; then
  dd if=/dev/zero of="$data/filler" bs=4096 2>/dev/null
  [ "$(df --output=avail "$data" | tail -1)" -eq 0 ] || exit 92
else
  mount -o remount,ro "$data" || exit 93
fi
"$@"
)sh").arg(kNobody);
    const Outcome run = start(kNobody, {},
                              {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("sh"),
                               QStringLiteral("-c"), script, QStringLiteral("sh"), data, prepared,
                               full ? QStringLiteral("full") : QStringLiteral("ro")});
    EXPECT_TRUE(QDir(data).removeRecursively());
    EXPECT_TRUE(QDir().rename(prepared, data));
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

TEST_F(StartDiskProcess, TheFirstStartAndALaterOneTellTheSameReasonOnAFullOrReadOnlyDataDisk) {
  struct World {
    bool full;
    int number;                // what the library's failure maps to
    const char* reason;        // what the box says of the disk
  } worlds[] = {{true, 3026, "is full. Free some space on it"},
                {false, 3027, "is read-only: it is mounted read-only"}};
  // No library yet: the start makes it from the template. Then a library there.
  const Outcome firstFull = startOnDisk(true);
  const Outcome firstReadOnly = startOnDisk(false);
  buildLibrary(kNobody);
  if (HasFatalFailure()) return;
  // Closed as every program leaves it: nothing of it waits in a log beside it.
  onLibrary(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const Outcome laterFull = startOnDisk(true);
  const Outcome laterReadOnly = startOnDisk(false);
  const Outcome* runs[][2] = {{&firstFull, &laterFull}, {&firstReadOnly, &laterReadOnly}};
  for (int w = 0; w < 2; ++w) {
    const World& world = worlds[w];
    for (const Outcome* run : runs[w]) {
      SCOPED_TRACE((world.full ? "full disk, " : "read-only disk, ") +
                   std::string(run == runs[w][0] ? "first start" : "library there"));
      ASSERT_TRUE(run->finished) << qPrintable(run->output);
      ASSERT_LT(run->exitCode, 90) << "the disk could not be made: " << run->exitCode << qPrintable(run->output);
      EXPECT_NE(run->exitCode, 0) << "vexo2 showed a window without a library\n" << qPrintable(run->output);
      EXPECT_EQ(errorNumber(run->boxes), world.number) << qPrintable(run->boxes);
      EXPECT_TRUE(run->boxes.contains(QLatin1String(world.reason))) << qPrintable(run->boxes);
      for (const char* wrong : {"another program", "Path/File access error", "chmod", "move it aside"})
        EXPECT_FALSE(run->boxes.contains(QLatin1String(wrong))) << wrong << "\n" << qPrintable(run->boxes);
    }
  }
}

}  // namespace

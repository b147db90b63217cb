// The built vexo2 on a desktop of its own (Xvfb and openbox) while another program of the suite,
// stopped (SIGSTOP), holds the settings lock: an option ticked in the options window with a real
// click is not kept, and the window goes on answering the window manager's pings all the while.
// Once the other program ends, the same click is kept.
//
// With VEXO_SCREENSHOTS naming a folder, the screen is saved there after each click.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/e2e/WaitFor.h"
#include "tests/support/StoppedLockHolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int kTimeoutMs = 60000;
// The longest a ping may wait while the window thread sleeps: a write that waits for the lock
// sleeps; one that waited for the stopped program's turn to end would sleep a minute.
constexpr qint64 kAsleepMs = 1000;
// How long the window is pinged after the click.
constexpr int kPingingMs = 3000;
// The "Show Errors" box in the options window, from its top left corner.
constexpr int kShowErrorsX = 473;
constexpr int kShowErrorsY = 234;

using testing_support::iniValue;
using testing_support::waitFor;

// Time a process's threads spent on a processor and waiting for one, in milliseconds: of its
// window thread (the one whose id is the process's), and the waits of all of them.
struct ThreadTimes {
  qint64 windowRunMs = 0;
  qint64 waitsMs = 0;
  bool valid = false;
};

ThreadTimes threadTimes(qint64 pid) {
  ThreadTimes t;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks + u'/' + task + QStringLiteral("/schedstat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
    if (fields.size() < 2) continue;
    if (task.toLongLong() == pid) {
      t.windowRunMs = fields.at(0).toLongLong() / 1000000;
      t.valid = true;
    }
    t.waitsMs += fields.at(1).toLongLong() / 1000000;
  }
  return t;
}

// Pings the window one ping after another for ms and returns the longest time the window thread
// slept while a ping waited for its answer: the wall clock less its time on a processor and the
// time any thread of the program waited for one (on a busy machine the answer may wait for the
// thread that reads the display's events, which is no freeze). -1 when a ping got no answer.
qint64 longestSleepUnderPings(testing_support::ManagedWindows& x, xcb_window_t window, qint64 pid, int ms) {
  static uint32_t serial = 0;
  qint64 longest = 0;
  QElapsedTimer pinging;
  pinging.start();
  while (pinging.elapsed() < ms) {
    const ThreadTimes before = threadTimes(pid);
    QElapsedTimer waited;
    waited.start();
    x.ping(window, ++serial);
    qint64 asleep = 0;
    bool answered = false;
    while (waited.elapsed() < kTimeoutMs * 2) {
      // Read before each look for the answer: the sleep measured is one the answer was missing for.
      const qint64 wall = waited.elapsed();
      const ThreadTimes now = threadTimes(pid);
      if ((answered = x.pingAnswered(serial))) break;
      if (before.valid && now.valid)
        asleep = std::max(asleep, wall - (now.windowRunMs - before.windowRunMs) - (now.waitsMs - before.waitsMs));
      QThread::msleep(2);
    }
    if (!answered) return -1;
    longest = std::max(longest, asleep);
    QThread::msleep(20);
  }
  return longest;
}

}  // namespace

TEST(SettingsLockProcess, AnOptionTickedWhileAStoppedProgramHoldsTheLockIsNotKeptAndTheWindowAnswers) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  testing_support::ManagedWindows x(desktop.display());
  ASSERT_TRUE(x.connected());
  testing_support::BigLibrary big;
  const QString failed = big.prepare(desktop, 0, QStringLiteral("[options]\nshowerrors=0\n"), kTimeoutMs);
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

  // The options window opens as soon as the main window is shown, and stays open.
  QProcessEnvironment env = big.environment(desktop);
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuProgramOptions"));
  env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), big.temp.filePath(QStringLiteral("boxes.txt")));
  QProcess vexo2;
  testing_support::dieWithParent(vexo2);
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
  ASSERT_TRUE(vexo2.waitForStarted(10000));
  struct End {
    QProcess& program;
    ~End() {
      program.kill();
      program.waitForFinished(5000);
    }
  } end{vexo2};
  const qint64 pid = vexo2.processId();
  const xcb_window_t window = waitFor<xcb_window_t>([&] { return x.windowOf(pid); }, kTimeoutMs);
  ASSERT_NE(window, 0u) << "no window\n" << vexo2.readAll().toStdString();
  const xcb_window_t options = waitFor<xcb_window_t>([&] { return x.dialogOf(pid); }, kTimeoutMs);
  ASSERT_NE(options, 0u) << "no options window\n" << vexo2.readAll().toStdString();
  x.settledFrameOf(options);
  const auto clickShowErrors = [&] {
    x.activate(options);
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(options),
                     QString::number(kShowErrorsX), QString::number(kShowErrorsY), QStringLiteral("click"),
                     QStringLiteral("1")});
  };
  const auto shownErrors = [&] { return iniValue(big.ini, QStringLiteral("options"), QStringLiteral("showerrors")); };
  ASSERT_EQ(shownErrors().toStdString(), "0");

  {
    testing_support::StoppedLockHolder holder(big.ini);
    ASSERT_TRUE(holder.stopped());
    clickShowErrors();
    const qint64 asleep = longestSleepUnderPings(x, window, pid, kPingingMs);
    desktop.saveScreen(QStringLiteral("settings-lock-held"));
    ASSERT_GE(asleep, 0) << "a ping got no answer";
    EXPECT_LE(asleep, kAsleepMs) << "the window slept " << asleep << " ms with a ping waiting";
    EXPECT_EQ(shownErrors().toStdString(), "0") << "the setting was written while the lock was held";
  }

  // The other program has ended: the same click is kept (it reached the box).
  clickShowErrors();
  EXPECT_TRUE(waitFor<bool>([&] { return shownErrors() == QLatin1String("1"); }, 20000))
      << "the click did not reach the box, or the setting was not kept";
  desktop.saveScreen(QStringLiteral("settings-lock-free"));
}

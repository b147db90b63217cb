// The settings lock as the built vexo2 meets it from other programs. A lock whose holder is gone
// (killed as the first process of a PID namespace, or of another machine sharing the data
// folder) holds no start and no write. While another program of the suite hangs holding the lock
// (stopped, spinning, or blocked in the kernel as on a dead disk), a start goes on at once and
// says that its settings were not saved, and an option ticked in the options window with a real
// click on a desktop of its own (Xvfb and openbox) goes back, the window says why, and it goes on
// answering the window manager's pings all the while. Once the other program ends, the same
// click is kept.
//
// With VEXO_SCREENSHOTS naming a folder, the screen is saved there after each click.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/e2e/ScreenReader.h"
#include "tests/e2e/WaitFor.h"
#include "tests/support/HungLockHolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>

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


namespace {

using testing_support::fileText;
using testing_support::kNobody;

// How long the lock held a start for each lock whose holder was gone, before the lock fell with
// its holder.
constexpr qint64 kOldHoldMs = 60000;

// Leaves the settings lock as a program of the suite run by uid leaves it when it is the first
// process of a PID namespace of its own (a container, a sandbox) and is killed (kill -9) while it
// holds it: the lock file names it by its number there, 1, which a later program there gets
// again. Empty when done, else why it could not be.
QString leaveLockOfAKilledFirstProcess(const QString& lockFile, int uid) {
  QProcess holder;
  testing_support::dieWithParent(holder);
  const QString script = QStringLiteral(
      "exec 9<>\"$0\" && flock -x 9 && printf 'vexo-settings-lock %s %s %s\\n' $$ "
      "\"$(cat /proc/sys/kernel/random/boot_id)\" \"$(stat -L -c %d:%i /proc/self/ns/pid)\" >&9 && echo held && sleep 600");
  holder.start(QStringLiteral("unshare"),
               {QStringLiteral("-pf"), QStringLiteral("--kill-child"), QStringLiteral("--"), QStringLiteral("setpriv"),
                QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid), QStringLiteral("--clear-groups"),
                QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, lockFile});
  if (!holder.waitForStarted(10000)) return QStringLiteral("unshare did not start");
  QByteArray said;
  QElapsedTimer waited;
  waited.start();
  while (!said.contains("held") && holder.state() == QProcess::Running && waited.elapsed() < 30000) {
    holder.waitForReadyRead(500);
    said += holder.readAllStandardOutput();
  }
  if (!said.contains("held")) {
    holder.kill();
    holder.waitForFinished(5000);
    return QStringLiteral("no PID namespace can be made here: ") + QString::fromLocal8Bit(holder.readAllStandardError());
  }
  // The first process of the namespace: the child of unshare.
  QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(holder.processId()));
  const qint64 first = children.open(QIODevice::ReadOnly) ? children.readAll().trimmed().split(' ').value(0).toLongLong() : 0;
  if (first <= 0) return QStringLiteral("the holder's process was not found");
  // It holds the lock while it lives.
  const int probe = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
  const bool held = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
  if (probe >= 0) ::close(probe);
  if (!held) return QStringLiteral("the holder did not hold the lock");
  ::kill(pid_t(first), SIGKILL);
  if (!holder.waitForFinished(10000)) return QStringLiteral("the holder did not end");
  return QString();
}

class SettingsLockAtStart : public testing_support::ProgramAsUser {};

}  // namespace

// A lock whose holder is gone holds no start and no write: vexo2, started by a normal user, reaches
// its window at once, not after a minute, and what the start settles is in vexo.ini.
TEST_F(SettingsLockAtStart, ALockWhoseHolderIsGoneHoldsNoStartAndNoWrite) {
  const QString settings = data + QStringLiteral("/vexo.ini");
  const QString lock = settings + QStringLiteral(".lock");
  const QString given = fileText(settings);
  for (const bool killedInNamespace : {true, false}) {
    SCOPED_TRACE(killedInNamespace ? "killed as the first process of a PID namespace" : "left by a program of another machine");
    // The settings as the user gave them, without what a start settles and writes.
    {
      QFile f(settings);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(given.toUtf8());
    }
    giveTo(kNobody, data);
    if (killedInNamespace) {
      const QString failed = leaveLockOfAKilledFirstProcess(lock, kNobody);
      if (!failed.isEmpty()) GTEST_SKIP() << failed.toStdString();
    } else {
      // The machine sharing the data folder names its own run and namespace.
      QFile f(lock);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("vexo-settings-lock 4242 6f1b0c3e-2d4a-4c8e-9b7a-5e0d1f2a3b4c 4:4026531836\n");
      f.close();
      giveTo(kNobody, lock);
    }
    ASSERT_TRUE(QFileInfo::exists(lock));
    ASSERT_TRUE(iniValue(settings, QStringLiteral("options"), QStringLiteral("database")).isEmpty());

    // A start held as long as the old lock held one is past the guard of a start: on a busy
    // machine, where a start itself may take long, the wall clock tells no more than that.
    static_assert(kTimeoutMs <= kOldHoldMs);
    const testing_support::UserOutcome run = start(kNobody);
    ASSERT_TRUE(run.finished) << "the start was held for a minute\n" << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(QStringLiteral("files listed"))) << qPrintable(run.output);
    EXPECT_EQ(iniValue(settings, QStringLiteral("options"), QStringLiteral("database")).toStdString(), "db/vexodb.mdb")
        << "what the start settled was not written\n" << qPrintable(fileText(settings));
    EXPECT_FALSE(QFileInfo::exists(lock)) << "no write took the lock";
    EXPECT_FALSE(fileText(data + QStringLiteral("/logs/errorlog.txt")).contains(QStringLiteral("locked")))
        << qPrintable(fileText(data + QStringLiteral("/logs/errorlog.txt")));
  }
}

// A start of vexo2, by a normal user, while another program of the suite hangs holding the lock
// for longer than a start takes: the start goes on without waiting for the holder's turn to end
// (it has ended, with its window loaded, while the holder still holds the lock), writes nothing
// while the lock is held, and its status bar says that its settings were not saved and why. The
// next start, the holder gone, writes them.
TEST_F(SettingsLockAtStart, AStartWhileAHungProgramHoldsTheLockGoesOnAndSaysItsSettingsWereNotSaved) {
  using How = testing_support::HungLockHolder::How;
  const QString settings = data + QStringLiteral("/vexo.ini");
  const QString given = fileText(settings);
  for (const How how : {How::Stopped, How::Spinning, How::Blocked}) {
    SCOPED_TRACE(testing_support::HungLockHolder::nameOf(how));
    {
      QFile f(settings);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(given.toUtf8());
    }
    giveTo(kNobody, data);
    // Holds the lock for far longer than a start takes, then goes on (a start that waited for
    // it would write its settings then).
    testing_support::HungLockHolder holder(settings, how, 45000);
    ASSERT_TRUE(holder.holds());
    // "none" is no command: the start's status text is printed as it stands.
    const testing_support::UserOutcome run = start(kNobody, QString(), {}, QStringLiteral("none"));
    EXPECT_TRUE(holder.stillThere()) << "the start waited for the holder's turn to end";
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(QStringLiteral("files listed"))) << qPrintable(run.output);
    EXPECT_TRUE(iniValue(settings, QStringLiteral("options"), QStringLiteral("database")).isEmpty())
        << "the settings were written while the lock was held";
    const QString told = run.output.section(QStringLiteral("none status: "), 1).section(u'\n', 0, 0);
    EXPECT_TRUE(told.contains(QStringLiteral("The settings of this start were not saved")) && told.contains(QStringLiteral("locked")))
        << "the status bar said: " << qPrintable(told) << '\n' << qPrintable(run.output);
  }
  const testing_support::UserOutcome run = start(kNobody);
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(iniValue(settings, QStringLiteral("options"), QStringLiteral("database")).toStdString(), "db/vexodb.mdb")
      << "what the start settled was not written once the lock was free\n" << qPrintable(fileText(settings));
}

namespace {

// A program of the suite on the desktop, its windows read by the screen reader, over the data
// folder data; its boxes written to boxes. Killed at the end of the test.
class ReadProgram : public QProcess {
public:
  ReadProgram(const testing_support::ScreenReader& reader, const QString& program, const QString& data,
              const QString& boxes, const QList<QPair<QString, QString>>& more = {}) {
    QProcessEnvironment env = reader.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes);
    for (const auto& [name, value] : more) env.insert(name, value);
    testing_support::dieWithParent(*this);
    setProcessEnvironment(env);
    setProcessChannelMode(QProcess::MergedChannels);
    start(program, {});
  }
  ~ReadProgram() override {
    kill();
    waitForFinished(5000);
  }
};

// A desktop of the test's own with a screen reader on it.
class SettingsLockProcess : public ::testing::Test {
protected:
  void SetUp() override {
    if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
    reader.emplace(desktop);
    if (!reader->whyNot().isEmpty()) GTEST_SKIP() << reader->whyNot().toStdString();
    x.emplace(desktop.display());
    ASSERT_TRUE(x->connected());
  }

  // The window of the program pid answers pings all through the next kPingingMs, its thread
  // never asleep for more than a moment with a ping waiting.
  void expectAnswers(xcb_window_t window, qint64 pid) {
    const qint64 asleep = longestSleepUnderPings(*x, window, pid, kPingingMs);
    ASSERT_GE(asleep, 0) << "a ping got no answer";
    EXPECT_LE(asleep, kAsleepMs) << "the window slept " << asleep << " ms with a ping waiting";
  }

  testing_support::Desktop desktop;
  std::optional<testing_support::ScreenReader> reader;
  std::optional<testing_support::ManagedWindows> x;
};

}  // namespace

// While another program of the suite hangs holding the lock (stopped; spinning; blocked in the
// kernel, as on a dead disk), a real click on "Show Errors" in the options window: the window
// answers every ping within a moment, the box goes back to what is kept, and the window's status
// line says what was not changed and why (read as a screen reader reads it). Once the other
// program has ended, the same click is kept.
TEST_F(SettingsLockProcess, AnOptionTickedWhileAHungProgramHoldsTheLockGoesBackIsToldAndTheWindowAnswers) {
  testing_support::BigLibrary big;
  const QString failed = big.prepare(desktop, 0, QStringLiteral("[options]\nshowerrors=0\n"), kTimeoutMs);
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

  // The options window opens as soon as the main window is shown, and stays open.
  ReadProgram vexo2(*reader, QStringLiteral(VEXO2_PROGRAM), big.data, big.temp.filePath(QStringLiteral("boxes.txt")),
                    {{QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuProgramOptions")},
                     {QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1")}});
  ASSERT_TRUE(vexo2.waitForStarted(10000));
  const qint64 pid = vexo2.processId();
  const xcb_window_t window = waitFor<xcb_window_t>([&] { return x->windowOf(pid); }, kTimeoutMs);
  ASSERT_NE(window, 0u) << "no window\n" << vexo2.readAll().toStdString();
  const xcb_window_t options = waitFor<xcb_window_t>([&] { return x->dialogOf(pid); }, kTimeoutMs);
  ASSERT_NE(options, 0u) << "no options window\n" << vexo2.readAll().toStdString();
  x->settledFrameOf(options);

  // The box and the status line as a screen reader finds them.
  using Control = testing_support::ScreenReader::Control;
  std::optional<Control> read;
  ASSERT_TRUE(testing_support::waitFor([&] { return (read = reader->window(QStringLiteral("Options"))).has_value(); }, kTimeoutMs))
      << "the options window is not read";
  std::optional<Control> box, status;
  const QList<Control> own = reader->children(*read);
  for (const auto& [c, role, name] : reader->controls(*read)) {
    if (role == QLatin1String("check box") && name == QLatin1String("Show Errors")) box = c;
    // The window's own line, below its pages.
    const bool ofTheWindow = std::any_of(own.begin(), own.end(), [&](const Control& o) { return o.path == c.path; });
    if (role == QLatin1String("label") && ofTheWindow) status = c;
  }
  ASSERT_TRUE(box.has_value()) << "no \"Show Errors\" box is read";
  ASSERT_TRUE(status.has_value()) << "no status line is read";
  ASSERT_EQ(reader->checked(*box), std::optional<bool>(false));

  const auto clickShowErrors = [&] {
    x->activate(options);
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(options),
                     QString::number(kShowErrorsX), QString::number(kShowErrorsY), QStringLiteral("click"),
                     QStringLiteral("1")});
  };
  const auto shownErrors = [&] { return iniValue(big.ini, QStringLiteral("options"), QStringLiteral("showerrors")); };
  ASSERT_EQ(shownErrors().toStdString(), "0");

  using How = testing_support::HungLockHolder::How;
  bool kept = false;  // "Show Errors" as stored
  for (const How how : {How::Stopped, How::Spinning, How::Blocked}) {
    SCOPED_TRACE(testing_support::HungLockHolder::nameOf(how));
    const std::string stored = kept ? "1" : "0";
    {
      testing_support::HungLockHolder holder(big.ini, how);
      ASSERT_TRUE(holder.holds());
      clickShowErrors();
      expectAnswers(window, pid);
      desktop.saveScreen(QStringLiteral("settings-lock-held"));
      if (HasFatalFailure()) return;
      EXPECT_EQ(shownErrors().toStdString(), stored) << "the setting was written while the lock was held";
      // The click reached the box (the status line tells of it), and the box shows what is kept.
      const QString told = reader->name(*status);
      EXPECT_TRUE(told.contains(QStringLiteral("Show Errors")) && told.contains(QStringLiteral("could not be saved")) &&
                  told.contains(QStringLiteral("locked")))
          << "the status line says: " << told.toStdString();
      EXPECT_EQ(reader->checked(*box), std::optional<bool>(kept)) << "the box shows a change that was not kept";
    }

    // The other program has ended: the same click is kept (the status line cleared), and the
    // window still answers.
    clickShowErrors();
    expectAnswers(window, pid);
    kept = !kept;
    EXPECT_TRUE(testing_support::waitFor([&] { return shownErrors() == QLatin1String(kept ? "1" : "0"); }, 20000))
        << "the click did not reach the box, or the setting was not kept";
    EXPECT_EQ(reader->checked(*box), std::optional<bool>(kept));
    EXPECT_FALSE(reader->name(*status).contains(QStringLiteral("could not be saved"))) << reader->name(*status).toStdString();
    desktop.saveScreen(QStringLiteral("settings-lock-free"));
  }
}

// disctally's "Show:" box turned with the mouse wheel while another program of the suite, stopped,
// holds the lock: the window answers every ping within a moment, the box goes back to what it
// showed, and the status bar says what was not chosen and why. Once the other program has
// ended, the same turn is kept.
TEST_F(SettingsLockProcess, AShowChoiceMadeWhileAStoppedProgramHoldsTheLockIsUndoneToldAndTheWindowAnswers) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // disctally opens the library vexo2 made: a new one.
  const QString data = temp.filePath(QStringLiteral("data"));
  const QString settings = data + QStringLiteral("/vexo.ini");
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/db")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), data + QStringLiteral("/db/vexodb.mdb")));

  ReadProgram disctally(*reader, QStringLiteral(DISCTALLY_PROGRAM), data, temp.filePath(QStringLiteral("boxes.txt")));
  ASSERT_TRUE(disctally.waitForStarted(10000));
  const qint64 pid = disctally.processId();
  const xcb_window_t window = waitFor<xcb_window_t>([&] { return x->windowOf(pid); }, kTimeoutMs);
  ASSERT_NE(window, 0u) << "no window\n" << disctally.readAll().toStdString();
  x->settledFrameOf(window);

  // The "Show:" box (the box on the line of its label) and the status bar, as a screen reader
  // finds them.
  using Control = testing_support::ScreenReader::Control;
  std::optional<Control> read;
  ASSERT_TRUE(testing_support::waitFor(
      [&] { return (read = reader->window(QStringLiteral("Vexo CD/Disc Indexer"))).has_value(); }, kTimeoutMs))
      << "the window is not read";
  const QList<testing_support::ScreenReader::Seen> controls = reader->controls(*read);
  std::optional<Control> box, bar;
  QRect labelAt;
  for (const auto& [c, role, name] : controls) {
    if (role == QLatin1String("label") && name == QLatin1String("Show:")) labelAt = reader->extents(c);
    if (role == QLatin1String("status bar")) bar = c;
  }
  ASSERT_FALSE(labelAt.isEmpty()) << "no \"Show:\" is read";
  for (const auto& [c, role, name] : controls) {
    if (role != QLatin1String("combo box")) continue;
    const QRect at = reader->extents(c);
    if (at.left() > labelAt.left() && at.top() < labelAt.bottom() && at.bottom() > labelAt.top()) box = c;
  }
  ASSERT_TRUE(box.has_value()) << "no box beside \"Show:\" is read";
  ASSERT_TRUE(bar.has_value()) << "no status bar is read";
  QList<Control> panels;
  for (const Control& c : reader->children(*bar))
    if (reader->role(c) == QLatin1String("label")) panels << c;
  ASSERT_FALSE(panels.isEmpty()) << "no status bar panel is read";
  const auto statusSays = [&] {
    QString said;
    for (const Control& c : panels) said += reader->name(c) + u'\n';
    return said;
  };
  ASSERT_EQ(reader->name(*box).toStdString(), "All");
  const QString shown = iniValue(settings, QStringLiteral("options"), QStringLiteral("category"));

  // One notch of the wheel over the box chooses the next category, "Misc".
  const auto turnShow = [&] {
    const QPoint at = reader->extents(*box).center();
    x->activate(window);
    desktop.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                     QStringLiteral("5")});
  };
  {
    testing_support::HungLockHolder holder(settings);
    ASSERT_TRUE(holder.holds());
    turnShow();
    expectAnswers(window, pid);
    desktop.saveScreen(QStringLiteral("settings-lock-show-held"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(iniValue(settings, QStringLiteral("options"), QStringLiteral("category")), shown)
        << "the choice was written while the lock was held";
    // The turn reached the box (the status bar tells of it), and the box shows what is kept.
    const QString told = statusSays();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Could not choose the category to show: ")) &&
                told.contains(QStringLiteral("locked")))
        << "the status bar says: " << told.toStdString();
    EXPECT_EQ(reader->name(*box).toStdString(), "All") << "the box shows a choice that was not kept";
  }

  // The other program has ended: the same turn is kept, and the window still answers.
  turnShow();
  expectAnswers(window, pid);
  EXPECT_TRUE(testing_support::waitFor(
      [&] { return iniValue(settings, QStringLiteral("options"), QStringLiteral("category")) == QLatin1String("1"); }, 20000))
      << "the turn did not reach the box, or the choice was not kept";
  EXPECT_EQ(reader->name(*box).toStdString(), "Misc");
  desktop.saveScreen(QStringLiteral("settings-lock-show-free"));
}

// A lyrics file far bigger than any song's (400,000 timed lines, about 18 MB, made at run time)
// loaded by the built programs on a real X server with a window manager: vexo2 playing its track,
// and versepad started with the track as vexo2's Edit Lyrics starts it. All through the load the
// window answers the window manager's pings, and a close request during the load ends the
// program. What is bounded is the program's own processor time: its window thread's while a
// ping waits for an answer (from when the X server handed the ping over), and the whole
// program's from a close request to its end, also one
// asked while the file is still being read. A machine busy with other work stretches the wall
// clock of both without the program being at fault; the wall clock only guards against a
// program that hangs.
// Lines of a megabyte each, played in vexo2, keep it answering the same way while they show.

#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>
#include <memory>

namespace {

// The most work of the window thread a ping may wait through. The longest step of the load (the
// play command itself, or a piece of the file) takes under half of it; reading the whole file
// in the window thread took more (0.7 to 0.8 s).
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator copies a growing buffer where the plain one remaps it: the editor's
// text and block tables doubling in one step of the load cost up to 1 s of it on a machine busy
// with other sanitized programs. The plain build's bound is what guards the pieces.
constexpr qint64 kAnswerMs = 2000;
#else
constexpr qint64 kAnswerMs = 500;
#endif
// The most work of the whole program from a close request to its end: its own close, and the
// block of the file being read. Four tenths of the load's own work when that is more (the
// sanitizers make freeing the entries several times dearer, up to three tenths of the load): a
// program that finished its load before ending, closed at six tenths of it, would do four
// tenths and its close on top.
constexpr qint64 kEndMs = 1000;
constexpr qint64 kEndLoadTenths = 4;
// Starts of the program until one meets its reader still at work when the window shows.
constexpr int kReadingTries = 3;
// A program counts as idle, its load over, once each of its threads has slept most of each of
// two half seconds in a row. A thread at work is never asleep: it works, or waits for a processor
// when the machine is busy, the whole time. An idle thread that wakes to answer pings waits for a
// processor at each wake-up too, but sleeps far longer in between.
constexpr int kQuietChecks = 2;
// Guards against a program that hangs; never a measure.
constexpr int kHangMs = 180000;

// Processor time in milliseconds: of the whole process, or of its window thread alone (the
// thread whose id is the process's); -1 once the process is gone.
qint64 cpuMs(qint64 pid, bool windowThread = false) {
  QFile stat(windowThread ? QStringLiteral("/proc/%1/task/%1/stat").arg(pid) : QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The fields after the command's closing parenthesis: utime is field 14, stime 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() <= 12) return -1;
  return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// The time each thread of the process has worked or waited for a processor, in nanoseconds, by
// the thread's id.
std::map<QString, qint64> demandNs(qint64 pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  std::map<QString, qint64> demand;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    if (fields.size() >= 2) demand[task] = fields.at(0).toLongLong() + fields.at(1).toLongLong();
  }
  return demand;
}

// The processor time, in microseconds, of the process's thread with this name; -1 when there is
// none (not yet started, or ended).
qint64 threadWorkUs(qint64 pid, const QByteArray& name) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
    QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    return stat.readAll().split(' ').at(0).toLongLong() / 1000;
  }
  return -1;
}

// Tells, half a second at a time, how many half seconds in a row every thread of the program
// has slept most of the time. A thread that ended takes its time with it: that half second
// counts as at work.
class IdleWatch {
public:
  explicit IdleWatch(qint64 pid) : pid_(pid), last_(demandNs(pid)) { sinceCheck_.start(); }
  // True when a half second has passed and been judged (idle() is then up to date).
  bool check() {
    const qint64 spanNs = sinceCheck_.nsecsElapsed();
    if (spanNs < 500000000) return false;
    const std::map<QString, qint64> demand = demandNs(pid_);
    bool atWork = demand.empty();
    for (const auto& [task, ns] : last_)
      if (!demand.count(task)) atWork = true;
    for (const auto& [task, ns] : demand) {
      const auto before = last_.find(task);
      if (2 * (ns - (before == last_.end() ? 0 : before->second)) > spanNs) atWork = true;
    }
    quiet_ = atWork ? 0 : quiet_ + 1;
    last_ = demand;
    sinceCheck_.restart();
    return true;
  }
  bool idle() const { return quiet_ >= kQuietChecks; }
  bool justBusy() const { return quiet_ == 0; }

private:
  qint64 pid_;
  std::map<QString, qint64> last_;
  int quiet_ = 0;
  QElapsedTimer sinceCheck_;
};

class BigLyricsProcess : public ::testing::Test {
protected:
  void SetUp() override {
    if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("data")));
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song");
    tags.artist = QStringLiteral("Band");
    track = base + QStringLiteral("music/band - song.mp3");
    ASSERT_TRUE(testing_support::writeMp3(track, tags));
    QByteArray lyrics;
    lyrics.reserve(19 << 20);
    for (int i = 0; i < 400000; ++i) {
      const int second = i % 6000;
      lyrics += QStringLiteral("[%1:%2]Line %3 of a song that never ends\r\n")
                    .arg(second / 60, 2, 10, QChar(u'0'))
                    .arg(second % 60, 2, 10, QChar(u'0'))
                    .arg(i)
                    .toLatin1();
    }
    QFile lrc(base + QStringLiteral("music/band - song.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    ASSERT_EQ(lrc.write(lyrics), lyrics.size());
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), base + QStringLiteral("data"));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes());
    return env;
  }
  QString boxes() const { return base + QStringLiteral("boxes.txt"); }

  // vexo2's environment for Play Selected on the one track of the music folder (under base), the
  // window left open; a first start has built the library.
  QProcessEnvironment playing(const QString& music) {
    QProcessEnvironment env = environment();
    QFile ini(base + QStringLiteral("data/vexo.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1%2\n[lastview]\ntreeviewnode=All\n").arg(base, music).toUtf8());
    ini.close();
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    const auto built = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), {}, first, 60000);
    EXPECT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
    EXPECT_EQ(testing_support::libraryCount(base + QStringLiteral("data/db/vexodb.mdb")), 1);
    QFile::remove(boxes());
    env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("cmdPlaySelected"));
    env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
    return env;
  }

  struct Started {
    std::unique_ptr<QProcess> program = std::make_unique<QProcess>();
    xcb_window_t window = 0;
    qint64 pid = 0;
    qint64 shownMs = 0;  // the program's processor time when its window was there
  };

  // Starts the program (pid 0 when it did not start).
  static Started launch(const QString& path, const QStringList& arguments, const QProcessEnvironment& env) {
    Started s;
    testing_support::dieWithParent(*s.program);
    s.program->setProcessEnvironment(env);
    s.program->setProcessChannelMode(QProcess::MergedChannels);
    s.program->start(path, arguments);
    if (s.program->waitForStarted(10000)) s.pid = s.program->processId();
    return s;
  }

  // Starts the program and waits for its window (window 0 when none came).
  Started start(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
                testing_support::ManagedWindows& x) {
    Started s = launch(path, arguments, env);
    if (!s.pid) return s;
    QElapsedTimer waited;
    waited.start();
    while (!s.window && waited.elapsed() < kHangMs && s.program->state() == QProcess::Running) {
      s.window = x.windowOf(s.pid);
      if (!s.window) QThread::msleep(10);
    }
    s.shownMs = cpuMs(s.pid);
    return s;
  }

  // Waits for the program's end; the processor time it used from fromMs (of its own) on, or -1
  // when it did not end.
  static qint64 workUntilEnd(Started& s, qint64 fromMs) {
    qint64 last = fromMs;
    QElapsedTimer waited;
    waited.start();
    while (!s.program->waitForFinished(5)) {
      last = std::max(last, cpuMs(s.pid));
      if (waited.elapsed() > kHangMs) {
        s.program->kill();
        s.program->waitForFinished(5000);
        return -1;
      }
    }
    return last - fromMs;
  }

  struct Ping {
    bool answered = false;
    qint64 heldMs = -1;  // the window thread's work while the ping waited; -1: not read
    qint64 wallMs = 0;   // the wait on the wall clock
  };

  // Pings the window and waits for the answer, or until the window thread has worked giveUpMs
  // without one.
  Ping pingOnce(Started& s, testing_support::ManagedWindows& x, qint64 giveUpMs = kHangMs) {
    Ping p;
    QElapsedTimer waited;
    waited.start();
    x.ping(s.window, ++serial);
    // The window thread's work counts from when the ping reached the program: once the X server
    // has handled it. A loaded X server may hold it back for seconds, while the window thread
    // does the play's ordinary work, which no ping waited for.
    x.sync();
    const qint64 before = cpuMs(s.pid, true);
    // The window thread's work is read before each look for the answer: what it had done when
    // the answer was still missing. This test's own wait for a processor on a busy machine,
    // between a look and the next, does not count.
    qint64 held = 0;
    while (waited.elapsed() < kHangMs && s.program->state() == QProcess::Running) {
      const qint64 now = cpuMs(s.pid, true);
      if ((p.answered = x.pingAnswered(serial))) break;
      held = now - before;
      if (held > giveUpMs) break;
      QThread::msleep(1);
    }
    p.heldMs = before < 0 ? -1 : held;
    p.wallMs = waited.elapsed();
    return p;
  }

  struct Watch {
    int pings = 0;
    qint64 heldMs = -1;      // the most work of the window thread one ping waited through
    qint64 heldWallMs = 0;   // that ping's wait on the wall clock
    qint64 loadMs = 0;       // the program's work from its window's showing until it was idle
    qint64 readUs = 0;       // the most work seen of the thread that reads the file
    bool idle = false;
  };

  // From the window's showing until the program is idle, pings the window one after another and
  // times each answer; then closes the window and sees the program end.
  Watch watch(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
              testing_support::ManagedWindows& x, const QByteArray& reader) {
    Watch w;
    Started s = start(path, arguments, env, x);
    if (!s.window) return w;
    QElapsedTimer watched;
    watched.start();
    IdleWatch idle(s.pid);
    qint64 quietFromMs = s.shownMs;
    while (watched.elapsed() < kHangMs) {
      const Ping ping = pingOnce(s, x);
      if (!ping.answered || ping.heldMs < 0) break;
      ++w.pings;
      if (!reader.isEmpty()) w.readUs = std::max(w.readUs, threadWorkUs(s.pid, reader));
      if (ping.heldMs > w.heldMs) {
        w.heldMs = ping.heldMs;
        w.heldWallMs = ping.wallMs;
      }
      if (idle.check()) {
        if (idle.justBusy()) quietFromMs = cpuMs(s.pid);
        if (idle.idle()) {
          w.idle = true;
          w.loadMs = quietFromMs - s.shownMs;
          break;
        }
      }
      QThread::msleep(10);
    }
    x.requestClose(s.window);
    workUntilEnd(s, 0);
    return w;
  }

  struct Playing {
    int pings = 0;
    qint64 heldMs = -1;     // the most work of the window thread one ping waited through
    qint64 heldWallMs = 0;  // that ping's wait on the wall clock
    bool ended = false;
  };

  // Pings the window one after another for the first seconds of the play (the lyrics lines come
  // due one a second), stopping at the first ping that waits through more than kAnswerMs of the
  // window thread's work; then closes the window.
  Playing pingWhilePlaying(const QString& path, const QProcessEnvironment& env, testing_support::ManagedWindows& x) {
    constexpr int kPlayMs = 10000;
    Playing p;
    Started s = start(path, {}, env, x);
    if (!s.window) return p;
    QElapsedTimer played;
    played.start();
    while (played.elapsed() < kPlayMs && p.heldMs <= kAnswerMs) {
      // A window that held a ping this long has failed already: its answer is not waited for.
      const Ping ping = pingOnce(s, x, 4 * kAnswerMs);
      if (ping.heldMs < 0) break;
      if (ping.heldMs > p.heldMs) {
        p.heldMs = ping.heldMs;
        p.heldWallMs = ping.wallMs;
      }
      if (!ping.answered) break;
      ++p.pings;
      QThread::msleep(10);
    }
    x.requestClose(s.window);
    p.ended = workUntilEnd(s, 0) >= 0;
    return p;
  }

  struct Close {
    bool loading = false;  // the close came while the program still had load work ahead
    qint64 endMs = -1;     // the program's work from the close request to its end; -1: no end
  };

  // Starts the program, lets it do workMs of work after its window showed, and asks the window
  // to close.
  Close closeAfter(qint64 workMs, qint64 loadMs, const QString& path, const QStringList& arguments,
                   const QProcessEnvironment& env, testing_support::ManagedWindows& x) {
    Close c;
    Started s = start(path, arguments, env, x);
    if (!s.window) return c;
    QElapsedTimer waited;
    waited.start();
    IdleWatch idle(s.pid);
    qint64 now = s.shownMs;
    // The load measured under pings costs more than the same load without them (most under the
    // sanitizers): a program that went idle before the mark is asked to close at once, not after
    // the hang guard.
    while (now >= 0 && now - s.shownMs < workMs && waited.elapsed() < kHangMs && !idle.idle()) {
      QThread::msleep(2);
      now = cpuMs(s.pid);
      idle.check();
    }
    c.loading = now >= 0 && now - s.shownMs < loadMs;
    x.requestClose(s.window);
    c.endMs = workUntilEnd(s, now);
    return c;
  }

  struct ReadClose {
    bool reading = false;  // the reader was at work when the close was asked for
    qint64 endMs = -1;     // the program's work from the close request to its end; -1: no end
  };

  // Starts the program, and as soon as its window shows while the thread that reads the file is
  // at work asks the window to close.
  ReadClose closeWhileReading(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
                              testing_support::ManagedWindows& x, const QByteArray& reader) {
    ReadClose c;
    Started s = launch(path, arguments, env);
    if (!s.pid) return c;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kHangMs && s.program->state() == QProcess::Running) {
      if (!s.window) s.window = x.windowOf(s.pid);
      if (s.window && threadWorkUs(s.pid, reader) >= 0) {
        c.reading = true;
        break;
      }
      QThread::msleep(1);
    }
    if (!s.window) return c;
    const qint64 atClose = cpuMs(s.pid);
    x.requestClose(s.window);
    c.endMs = workUntilEnd(s, atClose);
    return c;
  }

  // The window answers every ping through the whole load, and a close request at several
  // moments of the load ends the program.
  void check(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
             const QByteArray& reader = {}) {
    testing_support::ManagedWindows x(desktop.display());
    ASSERT_TRUE(x.connected());
    const Watch w = watch(path, arguments, env, x, reader);
    ASSERT_GT(w.pings, 0) << "no window, or it never answered a ping";
    ASSERT_TRUE(w.idle) << "the program never became idle";
    EXPECT_LE(w.heldMs, kAnswerMs) << "a ping waited through " << w.heldMs << " ms of the window thread's work ("
                                   << w.heldWallMs << " ms on the wall clock)";
    // The close requests come at a tenth, three tenths and six tenths of the load's work; one more
    // while the file is still being read, where the program has a reader of its own.
    for (const int tenths : {1, 3, 6}) {
      SCOPED_TRACE(tenths);
      const Close c = closeAfter(w.loadMs * tenths / 10, w.loadMs, path, arguments, env, x);
      EXPECT_TRUE(c.loading) << "the close request came after the whole load's work";
      ASSERT_GE(c.endMs, 0) << "the program did not end after its window was asked to close";
      EXPECT_LE(c.endMs, std::max(kEndMs, w.loadMs * kEndLoadTenths / 10))
          << "the program worked " << c.endMs << " ms from the close request to its end (" << w.loadMs
          << " ms for the whole load)";
    }
    if (!reader.isEmpty()) {
      ASSERT_GT(w.readUs, 0) << "no thread named " << reader.constData() << " read the file";
      // On a busy machine the window may show only after the read; the program is started again.
      ReadClose c;
      for (int tries = 0; tries < kReadingTries && !c.reading; ++tries) {
        c = closeWhileReading(path, arguments, env, x, reader);
        ASSERT_GE(c.endMs, 0) << "the program did not end after its window was asked to close";
      }
      ASSERT_TRUE(c.reading) << "the file was read before the window showed, " << kReadingTries << " times";
      EXPECT_LE(c.endMs, std::max(kEndMs, w.loadMs * kEndLoadTenths / 10))
          << "the program worked " << c.endMs << " ms from a close request during the read to its end ("
          << w.loadMs << " ms for the whole load)";
    }
    EXPECT_EQ(testing_support::fileText(boxes()), QString());
  }

  testing_support::Desktop desktop;
  QTemporaryDir temp;
  QString base, track;
  uint32_t serial = 0;
};

TEST_F(BigLyricsProcess, Vexo2PlayingTheTrackKeepsAnswering) {
  const QProcessEnvironment env = playing(QStringLiteral("music/"));
  ASSERT_FALSE(HasFailure()) << "the first start did not build the library";
  check(QStringLiteral(VEXO2_PROGRAM), {}, env);
}

// Lines of about a megabyte each, in the shapes a damaged or hostile file holds them.
struct LongLines {
  const char* name;
  QByteArray lrc;
};

QByteArray repeated(const QByteArray& piece, qsizetype bytes) {
  QByteArray out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

std::vector<LongLines> longLineFiles() {
  constexpr qsizetype kLine = 1 << 20;
  QByteArray many;
  for (int second = 0; second < 8; ++second)
    many += QStringLiteral("[00:%1]").arg(second, 2, 10, QChar(u'0')).toLatin1() +
            repeated(second % 2 ? "la " : "la", kLine) + "\r\n";
  return {
      {"one line of words", "[00:00]" + repeated("words of a song ", kLine) + "\r\n"},
      {"one line without a space", "[00:00]" + repeated("x", kLine) + "\r\n"},
      {"one line of markup and ampersands", "[00:00]" + repeated("<b>Tom & Jerry</b> &amp; <br>", kLine) + "\r\n"},
      {"the next line long", "[00:00]Short\r\n[00:02]" + repeated("next words ", kLine) + "\r\n"},
      {"a long line every second", many},
  };
}

// Each file played in vexo2 through its lines: the window answers every ping while the lyrics
// panel shows them, as it does for lines of a usual length.
TEST_F(BigLyricsProcess, Vexo2PlayingLinesOfAMegabyteKeepsAnswering) {
  // Twelve seconds of track, so the lines of the file come due while it plays.
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Long");
  tags.artist = QStringLiteral("Band");
  tags.frames = 460;
  const QString longTrack = base + QStringLiteral("long/band - long.mp3");
  ASSERT_TRUE(testing_support::writeMp3(longTrack, tags));
  const QProcessEnvironment env = playing(QStringLiteral("long/"));
  ASSERT_FALSE(HasFailure()) << "the first start did not build the library";
  testing_support::ManagedWindows x(desktop.display());
  ASSERT_TRUE(x.connected());
  for (const LongLines& file : longLineFiles()) {
    SCOPED_TRACE(file.name);
    QFile lrc(base + QStringLiteral("long/band - long.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(lrc.write(file.lrc), file.lrc.size());
    lrc.close();
    QFile::remove(boxes());
    const Playing p = pingWhilePlaying(QStringLiteral(VEXO2_PROGRAM), env, x);
    ASSERT_GT(p.pings, 0) << "no window, or it never answered a ping";
    EXPECT_LE(p.heldMs, kAnswerMs) << "a ping waited through " << p.heldMs << " ms of the window thread's work ("
                                   << p.heldWallMs << " ms on the wall clock); " << p.pings << " answered";
    EXPECT_TRUE(p.ended) << "the program did not end after its window was asked to close";
    EXPECT_EQ(testing_support::fileText(boxes()), QString());
  }
}

TEST_F(BigLyricsProcess, VersepadOpeningTheTrackKeepsAnswering) {
  check(QStringLiteral(VERSEPAD_PROGRAM), {track}, environment(), "lyrics reader");
}

}  // namespace

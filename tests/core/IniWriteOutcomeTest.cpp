// A settings write either happens or says it did not: to its caller (false) and to the error
// log. Several programs writing one file at once all get through; writes held for a program's
// start are seen by every read and reach the file in one rewrite.

#include "core/IniFile.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "tests/support/HungLockHolder.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <cstdio>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::RootTest;

namespace {

const QByteArray kBefore = "[options]\r\nshowerrors=1\r\n[b]\r\nk=2\r\n";

ino_t inodeOf(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// A write's answer wait restored at the end of a test.
struct LockWait {
  explicit LockWait(int ms) { ini::setLockWaitForTests(ms); }
  ~LockWait() { ini::setLockWaitForTests(500); }
};

// Another program holding a settings file's lock, as a write of the suite holds it: a kernel
// lock on the lock file. The file says who holds it in the words an older lock file used.
struct LockHolder {
  int fd = -1;
  LockHolder(const QString& lockFile, const QByteArray& says = {}) {
    fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && !says.isEmpty() && ::write(fd, says.constData(), size_t(says.size())) != says.size()) fd = -1;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) fd = -1;
  }
  ~LockHolder() {
    if (fd >= 0) ::close(fd);
  }
};

// Blocks until the pipe has a byte or is closed; true for a byte.
bool readyFrom(int fd) {
  char c;
  return ::read(fd, &c, 1) == 1;
}

QByteArray hostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// Bounds the size of the files this process writes, so a file cannot be replaced; the limit is
// lifted at the end of the test.
struct FileSizeLimit {
  rlimit before{};
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
  }
};

}  // namespace

// Each way a write can fail to happen: it answers false, the file keeps every byte, the error
// log says which file and why, and a second try changes nothing either (no second line).
TEST_F(RootTest, IniWriteThatDidNotHappenSaysSoAndKeepsTheFile) {
  QDir().mkpath(root.file("logs"));
  modLog::OpenErrorLogFile();
  ASSERT_TRUE(modLog::IsOpen());
  const LockWait shortWait(300);
  // The limit counts the bytes of the whole line as UTF-8: "k=" and the value.
  const QString longest = QString(ini::kLongestLine - 2, u'x');
  // A file too big to be written again while the size of written files is bounded (the log
  // written meanwhile stays far below the bound).
  const QByteArray big = kBefore + "[pad]\r\nx=" + QByteArray(64 * 1024, 'p') + "\r\n";
  const struct Case {
    const char* name;
    QString value;
    bool lockHeld;  // another program is writing the file and keeps its lock
    bool cannotReplace;  // a new file cannot be written in the old one's place
    const char* why;
  } cases[] = {
      {"the lock is not free within the wait", QStringLiteral("v"), true, false, "locked"},
      {"a line one byte over the limit", longest + u'x', false, false, "too long"},
      {"a value far over the limit", QString(3 << 20, u'y'), false, false, "too long"},
      {"two-byte characters over the limit", QString(ini::kLongestLine / 2, QChar(0xe9)), false, false, "too long"},
      {"the file cannot be replaced", QStringLiteral("v"), false, true, "could not be replaced"},
  };
  int logLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray before = c.cannotReplace ? big : kBefore;
    const QString f = root.write("vexo.ini", before);
    std::optional<LockHolder> other;
    if (c.lockHeld) {
      other.emplace(f + QStringLiteral(".lock"));
      ASSERT_GE(other->fd, 0);
    }
    std::optional<FileSizeLimit> limit;
    if (c.cannotReplace) limit.emplace(32 * 1024);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_FALSE(ini::write(f, "b", "k", c.value));
      EXPECT_FALSE(modIni::WriteINI("options", "new", c.value));
      EXPECT_FALSE(ini::writeAll(f, {{"b", "k", "3"}, {"b", "x", c.value}})) << "half of the values written";
      EXPECT_EQ(root.read("vexo.ini"), before);
      EXPECT_EQ(ini::read(f, "b", "k"), "2");
    }
    limit.reset();
    EXPECT_TRUE(ini::lastWriteError().contains(QLatin1String(c.why))) << qPrintable(ini::lastWriteError());
    const QStringList log = QString::fromUtf8(root.read("logs/errorlog.txt")).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(log.size(), logLines + 6) << "one line for each write that did not happen";
    for (int i = logLines; i < log.size(); ++i)
      EXPECT_TRUE(log[i].contains(QDir::toNativeSeparators(f)) && log[i].contains(QLatin1String(c.why))) << qPrintable(log[i]);
    logLines = int(log.size());
  }

  // The longest line that fits is kept, read back whole and replaced in place.
  const QString f = root.write("vexo.ini", kBefore);
  ASSERT_TRUE(ini::write(f, "b", "k", longest));
  EXPECT_EQ(ini::read(f, "b", "k"), longest);
  ASSERT_TRUE(ini::write(f, "b", "k", longest));
  EXPECT_EQ(root.read("vexo.ini"), "[options]\r\nshowerrors=1\r\n[b]\r\nk=" + longest.toLatin1() + "\r\n");
}

// Four programs each writing 200 values into one file at the same moment: every write waits
// its turn and all 800 values are there.
TEST_F(RootTest, IniFourProgramsWritingAtOnceLoseNothing) {
  const QString f = root.write("shared.ini", "[s]\r\nfirst=1\r\n");
  constexpr int kPrograms = 4, kWrites = 200;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[kPrograms];
  for (int p = 0; p < kPrograms; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      ::close(go[1]);
      char start;
      if (::read(go[0], &start, 1) != 0) _exit(99);  // all start when the pipe closes
      // Written off the window thread, which waits its turn behind programs that keep taking
      // theirs (the window thread waits a moment in all, and on a busy machine four programs
      // writing at once may take longer).
      int failed = 0;
      std::thread([&] {
        for (int i = 0; i < kWrites; ++i)
          if (!ini::write(f, QStringLiteral("program %1").arg(p), QStringLiteral("k%1").arg(i), QString::number(i)))
            ++failed;
      }).join();
      _exit(std::min(failed, 98));
    }
  }
  ::close(go[0]);
  ::close(go[1]);
  for (int p = 0; p < kPrograms; ++p) {
    int status = 0;
    ASSERT_EQ(waitpid(children[p], &status, 0), children[p]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "program " << p << ": writes that answered false";
  }
  for (int p = 0; p < kPrograms; ++p) {
    const QStringList keys = ini::keys(f, QStringLiteral("program %1").arg(p));
    EXPECT_EQ(keys.size(), kWrites) << "program " << p;
    EXPECT_EQ(ini::read(f, QStringLiteral("program %1").arg(p), "k199"), "199");
  }
  EXPECT_EQ(ini::read(f, "s", "first"), "1");
  EXPECT_FALSE(QFileInfo::exists(f + QStringLiteral(".lock")));
}

// Writes held for a start: every kind of read sees them at once, the file is not touched until
// the hold ends, and then it is replaced once, as one write after another would have left it.
TEST_F(RootTest, IniHeldWritesAreSeenAtOnceAndWrittenOnce) {
  const QByteArray start = "[B]\r\ng=Pop\r\n\r\n[a]\r\nx=1\r\n";
  const QList<ini::Entry> entries = {
      {"a", "g", "Rock"}, {"New", "g", "Jazz"}, {"b", "g", "\"Pop,Rock\""}, {"new", "h", "2"}, {"A", "x", "3"}};
  const QString one = root.write("one.ini", start);
  for (const auto& e : entries) ASSERT_TRUE(ini::write(one, e.section, e.key, e.value));
  const QString held = root.write("held.ini", start);
  const ino_t before = inodeOf(held);
  {
    ini::HeldWrites hold;
    ASSERT_TRUE(ini::write(held, entries[0].section, entries[0].key, entries[0].value));
    ASSERT_TRUE(ini::writeAll(held, entries.mid(1)));
    EXPECT_FALSE(ini::write(held, "a", "y", QString(ini::kLongestLine, u'z'))) << "refused at once, not later";
    {
      ini::HeldWrites inner;  // an inner hold ends without writing
    }
    EXPECT_EQ(root.read("held.ini"), start);
    EXPECT_EQ(inodeOf(held), before);
    EXPECT_EQ(ini::read(held, " b ", "G"), "Pop,Rock");
    EXPECT_EQ(ini::read(held, "a", "x"), "3");
    EXPECT_TRUE(ini::contains(held, "NEW", "h"));
    EXPECT_EQ(ini::keys(held, "a"), (QStringList{"x", "g"}));
    EXPECT_EQ(ini::sections(held), (QStringList{"B", "a", "New"}));
    EXPECT_EQ(ini::valuesOfKey(held, "g"),
              (QList<std::pair<QString, QString>>{{"B", "Pop,Rock"}, {"a", "Rock"}, {"New", "Jazz"}}));
    EXPECT_TRUE(hold.release());
  }
  EXPECT_EQ(root.read("held.ini"), root.read("one.ini"));
  EXPECT_NE(inodeOf(held), before);

  // A key removed while values are held: the held ones and the removal in one rewrite.
  {
    ini::HeldWrites hold;
    ASSERT_TRUE(ini::write(held, "a", "late", "1"));
    ASSERT_TRUE(ini::removeKey(held, "new", "g"));
    EXPECT_EQ(ini::read(held, "a", "late"), "1");
    EXPECT_EQ(ini::read(held, "new", "g"), "");
  }
  EXPECT_EQ(ini::keys(held, "new"), QStringList{"h"});
  EXPECT_EQ(ini::read(held, "a", "late"), "1");

  // A held write that cannot be made when the hold ends is told, and not kept to show later.
  QDir().mkpath(root.file("logs"));
  modLog::OpenErrorLogFile();
  const QString missing = root.file("no such folder/settings.ini");
  {
    ini::HeldWrites hold;
    ASSERT_TRUE(ini::write(missing, "s", "k", "v"));
    EXPECT_EQ(ini::read(missing, "s", "k"), "v");
    EXPECT_FALSE(hold.release());
  }
  EXPECT_EQ(ini::read(missing, "s", "k"), "");
  EXPECT_TRUE(root.read("logs/errorlog.txt").contains("settings.ini")) << root.read("logs/errorlog.txt").constData();
}

// A lock whose holder is gone holds no write, whatever its file says: a holder killed as the
// first process of a PID namespace (its number is that of a live process here, and of the next
// such holder), a lock file naming another machine that shares the folder, or one naming a live
// process of this machine.
TEST_F(RootTest, IniLockWhoseHolderIsGoneHoldsNoWrite) {
  const LockWait defaultWait(500);
  const QString f = root.write("vexo.ini", kBefore);
  const QString lock = f + QStringLiteral(".lock");
  const struct Case {
    const char* name;
    bool killedInNamespace;
    QByteArray says;
  } cases[] = {
      {"killed as the first process of a PID namespace", true, "1\nvexo2\n" + hostName() + "\n"},
      {"left by a program of another machine", false, QByteArray::number(::getpid()) + "\nvexo2\nanother-machine\n"},
      {"naming a live process of this machine", false, "1\nvexo2\n" + hostName() + "\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.killedInNamespace) {
      // The holder: the first process of a new PID namespace, killed while it holds the lock.
      int ready[2], pid[2];
      ASSERT_EQ(::pipe(ready), 0);
      ASSERT_EQ(::pipe(pid), 0);
      const pid_t parent = ::fork();
      ASSERT_GE(parent, 0);
      if (parent == 0) {
        ::close(ready[0]);
        ::close(pid[0]);
        if (::unshare(CLONE_NEWPID) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) _exit(3);
        const pid_t first = ::fork();
        if (first < 0) _exit(4);
        if (first == 0) {
          if (::getpid() != 1) _exit(5);
          LockHolder holder(lock, c.says);
          if (holder.fd < 0 || ::write(ready[1], "r", 1) != 1) _exit(6);
          for (;;) ::pause();
        }
        ::close(ready[1]);
        if (::write(pid[1], &first, sizeof first) != sizeof first) _exit(8);
        int status = 0;
        ::waitpid(first, &status, 0);
        _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 7);
      }
      ::close(ready[1]);
      ::close(pid[1]);
      const bool holds = readyFrom(ready[0]);
      pid_t first = 0;
      const bool known = ::read(pid[0], &first, sizeof first) == sizeof first;
      ::close(ready[0]);
      ::close(pid[0]);
      if (!holds || !known) {
        int status = 0;
        ::waitpid(parent, &status, 0);
        GTEST_SKIP() << "no PID namespace can be made here (exit " << WEXITSTATUS(status) << ")";
      }
      ASSERT_EQ(::kill(first, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(parent, &status, 0), parent);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder was not killed";
    } else {
      QFile file(lock);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.says);
    }
    ASSERT_TRUE(QFileInfo::exists(lock));
    const QString value = QString::number(++n);
    EXPECT_TRUE(ini::write(f, "b", "k", value)) << qPrintable(ini::lastWriteError());
    EXPECT_EQ(ini::read(f, "b", "k"), value);
    EXPECT_FALSE(QFileInfo::exists(lock));
  }
}

// A write off the thread that runs the windows (a program's worker), its answer and why.
struct Written {
  bool ok = false;
  QString why;
};
std::future<Written> writeOffTheWindowThread(const QString& f, const QString& value) {
  return std::async(std::launch::async, [f, value] {
    Written w;
    w.ok = ini::write(f, "b", "k", value);
    w.why = ini::lastWriteError();
    return w;
  });
}

using How = testing_support::HungLockHolder::How;

// A program hung while it holds the lock (stopped, spinning on a processor, or blocked in the
// kernel as on a dead disk): a write of the window thread waits a moment for it, not more, says
// why it did not happen, and the writes after it do not wait again for the same holder. Once the
// holder goes on and ends, writes happen again. (The tests run on the thread of an application
// with windows, as the programs of the suite do.)
TEST_F(RootTest, IniLockOfAHungProgramCostsTheWindowThreadOneMomentAndIsTold) {
  const LockWait defaultWait(500);
  for (const How how : {How::Stopped, How::Spinning, How::Blocked}) {
    SCOPED_TRACE(testing_support::HungLockHolder::nameOf(how));
    const QString f = root.write("vexo.ini", kBefore);
    // One that goes on by itself ends its turn after a while: a window that waited for it would
    // then write.
    testing_support::HungLockHolder holder(f, how, 6000);
    ASSERT_TRUE(holder.holds());

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10; ++i) {
      EXPECT_FALSE(ini::write(f, "b", "k", QString::number(i)));
      EXPECT_TRUE(ini::lastWriteError().contains(QLatin1String("locked"))) << qPrintable(ini::lastWriteError());
    }
    // Ten writes waiting half a second each would take five; waiting for the holder, six.
    EXPECT_LT(clock.elapsed(), 2500) << "the window thread waited again and again, or for the holder's whole turn";
    EXPECT_EQ(root.read("vexo.ini"), kBefore);

    holder.goOn();
    EXPECT_TRUE(ini::write(f, "b", "k", "after")) << qPrintable(ini::lastWriteError());
    EXPECT_EQ(ini::read(f, "b", "k"), "after");
  }
}

// Off the window thread, a holder that goes on with its turn past the wait for one holder (a busy
// machine, a slow disk: running, or waiting for its disk) is waited for: the write gets through.
TEST_F(RootTest, IniLockHolderThatGoesOnWithItsTurnIsWaitedForOffTheWindowThread) {
  const LockWait shortWait(100);
  for (const How how : {How::Spinning, How::Blocked}) {
    SCOPED_TRACE(testing_support::HungLockHolder::nameOf(how));
    const QString f = root.write("vexo.ini", kBefore);
    // Works on for eight times the wait, then ends its turn.
    testing_support::HungLockHolder holder(f, how, 800);
    ASSERT_TRUE(holder.holds());
    const Written w = writeOffTheWindowThread(f, "3").get();
    EXPECT_TRUE(w.ok) << qPrintable(w.why);
    EXPECT_EQ(ini::read(f, "b", "k"), "3");
  }
}

// A holder that ends its turn just as the wait for it runs out, after the write last found the
// lock held and before it looks at the holder (gone by then, or ending): the lock is free, and
// the write gets through, on the window thread and off it, whatever way the holder had hung.
TEST_F(RootTest, IniLockHolderThatEndsItsTurnAsTheWaitRunsOutLetsTheWriteThrough) {
  const LockWait shortWait(100);
  for (const bool offTheWindowThread : {false, true}) {
    for (const How how : {How::Stopped, How::Spinning, How::Blocked}) {
      SCOPED_TRACE(testing_support::HungLockHolder::nameOf(how));
      SCOPED_TRACE(offTheWindowThread ? "off the window thread" : "on the window thread");
      const QString f = root.write("vexo.ini", kBefore);
      testing_support::HungLockHolder holder(f, how);
      ASSERT_TRUE(holder.holds());
      bool ended = false;
      ini::setHeldLockWatcherForTests([&](bool waitRanOut) {
        if (!waitRanOut || ended) return;
        holder.goOn();
        ended = true;
      });
      const QString value = offTheWindowThread ? QStringLiteral("off") : QStringLiteral("on");
      const Written w = offTheWindowThread ? writeOffTheWindowThread(f, value).get()
                                           : Written{ini::write(f, "b", "k", value), ini::lastWriteError()};
      ini::setHeldLockWatcherForTests({});
      ASSERT_TRUE(ended) << "the wait never ran out";
      EXPECT_TRUE(w.ok) << qPrintable(w.why);
      EXPECT_EQ(ini::read(f, "b", "k"), value);
    }
  }
}

// Off the window thread too, a holder that goes on for ever is not waited for for ever: the
// write ends, refused and told, once the longest wait has passed.
TEST_F(RootTest, IniLockHolderThatGoesOnForEverIsNotWaitedForForEver) {
  const LockWait shortWait(10);  // the longest wait is then a little over a second
  for (const How how : {How::Spinning, How::Blocked}) {
    SCOPED_TRACE(testing_support::HungLockHolder::nameOf(how));
    const QString f = root.write("vexo.ini", kBefore);
    std::optional<testing_support::HungLockHolder> holder;
    holder.emplace(f, how);
    ASSERT_TRUE(holder->holds());
    std::future<Written> write = writeOffTheWindowThread(f, "3");
    const bool ended = write.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    holder.reset();  // a write still waiting then gets the lock
    const Written w = write.get();
    ASSERT_TRUE(ended) << "the write waited for the holder as long as it went on";
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.why.contains(QLatin1String("locked"))) << qPrintable(w.why);
    EXPECT_EQ(root.read("vexo.ini"), kBefore);
  }
}

// Programs that take the lock one after another, each for less than the wait for one holder but
// all together for longer, are progress: a write off the window thread waits its turn after them
// and gets through. Each holder takes the lock before the last lets go (a new lock file in the
// lock's place), and sleeps while it holds it: it is not seen going on.
TEST_F(RootTest, IniLockWaitIsRenewedWhenAnotherProgramTakesTheLock) {
  constexpr int kWaitMs = 300, kHolders = 6, kHoldMs = 100;
  const LockWait wait(kWaitMs);
  const QString f = root.write("vexo.ini", kBefore);
  const QByteArray lock = QFile::encodeName(f + QStringLiteral(".lock"));
  const QByteArray next = lock + ".next";
  const QByteArray ours = ini::holderLine();
  const qsizetype number = ours.indexOf(' ') + 1;
  const QByteArray tag = ours.left(number), where = ours.mid(ours.indexOf(' ', number));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    char line[512];
    const int size = std::snprintf(line, sizeof line, "%s%d%s", tag.constData(), int(::getpid()), where.constData());
    int held = -1;
    for (int i = 0; i < kHolders; ++i) {
      const int taken = ::open(next.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (taken < 0 || ::flock(taken, LOCK_EX | LOCK_NB) != 0 || ::write(taken, line, size_t(size)) != size ||
          ::rename(next.constData(), lock.constData()) != 0)
        _exit(1);
      if (held >= 0) ::close(held);
      held = taken;
      if (i == 0 && ::write(ready[1], "r", 1) != 1) _exit(1);
      const timespec hold{0, kHoldMs * 1000000L};
      ::nanosleep(&hold, nullptr);
    }
    ::unlink(lock.constData());
    _exit(0);
  }
  ::close(ready[1]);
  ASSERT_TRUE(readyFrom(ready[0]));
  ::close(ready[0]);
  const Written w = writeOffTheWindowThread(f, "3").get();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holders did not take their turns";
  EXPECT_TRUE(w.ok) << qPrintable(w.why);
  EXPECT_EQ(ini::read(f, "b", "k"), "3");
}

// Writes held for a start meet another program's changes made meanwhile: a key that program
// changed or added keeps its value, the held values of the other keys are written.
TEST_F(RootTest, IniHeldWritesKeepAKeyAnotherProgramChangedMeanwhile) {
  const QString f = root.write("vexo.ini", "[options]\r\nshowerrors=0\r\nplaycount=1\r\n");
  {
    ini::HeldWrites hold;
    ASSERT_TRUE(ini::write(f, "options", "showerrors", "0"));  // the start writes back what it read
    ASSERT_TRUE(ini::write(f, "options", "playcount", "0"));
    ASSERT_TRUE(ini::write(f, "options", "usecrc", "0"));
    ASSERT_TRUE(ini::write(f, "options", "skin", "blue"));
    // The other program, already running, ticks two options; the start then writes one key again.
    root.write("vexo.ini", "[options]\r\nshowerrors=1\r\nplaycount=1\r\nusecrc=1\r\n");
    ASSERT_TRUE(ini::write(f, "options", "skin", "green"));
    EXPECT_TRUE(hold.release());
  }
  EXPECT_EQ(ini::read(f, "options", "showerrors"), "1") << "the other program's change was overwritten";
  EXPECT_EQ(ini::read(f, "options", "usecrc"), "1") << "the other program's new key was overwritten";
  EXPECT_EQ(ini::read(f, "options", "playcount"), "0");
  EXPECT_EQ(ini::read(f, "options", "skin"), "green");
}

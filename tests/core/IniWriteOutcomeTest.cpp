// A settings write either happens or says it did not: to its caller (false) and to the error
// log. Several programs writing one file at once all get through; writes held for a program's
// start are seen by every read and reach the file in one rewrite.

#include "core/IniFile.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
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
  ~LockWait() { ini::setLockWaitForTests(60000); }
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
  const struct Case {
    const char* name;
    QString value;
    bool lockHeld;  // another program is writing the file and keeps its lock
    const char* why;
  } cases[] = {
      {"the lock is not free within the wait", QStringLiteral("v"), true, "locked"},
      {"a line one byte over the limit", longest + u'x', false, "too long"},
      {"a value far over the limit", QString(3 << 20, u'y'), false, "too long"},
      {"two-byte characters over the limit", QString(ini::kLongestLine / 2, QChar(0xe9)), false, "too long"},
  };
  int logLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString f = root.write("vexo.ini", kBefore);
    QLockFile other(f + QStringLiteral(".lock"));
    if (c.lockHeld) ASSERT_TRUE(other.tryLock(0));
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_FALSE(ini::write(f, "b", "k", c.value));
      EXPECT_FALSE(modIni::WriteINI("options", "new", c.value));
      EXPECT_FALSE(ini::writeAll(f, {{"b", "k", "3"}, {"b", "x", c.value}})) << "half of the values written";
      EXPECT_EQ(root.read("vexo.ini"), kBefore);
      EXPECT_EQ(ini::read(f, "b", "k"), "2");
    }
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
      int failed = 0;
      for (int i = 0; i < kWrites; ++i)
        if (!ini::write(f, QStringLiteral("program %1").arg(p), QStringLiteral("k%1").arg(i), QString::number(i)))
          ++failed;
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

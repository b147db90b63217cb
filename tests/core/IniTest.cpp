#include "core/IniFile.h"
#include "core/modIni.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::RootTest;

namespace {
constexpr uid_t kNobody = 65534;
const QByteArray kSample =
    "[Options]\r\n"
    "  ShowErrors = 1 \r\n"
    "quoted=\"  padded  \"\r\n"
    "empty=\r\n"
    "\r\n"
    "[ MRU Files ]\r\n"
    "FileMRU1=a.mp3\r\n"
    "FileMRU1=second copy is ignored\r\n";
}

TEST_F(RootTest, IniReadRules) {
  const QString f = root.write("vexo.ini", kSample);
  struct Row { const char* section; const char* key; const char* expected; } rows[] = {
      {"options", "showerrors", "1"},         // case of names
      {" Options ", " ShowErrors", "1"},      // blanks around names
      {"options", "quoted", "  padded  "},    // one pair of quotes removed, inside kept
      {"options", "empty", ""},               // "key=" reads as empty
      {"options", "missing", ""},
      {"nosection", "x", ""},
      {"mru files", "filemru1", "a.mp3"},     // first of two wins
  };
  for (const auto& r : rows) EXPECT_EQ(modIni::GetINI(r.section, r.key), QString::fromUtf8(r.expected)) << r.section << "/" << r.key;
  EXPECT_TRUE(ini::contains(f, "options", "empty"));
  EXPECT_FALSE(ini::contains(f, "options", "missing"));
}

TEST_F(RootTest, IniWriteReplacesInPlaceAppendsAndNeverDeletes) {
  root.write("vexo.ini", kSample);
  modIni::WriteINI("OPTIONS", "showerrors", "0");
  modIni::WriteINI("options", "newkey", "v");
  modIni::WriteINI("Brand New", "k", "");
  modIni::WriteINI("mru files", "FileMRU2", "b.mp3");
  EXPECT_EQ(root.read("vexo.ini"),
            QByteArray("[Options]\r\n"
                       "showerrors=0\r\n"
                       "quoted=\"  padded  \"\r\n"
                       "empty=\r\n"
                       "newkey=v\r\n"
                       "\r\n"
                       "[ MRU Files ]\r\n"
                       "FileMRU1=a.mp3\r\n"
                       "FileMRU1=second copy is ignored\r\n"
                       "FileMRU2=b.mp3\r\n"
                       "[Brand New]\r\n"
                       "k=\r\n"));
}

TEST_F(RootTest, IniWriteKeepsTheBytesOfTheLinesItLeavesAlone) {
  // An older installation's file: Windows-1252 text ("Beyonc\xe9", a euro sign), a lone LF, no
  // line break at the end.
  const QByteArray before = "[Options]\r\n"
                            "artist=Beyonc\xe9\r\n"
                            "price=5 \x80\n"
                            "utf8=Caf\xc3\xa9\r\n"
                            "showerrors=1\r\n"
                            "[MRU Files]\r\n"
                            "FileMRU1=C:\\M\xfcsic\\a.mp3";
  root.write("vexo.ini", before);
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    QString value;
    QByteArray after;
  } cases[] = {
      {"same value", "options", "showerrors", "1", before},
      {"one key changed", "options", "showerrors", "0",
       QByteArray(before).replace("showerrors=1", "showerrors=0")},
      {"a new key at the end of the last section", "mru files", "FileMRU2", QString::fromUtf8("\xc3\x9c.mp3"),
       QByteArray(before).replace("showerrors=1", "showerrors=0") + "\r\nFileMRU2=\xdc.mp3\r\n"},
      {"a value Windows-1252 cannot hold is UTF-8", "options", "artist", QString::fromUtf8("\xe2\x98\x85"),
       QByteArray(before).replace("showerrors=1", "showerrors=0").replace("Beyonc\xe9", "\xe2\x98\x85") +
           "\r\nFileMRU2=\xdc.mp3\r\n"},
  };
  for (const Case& c : cases) {
    modIni::WriteINI(c.section, c.key, c.value);
    EXPECT_EQ(root.read("vexo.ini"), c.after) << c.name;
    EXPECT_EQ(modIni::GetINI(c.section, c.key), c.value) << c.name;
  }
  EXPECT_EQ(modIni::GetINI("options", "price"), QString::fromUtf8("5 \xe2\x82\xac"));
  EXPECT_EQ(modIni::GetINI("options", "utf8"), QString::fromUtf8("Caf\xc3\xa9"));
}

TEST_F(RootTest, IniWriteToAUtf8FileStaysUtf8) {
  root.write("vexo.ini", "[Options]\nartist=Caf\xc3\xa9\n");
  modIni::WriteINI("options", "title", QString::fromUtf8("Cr\xc3\xa8me"));
  EXPECT_EQ(root.read("vexo.ini"), QByteArray("[Options]\nartist=Caf\xc3\xa9\ntitle=Cr\xc3\xa8me\n"));
}

TEST_F(RootTest, IniCreatesTheFileAndKeepsLongValuesWhole) {
  const QString longValue(300, u'x');
  const QString other = root.file("other/settings.ini");
  modIni::WriteINI("s", "long", longValue);
  modIni::WriteINI("s", "k", "ünï", other);  // missing folder: lost silently
  EXPECT_EQ(modIni::GetINI("s", "long"), longValue);
  EXPECT_EQ(modIni::GetINI("s", "k", other), QString());
  EXPECT_FALSE(QFile::exists(other));
  const QString there = root.file("settings.ini");
  modIni::WriteINI("s", "k", "ünï", there);
  EXPECT_EQ(modIni::GetINI("s", "k", there), QStringLiteral("ünï"));
}

TEST_F(RootTest, IniReadsNothingBeforeInit) {
  root.write("vexo.ini", "[options]\r\nshowerrors=1\r\n");
  modIni::resetForTests();
  EXPECT_EQ(modIni::GetINI("options", "showerrors"), QString());
  modIni::InitINI();
  EXPECT_EQ(modIni::GetINI("options", "showerrors"), QStringLiteral("1"));
}

TEST_F(RootTest, IniSectionListsKeysInOrderAndKeepsOldListForMissingSection) {
  root.write("vexo.ini", "[three]\r\nb=2\r\na=1\r\nc=\r\n[empty]\r\n");
  ASSERT_EQ(modIni::GetINISection("three"), 3);
  ASSERT_EQ(modIni::INISection.size(), 4);
  EXPECT_EQ(modIni::INISection[1].key, "b");
  EXPECT_EQ(modIni::INISection[2].value, "1");
  EXPECT_EQ(modIni::INISection[3].key, "c");
  EXPECT_EQ(modIni::GetINISection("missing"), 0);
  EXPECT_EQ(modIni::GetINISection("empty"), 0);
  EXPECT_EQ(modIni::INISection.size(), 4);
}

TEST_F(RootTest, IniBackupIsRefreshedAtEveryStart) {
  root.write("vexo.ini", "[a]\r\nk=1\r\n");
  modIni::InitINI();
  EXPECT_EQ(root.read("vexo.ini.bak"), root.read("vexo.ini"));
  modIni::WriteINI("a", "k", "2");
  modIni::InitINI();
  EXPECT_EQ(root.read("vexo.ini.bak"), QByteArray("[a]\r\nk=2\r\n"));
}

TEST_F(RootTest, IniUnreadableFileReadsEmptyAndIsNeverTruncated) {
  const QString folder = root.file("folder.ini");
  QDir().mkpath(folder);
  EXPECT_EQ(ini::read(folder, "a", "k"), QString());
  EXPECT_FALSE(ini::write(folder, "a", "k", "v"));
  EXPECT_TRUE(QFileInfo(folder).isDir());

  // A file its user may write but not read, in a folder the user may write (so the lock is taken
  // and the write gets as far as reading the file). Root reads every file: the reads and writes then run
  // in a child process as the user nobody, as setpriv would start them.
  const bool asRoot = geteuid() == 0;
  const uid_t user = asRoot ? kNobody : geteuid();
  const QString f = root.write("own/locked.ini", "[a]\r\nk=1\r\n");
  if (asRoot) {
    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ExeOther);
    ASSERT_EQ(chown(QFile::encodeName(root.file("own")).constData(), user, user), 0);
    ASSERT_EQ(chown(QFile::encodeName(f).constData(), user, user), 0);
  }
  // Writable but not readable: nothing else stops a write that would lose the file's lines.
  QFile::setPermissions(f, QFileDevice::WriteOwner);
  // Each failed expectation sets one bit of the answer.
  const auto check = [&f] {
    int failed = 0;
    if (ini::read(f, "a", "k") != QString()) failed |= 1;
    if (ini::write(f, "a", "x", "y")) failed |= 2;
    return failed;
  };
  int failed = 0;
  if (asRoot) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(64);
      _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 64) << "could not become the user nobody";
    failed = WEXITSTATUS(status);
  } else {
    failed = check();
  }
  EXPECT_FALSE(failed & 1) << "an unreadable file read as something";
  EXPECT_FALSE(failed & 2) << "a write over an unreadable file reported success";
  QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(root.read("own/locked.ini"), QByteArray("[a]\r\nk=1\r\n"));
}

TEST_F(RootTest, IniSeesAnotherProcessAndTwoWritersLoseNothing) {
  const QString f = root.file("shared.ini");
  ini::write(f, "s", "first", "1");
  EXPECT_EQ(ini::read(f, "s", "first"), "1");
  const int n = 60;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < n; ++i) ini::write(f, "child", QStringLiteral("k%1").arg(i), QString::number(i));
    _exit(0);
  }
  for (int i = 0; i < n; ++i) ini::write(f, "parent", QStringLiteral("k%1").arg(i), QString::number(i));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(ini::keys(f, "child").size(), n);
  EXPECT_EQ(ini::keys(f, "parent").size(), n);
  EXPECT_EQ(ini::read(f, "child", "k59"), "59");
  EXPECT_EQ(ini::read(f, "s", "first"), "1");
}

TEST_F(RootTest, IniSeesAFileChangedInPlaceRightAfterARead) {
  // An editor that rewrites the file in place keeps its inode and size, and may land within
  // the same step of the file times as the read before.
  const QString f = root.write("edited.ini", "[s]\r\nk=1\r\n");
  EXPECT_EQ(ini::read(f, "s", "k"), "1");
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek(7));
  ASSERT_EQ(file.write("2"), 1);
  file.close();
  EXPECT_EQ(ini::read(f, "s", "k"), "2");
  // A write through this module is seen at once as well.
  ASSERT_TRUE(ini::write(f, "s", "k", "3"));
  EXPECT_EQ(ini::read(f, "s", "k"), "3");
}

// The lines of a file whose times are older than the file system's clock steps are kept and
// reused while it looks the same; another program's change must still be seen, whether it
// replaces the file (a new inode) or patches it in place with the same size.
TEST_F(RootTest, IniSeesASettledFileChangedByAnotherProgram) {
  struct ClockShift {
    ClockShift() { ini::shiftClockForTests(60); }  // the file was written a minute ago
    ~ClockShift() { ini::shiftClockForTests(0); }
  } settledFiles;
  const struct {
    const char* name;
    bool inPlace;
  } rows[] = {{"patched in place", true}, {"replaced by a new file", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const QString f = root.write(QStringLiteral("settled-%1.ini").arg(r.inPlace), "[s]\r\nk=1\r\nother=a\r\n");
    EXPECT_EQ(ini::read(f, "s", "k"), "1");
    EXPECT_EQ(ini::read(f, "s", "other"), "a");  // served from the lines kept
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(f).constData(), &before), 0);
    if (r.inPlace) {
      QFile file(f);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.seek(7));
      ASSERT_EQ(file.write("2"), 1);
      file.close();
    } else {
      const QString fresh = f + ".new";
      root.write(QFileInfo(fresh).fileName(), "[s]\r\nk=2\r\nother=a\r\n");
      ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(f).constData()), 0);
      // The other program kept the old file's times.
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(f).constData(), times, 0), 0);
    }
    EXPECT_EQ(QFileInfo(f).size(), before.st_size);
    EXPECT_EQ(ini::read(f, "s", "k"), "2");
  }
}

// A line longer than any value the programs write (a damaged file) is never decoded: it is
// kept byte for byte through writes, and the settings around it read and write as usual.
TEST_F(RootTest, IniKeepsAHugeLineByteForByteWithoutReadingIt) {
  const QByteArray huge = "blob=" + QByteArray(3 << 20, 'x');
  const QByteArray before = "[options]\r\nshowerrors=1\r\n" + huge + "\r\n[b]\r\nk=2\r\n";
  root.write("vexo.ini", before);
  EXPECT_EQ(modIni::GetINI("options", "showerrors"), "1");
  EXPECT_EQ(modIni::GetINI("options", "blob"), QString());
  EXPECT_EQ(modIni::GetINI("b", "k"), "2");
  modIni::WriteINI("options", "UseFilter", "0");
  modIni::WriteINI("b", "k", "3");
  EXPECT_EQ(root.read("vexo.ini"),
            "[options]\r\nshowerrors=1\r\n" + huge + "\r\nUseFilter=0\r\n[b]\r\nk=3\r\n");
  EXPECT_EQ(modIni::GetINI("options", "usefilter"), "0");
  EXPECT_EQ(ini::keys(modIni::IniFile, "options"), (QStringList{"showerrors", "UseFilter"}));
}

TEST_F(RootTest, IniWriteAllEqualsOneWriteAfterAnother) {
  const QByteArray start = "[B]\r\ng=Pop\r\n\r\n[a]\r\nx=1\r\n";
  const QList<ini::Entry> entries = {
      {"a", "g", "Rock"}, {"New", "g", "Jazz"}, {"b", "g", "Pop,Rock"}, {"new", "h", "2"}, {"A", "x", "3"}};
  const QString one = root.write("one.ini", start);
  const QString many = root.write("many.ini", start);
  for (const auto& e : entries) ini::write(one, e.section, e.key, e.value);
  ASSERT_TRUE(ini::writeAll(many, entries));
  EXPECT_EQ(root.read("many.ini"), root.read("one.ini"));
  const auto values = ini::valuesOfKey(many, "G");
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0], (std::pair<QString, QString>{"B", "Pop,Rock"}));
  EXPECT_EQ(values[2], (std::pair<QString, QString>{"New", "Jazz"}));
}

// A huge line anywhere, with any line break, is copied from the file when the file is written,
// again from the file just written, and never read as a setting.
TEST_F(RootTest, IniCopiesAHugeLineWhereverItStands) {
  const QByteArray huge = "junk=" + QByteArray(ini::kLongestLine, 'x');
  const struct {
    const char* name;
    QByteArray before, after;  // after setting [b] k=3, then [z] k=v
  } cases[] = {
      {"the last line, no line break", "[b]\r\nk=2\r\n" + huge, "[b]\r\nk=3\r\n" + huge + "\r\n[z]\r\nk=v\r\n"},
      {"the first line, LF", huge + "\n[b]\nk=2\n", huge + "\n[b]\nk=3\n[z]\nk=v\n"},
      {"inside a section, CR", "[b]\rk=2\r" + huge + "\r", "[b]\rk=3\r" + huge + "\r[z]\rk=v\r"},
      {"two of them, CR LF", huge + "\r\n[b]\r\n" + huge + "\r\nk=2\r\n",
       huge + "\r\n[b]\r\n" + huge + "\r\nk=3\r\n[z]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString f = root.write("huge.ini", c.before);
    EXPECT_EQ(ini::read(f, "b", "k"), "2");
    EXPECT_FALSE(ini::contains(f, "b", "junk"));
    ASSERT_TRUE(ini::write(f, "b", "k", "3"));
    ASSERT_TRUE(ini::write(f, "z", "k", "v"));
    EXPECT_TRUE(root.read("huge.ini") == c.after);
    EXPECT_EQ(ini::read(f, "b", "k"), "3");
  }
}

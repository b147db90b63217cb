// A data folder shared by two users of one group (the folder setgid and group-writable): the
// library the first user's vexo2 makes is writable for the group whatever the umask, so the
// second user's vexo2 opens it too; a library left without group write gets a box that asks for
// the group's write, not for a chown that would lock the first user out; and with both programs
// open, the tracks one user's scan adds are listed for the other too.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ReachableCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::fileText;
using testing_support::libraryCount;

constexpr int kTimeoutMs = 60000;
// Two accounts every system has, sharing a group for the test alone (setpriv gives it to them).
constexpr int kFirstUser = 65534;  // nobody
constexpr int kSecondUser = 1;     // daemon
constexpr int kGroup = 100;        // users

class SharedDataFolderProcess : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start vexo2 as two users of one group (setpriv)";
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    data = base + QStringLiteral("data/");
    ::chmod(QFile::encodeName(base).constData(), 0755);
    for (const char* folder : {"data", "music", "home1", "home2"}) ASSERT_TRUE(QDir().mkpath(base + folder));
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(testing_support::writeMp3(base + QStringLiteral("music/%1.mp3").arg(i), {}));
    QFile ini(data + QStringLiteral("vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\r\nfolder 0=%1music/\r\n[lastview]\r\ntreeviewnode=All\r\n").arg(base).toUtf8());
    ini.close();
    // The shared folder: root's, of the group, setgid and group-writable, as an administrator sets it up.
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 02775), 0);
    ASSERT_EQ(::chown(QFile::encodeName(ini.fileName()).constData(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini.fileName()).constData(), 0664), 0);
    for (const auto& [home, uid] : {std::pair{"home1", kFirstUser}, std::pair{"home2", kSecondUser}}) {
      ASSERT_EQ(::chown(QFile::encodeName(base + home).constData(), uid, kGroup), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(base + home).constData(), 0700), 0);
    }
  }

  struct Run {
    testing_support::ProcessOutcome outcome;
    QString boxes;
  };
  // The command and environment of vexo2 on the shared data folder as uid, in the group, with
  // the umask given; its boxes go to boxes.
  QStringList command(int uid, const char* umask) {
    const QString program = testing_support::reachableProgram(QStringLiteral(VEXO2_PROGRAM));
    EXPECT_FALSE(program.isEmpty());
    return {QStringLiteral("-c"), QStringLiteral("umask %1 && exec \"$@\"").arg(QLatin1String(umask)), QStringLiteral("sh"),
            QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(kGroup),
            QStringLiteral("--groups=%1").arg(kGroup), QStringLiteral("--"), program};
  }
  QProcessEnvironment environment(int uid, const char* home, const QString& boxes) {
    QFile::remove(boxes);
    QFile log(boxes);
    EXPECT_TRUE(log.open(QIODevice::WriteOnly));
    log.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    log.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes);
    env.insert(QStringLiteral("HOME"), base + home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("USER"), QStringLiteral("user%1").arg(uid));
    env.insert(QStringLiteral("LOGNAME"), QStringLiteral("user%1").arg(uid));
    return env;
  }
  // vexo2 started and loaded to its end.
  Run start(int uid, const char* home, const char* umask = "002") {
    const QString boxes = base + QStringLiteral("boxes.txt");
    const QProcessEnvironment env = environment(uid, home, boxes);
    Run run;
    run.outcome = testing_support::runToEnd(QStringLiteral("sh"), command(uid, umask), env, kTimeoutMs);
    run.boxes = fileText(boxes);
    return run;
  }

  static mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  QString library() const { return data + QStringLiteral("db/vexodb.mdb"); }

  QTemporaryDir temp;
  QString base, data;
};

// Whatever the first user's umask, the library and its folder are the group's to write, and the
// second user's vexo2 opens them; then a library left without group write (made by an older
// version) gets a box for the second user that asks for the group's write on it and its folder,
// says who can give it, and never advises a chown to one user.
TEST_F(SharedDataFolderProcess, TheLibraryIsTheGroupsWhateverTheUmaskAndALockedOneAsksForGroupWrite) {
  for (const char* umask : {"022", "002", "077"}) {
    SCOPED_TRACE(umask);
    QDir(data + QStringLiteral("db")).removeRecursively();
    const Run first = start(kFirstUser, "home1", umask);
    ASSERT_TRUE(first.outcome.finished) << qPrintable(first.outcome.output);
    EXPECT_EQ(first.outcome.exitCode, 0) << qPrintable(first.outcome.output + first.boxes);
    ASSERT_EQ(libraryCount(library()), 3);
    EXPECT_EQ(modeOf(library()) & 0060, mode_t(0060)) << std::oct << modeOf(library());
    EXPECT_EQ(modeOf(data + QStringLiteral("db")) & 02070, mode_t(02070)) << std::oct << modeOf(data + QStringLiteral("db"));

    const Run second = start(kSecondUser, "home2", umask);
    ASSERT_TRUE(second.outcome.finished) << qPrintable(second.outcome.output);
    EXPECT_EQ(second.outcome.exitCode, 0) << qPrintable(second.outcome.output + second.boxes);
    EXPECT_TRUE(second.outcome.output.contains(QStringLiteral("vexo2: 3 files listed"))) << qPrintable(second.outcome.output);
    EXPECT_FALSE(second.boxes.contains(QStringLiteral("3027"))) << qPrintable(second.boxes);
  }

  // A library and folder without group write, the first user's: the second user is told what
  // the group needs, on both, and that their owner or root can give it.
  ASSERT_EQ(::chmod(QFile::encodeName(library()).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(data + QStringLiteral("db")).constData(), 02755), 0);
  const Run locked = start(kSecondUser, "home2", "022");
  ASSERT_TRUE(locked.outcome.finished) << qPrintable(locked.outcome.output);
  EXPECT_NE(locked.outcome.exitCode, 0);
  for (const QString& said : {QStringLiteral("chmod g+w"), QStringLiteral("users"), QStringLiteral("nobody"),
                              u'"' + data + QStringLiteral("db\" \"") + library() + u'"'})
    EXPECT_TRUE(locked.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(locked.boxes);
  for (const char* wrong : {"chown", "chmod u+w"})
    EXPECT_FALSE(locked.boxes.contains(QLatin1String(wrong))) << wrong << "\n" << qPrintable(locked.boxes);
  // Done as it says (the test runs as root), both users' vexo2 open the library.
  ASSERT_EQ(::chmod(QFile::encodeName(library()).constData(), 0664), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(data + QStringLiteral("db")).constData(), 02775), 0);
  for (const auto& [uid, home] : {std::pair{kSecondUser, "home2"}, std::pair{kFirstUser, "home1"}}) {
    const Run given = start(uid, home, "022");
    EXPECT_EQ(given.outcome.exitCode, 0) << qPrintable(given.outcome.output + given.boxes);
  }
}

// Both users' vexo2 open on the shared folder: the tracks the first user's scan adds while the
// second user's program is open are in the second user's lists after Check For NewFiles, every
// one of them, and counted as the library holds them.
TEST_F(SharedDataFolderProcess, TracksOneUsersScanAddsAreListedForTheOtherWhileBothAreOpen) {
  const Run made = start(kFirstUser, "home1", "022");
  ASSERT_EQ(made.outcome.exitCode, 0) << qPrintable(made.outcome.output + made.boxes);

  const QString go = base + QStringLiteral("go");
  const QString boxes = base + QStringLiteral("second-boxes.txt");
  QProcessEnvironment env = environment(kSecondUser, "home2", boxes);
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuCheckForNewFiles"));
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS_AFTER"), go);
  env.insert(QStringLiteral("VEXO_TEST_LIST_AGAIN"), QStringLiteral("1"));
  QProcess second;
  testing_support::dieWithParent(second);
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(QStringLiteral("sh"), command(kSecondUser, "022"));
  QByteArray said;
  while (!said.contains("files listed") && second.waitForReadyRead(kTimeoutMs)) said += second.readAll();
  ASSERT_TRUE(said.contains("vexo2: 3 files listed")) << said.constData();

  // Meanwhile the first user's start finds five new files and adds them.
  for (int i = 4; i <= 8; ++i) ASSERT_TRUE(testing_support::writeMp3(base + QStringLiteral("music/%1.mp3").arg(i), {}));
  const Run adding = start(kFirstUser, "home1", "022");
  ASSERT_EQ(adding.outcome.exitCode, 0) << qPrintable(adding.outcome.output + adding.boxes);
  ASSERT_TRUE(adding.outcome.output.contains(QStringLiteral("vexo2: 8 files listed"))) << qPrintable(adding.outcome.output);

  QFile(go).open(QIODevice::WriteOnly);
  ASSERT_TRUE(second.waitForFinished(kTimeoutMs));
  said += second.readAll();
  EXPECT_EQ(second.exitCode(), 0) << said.constData() << qPrintable(fileText(boxes));
  EXPECT_TRUE(said.contains("mnuCheckForNewFiles status: No New Files Found.")) << said.constData();
  EXPECT_TRUE(said.contains("vexo2: 8 files listed again")) << said.constData();
  const passwd* pw = ::getpwuid(kSecondUser);
  const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("user1");
  EXPECT_EQ(libraryCount(library(), qPrintable(QStringLiteral("select count(*) from [%1_statstable]").arg(name))), 8);
  EXPECT_EQ(fileText(boxes), QString());
}

}  // namespace

// A data folder shared by two users of one group (the folders setgid and group-writable, umask
// 002): the library the first user's vexo2 makes follows the umask, so the second user's vexo2
// opens it too; a library left without group write gets a box that asks for group write, not for
// a chown that would lock the first user out.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ReachableCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
  // vexo2 on the shared data folder as uid, in the group, with umask 002.
  Run start(int uid, const char* home) {
    const QString boxes = base + QStringLiteral("boxes.txt");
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
    const QString program = testing_support::reachableProgram(QStringLiteral(VEXO2_PROGRAM));
    EXPECT_FALSE(program.isEmpty());
    const QStringList arguments = {QStringLiteral("-c"), QStringLiteral("umask 002 && exec \"$@\""), QStringLiteral("sh"),
                                   QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid),
                                   QStringLiteral("--regid=%1").arg(kGroup), QStringLiteral("--groups=%1").arg(kGroup),
                                   QStringLiteral("--"), program};
    Run run;
    run.outcome = testing_support::runToEnd(QStringLiteral("sh"), arguments, env, kTimeoutMs);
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

TEST_F(SharedDataFolderProcess, TheLibraryFollowsTheUmaskAndALockedOneAsksForGroupWrite) {
  const Run first = start(kFirstUser, "home1");
  ASSERT_TRUE(first.outcome.finished) << qPrintable(first.outcome.output);
  EXPECT_EQ(first.outcome.exitCode, 0) << qPrintable(first.outcome.output + first.boxes);
  ASSERT_EQ(libraryCount(library()), 3);
  EXPECT_EQ(modeOf(library()), mode_t(0664)) << "the library took the template's mode, not the umask's";

  const Run second = start(kSecondUser, "home2");
  ASSERT_TRUE(second.outcome.finished) << qPrintable(second.outcome.output);
  EXPECT_EQ(second.outcome.exitCode, 0) << qPrintable(second.outcome.output + second.boxes);
  EXPECT_FALSE(second.boxes.contains(QStringLiteral("3027"))) << qPrintable(second.boxes);

  // A library made before without group write: the second user is told what the group needs.
  ASSERT_EQ(::chmod(QFile::encodeName(library()).constData(), 0644), 0);
  const Run locked = start(kSecondUser, "home2");
  ASSERT_TRUE(locked.outcome.finished) << qPrintable(locked.outcome.output);
  EXPECT_NE(locked.outcome.exitCode, 0);
  EXPECT_TRUE(locked.boxes.contains(QStringLiteral("chmod g+w")) && locked.boxes.contains(QStringLiteral("users")))
      << qPrintable(locked.boxes);
  EXPECT_FALSE(locked.boxes.contains(QStringLiteral("chown"))) << qPrintable(locked.boxes);
}

}  // namespace

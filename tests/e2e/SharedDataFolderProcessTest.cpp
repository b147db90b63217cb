// A data folder shared by two users of one group (the folder setgid and group-writable): the
// library the first user's vexo2 makes is writable for the group whatever the umask, so the
// second user's vexo2 opens it too; a library left without group write gets a box that asks for
// the group's write, not for a chown that would lock the first user out; and with both programs
// open, the tracks one user's scan adds are listed for the other too.

#include "core/IniFile.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ReachableCopy.h"

#include <QDir>
#include <QDirIterator>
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

  // vexo2 started as uid with commands run once it is loaded, each box or question taking the
  // next of answers; its status texts are kept in statuses.
  Run startWith(int uid, const char* home, const QString& commands, const QStringList& answers,
                const char* umask = "022") {
    const QString boxes = base + QStringLiteral("boxes.txt");
    const QString status = base + QStringLiteral("status.txt");
    QProcessEnvironment env = environment(uid, home, boxes);
    QFile::remove(status);
    QFile log(status);
    EXPECT_TRUE(log.open(QIODevice::WriteOnly));
    log.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    log.close();
    env.insert(QStringLiteral("VEXO_STATUS_LOG"), status);
    if (!commands.isEmpty()) env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), commands);
    if (!answers.isEmpty()) env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), answers.join(u'\n'));
    Run run;
    run.outcome = testing_support::runToEnd(QStringLiteral("sh"), command(uid, umask), env, kTimeoutMs);
    run.boxes = fileText(boxes);
    statuses = fileText(status);
    return run;
  }

  // Every entry of the data folder, as the kernel sees it, that the group may not write (a
  // folder also: enter, and pass its group on), with its mode.
  QStringList notTheGroups() const {
    QStringList found;
    QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
      const mode_t wanted = S_ISDIR(st.st_mode) ? (S_IRWXG | S_ISGID) : (S_IRGRP | S_IWGRP);
      if ((st.st_mode & wanted) != wanted || st.st_gid != gid_t(kGroup))
        found << QStringLiteral("%1 %2 gid %3").arg(path).arg(st.st_mode & 07777, 4, 8, QChar(u'0')).arg(st.st_gid);
    }
    return found;
  }

  static mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  QString library() const { return data + QStringLiteral("db/vexodb.mdb"); }

  QTemporaryDir temp;
  QString base, data;
  QString statuses;  // the status texts of the last startWith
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

// Both users' vexo2 open on the shared folder: the 200 tracks the first user's start adds while
// the second user's window is open are listed in that window by its Check For NewFiles, which
// says so (not "No New Files Found."), without a start of its own, and counted as the library
// holds them.
TEST_F(SharedDataFolderProcess, TracksOneUsersScanAddsAreListedForTheOtherWhileBothAreOpen) {
  constexpr int kAdded = 200;
  const Run made = start(kFirstUser, "home1", "022");
  ASSERT_EQ(made.outcome.exitCode, 0) << qPrintable(made.outcome.output + made.boxes);

  const QString go = base + QStringLiteral("go");
  const QString boxes = base + QStringLiteral("second-boxes.txt");
  QProcessEnvironment env = environment(kSecondUser, "home2", boxes);
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuCheckForNewFiles"));
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS_AFTER"), go);
  QProcess second;
  testing_support::dieWithParent(second);
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(QStringLiteral("sh"), command(kSecondUser, "022"));
  QByteArray said;
  while (!said.contains("files listed") && second.waitForReadyRead(kTimeoutMs)) said += second.readAll();
  ASSERT_TRUE(said.contains("vexo2: 3 files listed")) << said.constData();

  // Meanwhile the first user's start finds the new files and adds them.
  for (int i = 4; i < 4 + kAdded; ++i) {
    testing_support::Mp3Tags tags;
    tags.artist = QStringLiteral("Band %1").arg(i % 9);
    tags.title = QStringLiteral("Song %1").arg(i);
    ASSERT_TRUE(testing_support::writeMp3(base + QStringLiteral("music/%1.mp3").arg(i), tags));
  }
  const Run adding = start(kFirstUser, "home1", "022");
  ASSERT_EQ(adding.outcome.exitCode, 0) << qPrintable(adding.outcome.output + adding.boxes);
  const QString all = QString::number(3 + kAdded);
  ASSERT_TRUE(adding.outcome.output.contains(QStringLiteral("vexo2: %1 files listed").arg(all)))
      << qPrintable(adding.outcome.output);
  ASSERT_EQ(libraryCount(library()), 3 + kAdded);

  QFile(go).open(QIODevice::WriteOnly);
  ASSERT_TRUE(second.waitForFinished(kTimeoutMs));
  said += second.readAll();
  EXPECT_EQ(second.exitCode(), 0) << said.constData() << qPrintable(fileText(boxes));
  EXPECT_FALSE(said.contains("No New Files Found.")) << said.constData();
  EXPECT_TRUE(said.contains(QStringLiteral("mnuCheckForNewFiles status: %1 tracks another program added are listed")
                                .arg(kAdded)
                                .toUtf8()))
      << said.constData();
  EXPECT_TRUE(said.contains(QStringLiteral("vexo2: %1 files listed after the commands").arg(all).toUtf8())) << said.constData();
  const passwd* pw = ::getpwuid(kSecondUser);
  const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("user1");
  EXPECT_EQ(libraryCount(library(), qPrintable(QStringLiteral("select count(*) from [%1_statstable]").arg(name))), 3 + kAdded);
  EXPECT_EQ(fileText(boxes), QString());
}

// Both users, each under umask 022, use every folder of the data folder: the start (settings,
// library, logs/, dat/, temp/, wav/, screenshots/, playlists/ and the user's own), the backup
// (db/), a screenshot, the statistics pages (temp/) and a new playlist. Whoever made an entry,
// the kernel's view of the whole data folder has every file and folder the group's to write, and
// the second user's commands all work in what the first one made.
TEST_F(SharedDataFolderProcess, EveryFolderAndFileEitherUserMakesIsTheGroupsUnderUmask022) {
  const QString commands = QStringLiteral("mnuXmlBackUp,mnuScreenshot,htmlstats,mnuCreateNewPlaylist");
  for (const auto& [uid, home] : {std::pair{kFirstUser, "home1"}, std::pair{kSecondUser, "home2"}}) {
    SCOPED_TRACE(uid);
    const Run run = startWith(uid, home, commands,
                              {QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("list%1").arg(uid),
                               QStringLiteral("OK"), QStringLiteral("OK")});
    ASSERT_TRUE(run.outcome.finished) << qPrintable(run.outcome.output);
    EXPECT_EQ(run.outcome.exitCode, 0) << qPrintable(run.outcome.output + run.boxes);
    for (const QString& text : {run.boxes, statuses, run.outcome.output})
      for (const char* failure : {"ould not", "annot", "denied", "not found", "rror", "no command"})
        EXPECT_FALSE(text.contains(QLatin1String(failure))) << failure << "\n" << qPrintable(text);
  }
  // The folders both users wrote in.
  for (const char* made : {"logs/errorlog.txt", "db/vexoxmlbackup.xml", "dat", "temp", "wav", "screenshots"})
    EXPECT_TRUE(QFileInfo::exists(data + QLatin1String(made))) << made;
  for (const int uid : {kFirstUser, kSecondUser}) {
    const passwd* pw = ::getpwuid(uid);
    ASSERT_NE(pw, nullptr);
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("playlists/") + QString::fromLocal8Bit(pw->pw_name)).isDir()) << uid;
  }
  EXPECT_FALSE(QDir(data + QStringLiteral("screenshots")).isEmpty());
  const QStringList locked = notTheGroups();
  EXPECT_TRUE(locked.isEmpty()) << qPrintable(locked.join(u'\n'));
}

// An error log the second user may not write (left by an older version without the group's
// write) is told once, with the system's reason: in the status bar with Show Errors off, in the
// one box with it on; never "Path not found".
TEST_F(SharedDataFolderProcess, AnErrorLogTheUserCannotWriteIsToldOnceWithTheSystemsReason) {
  const Run made = start(kFirstUser, "home1", "022");
  ASSERT_EQ(made.outcome.exitCode, 0) << qPrintable(made.outcome.output + made.boxes);
  const QString log = data + QStringLiteral("logs/errorlog.txt");
  ASSERT_TRUE(QFileInfo::exists(log));
  ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
  const QString told = QStringLiteral("The error log ") + log + QStringLiteral(" cannot be written (Permission denied)");

  // Nothing runs, and the status bar the start leaves is read.
  const Run quiet = startWith(kSecondUser, "home2", QStringLiteral("readStatus"), {});
  ASSERT_EQ(quiet.outcome.exitCode, 0) << qPrintable(quiet.outcome.output + quiet.boxes);
  EXPECT_EQ(statuses.count(told), 1) << qPrintable(statuses);
  EXPECT_EQ(quiet.boxes, QString());

  ASSERT_TRUE(ini::write(data + QStringLiteral("vexo.ini"), QStringLiteral("options"), QStringLiteral("showerrors"),
                         QStringLiteral("1")));
  const Run shown = startWith(kSecondUser, "home2", QStringLiteral("readStatus"), {QStringLiteral("OK")});
  ASSERT_EQ(shown.outcome.exitCode, 0) << qPrintable(shown.outcome.output + shown.boxes);
  EXPECT_EQ(shown.boxes.count(QStringLiteral("Permission denied")), 1) << qPrintable(shown.boxes);
  EXPECT_FALSE(shown.boxes.contains(QStringLiteral("Path not found"))) << qPrintable(shown.boxes);
  EXPECT_FALSE(statuses.contains(told)) << qPrintable(statuses);
}

}  // namespace

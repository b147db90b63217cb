#pragma once
// The built vexo2 started as its own process by a normal user (setpriv), with its boxes written
// to a file (VEXO_DIALOG_LOG) instead of shown, on a data folder of its own and a music folder
// of generated files. The test itself runs as root: only then can it become another user.

#include "core/IniFile.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace testing_support {

constexpr int kTracks = 30;

// Every row's id by its file, read-only; empty when the library cannot be read.
inline QMap<QString, int> libraryIds(const QString& file) {
  QMap<QString, int> byFile;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "select file, id from mytable", -1, &statement, nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
      byFile.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                    sqlite3_column_int(statement, 1));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return byFile;
}
constexpr int kNobody = 65534;

struct UserOutcome : ProcessOutcome {
  QString boxes;  // the boxes vexo2 showed
};

// A data folder (VEXO_ROOT) apart from the program, a music folder of generated files
// (music/01.mp3 to music/30.mp3), and a home for the user who runs vexo2. The last view is
// "All", so a start lists every track.
class ProgramAsUser : public ::testing::Test {
protected:
  static constexpr int kTimeoutMs = 60000;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start vexo2 as another user (setpriv)";
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    data = base + QStringLiteral("data");
    QFile::setPermissions(base, QFile::permissions(base) | QFile::ExeOther | QFile::ReadOther);
    for (const char* folder : {"data", "music", "home"}) ASSERT_TRUE(QDir().mkpath(base + folder));
    for (int i = 1; i <= kTracks; ++i) {
      Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Artist %1").arg(i % 4);
      QFile f(track(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(makeMp3(tags));
    }
    QFile ini(base + QStringLiteral("data/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  }

  // More environment for the starts that follow.
  QList<QPair<QString, QString>> moreEnvironment;

  QString library() const { return data + QStringLiteral("/db/vexodb.mdb"); }
  QString track(int i) const { return base + QStringLiteral("music/%1.mp3").arg(i, 2, 10, QChar(u'0')); }

  void giveTo(int uid, const QString& path) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(uid), path}), 0);
  }

  // Starts vexo2 on data as uid, with the login name user when given (else none: USER and LOGNAME
  // unset), through wrapper (a command that runs its last arguments) when given, with vexo2's own
  // arguments; the output and the boxes of this start only. With commands (objectNames,
  // comma-separated), they run once the window is loaded. Each box or question takes the next
  // of answers.
  UserOutcome start(int uid, const QString& user = QString(), const QStringList& wrapper = {},
                    const QString& commands = QString(), const QStringList& answers = {},
                    const QStringList& arguments = {}) {
    return startProgram(QStringLiteral(VEXO2_PROGRAM), uid, user, wrapper, commands, answers, arguments);
  }

  // The same for another program of the suite.
  UserOutcome startProgram(const QString& program, int uid, const QString& user = QString(),
                           const QStringList& wrapper = {}, const QString& commands = QString(),
                           const QStringList& answers = {}, const QStringList& arguments = {}) {
    giveTo(uid, base + QStringLiteral("home"));
    QFile::setPermissions(base + QStringLiteral("home"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString boxes = base + QStringLiteral("boxes.txt");
    QFile::remove(boxes);
    QFile log(boxes);
    log.open(QIODevice::WriteOnly);
    log.setPermissions(QFile::permissions(boxes) | QFile::WriteOther | QFile::ReadOther);
    log.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes);
    if (!commands.isEmpty()) env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), commands);
    if (!answers.isEmpty()) env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), answers.join(u'\n'));
    for (const auto& [name, value] : moreEnvironment) env.insert(name, value);
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("home"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.remove(QStringLiteral("USER"));
    env.remove(QStringLiteral("LOGNAME"));
    if (!user.isEmpty()) {
      env.insert(QStringLiteral("USER"), user);
      env.insert(QStringLiteral("LOGNAME"), user);
    }
    // The other user may not enter the build folder (a clone in root's home): it runs a copy.
    const QString reachable = reachableProgram(program);
    if (reachable.isEmpty()) return {};
    QStringList command = wrapper;
    command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(uid) << QStringLiteral("--regid=%1").arg(uid)
            << QStringLiteral("--clear-groups") << QStringLiteral("--") << reachable << arguments;
    const QString first = command.takeFirst();
    UserOutcome run;
    static_cast<ProcessOutcome&>(run) = runToEnd(first, command, env, kTimeoutMs);
    run.boxes = fileText(boxes);
    return run;
  }

  // vexo2 started on the desktop as the normal user, its status texts written to statusLog()
  // and its boxes to boxesLog() (both made empty), with more environment.
  void startOnDesktop(QProcess& vexo2, const Desktop& desktop, const QList<QPair<QString, QString>>& more = {}) {
    for (const QString& file : {statusLog(), boxesLog()}) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.setPermissions(QFile::permissions(file) | QFile::WriteOther | QFile::ReadOther);
    }
    giveTo(kNobody, base + QStringLiteral("home"));
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_STATUS_LOG"), statusLog());
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxesLog());
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("home"));
    env.remove(QStringLiteral("USER"));
    env.remove(QStringLiteral("LOGNAME"));
    for (const auto& [name, value] : more) env.insert(name, value);
    const QString program = reachableProgram(QStringLiteral(VEXO2_PROGRAM));
    ASSERT_FALSE(program.isEmpty());
    dieWithParent(vexo2);
    vexo2.setProcessEnvironment(env);
    vexo2.setProcessChannelMode(QProcess::MergedChannels);
    vexo2.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program});
    ASSERT_TRUE(vexo2.waitForStarted(10000));
  }
  QString statusLog() const { return base + QStringLiteral("status.log"); }
  QString boxesLog() const { return base + QStringLiteral("boxes.txt"); }

  // The first start, as uid, builds the library of every track.
  void buildLibrary(int uid) {
    giveTo(uid, data);
    const UserOutcome first = start(uid);
    ASSERT_TRUE(first.finished) << qPrintable(first.output);
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.output) << qPrintable(first.boxes);
    ASSERT_EQ(libraryCount(library()), kTracks);
  }

  // Runs statements on the library as the test (root), then gives its files back to the user.
  void onLibrary(const QString& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library().toUtf8().constData(), &db), SQLITE_OK);
    // The program may be writing the library just then: the statements wait for it, as any
    // other program's would.
    sqlite3_busy_timeout(db, 60000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString why = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << qPrintable(why);
    giveTo(kNobody, base + QStringLiteral("data/db"));
  }

  // The library as read from outside the program: a count, the rows, the rows whose every
  // statistic rateEveryTrack gave is still theirs, the files listed more than once, the ids.
  int count(const QString& sql) { return libraryCount(library(), sql.toUtf8().constData()); }
  int rows() { return count(QStringLiteral("select count(*) from mytable")); }
  int statsKept() {
    return count(QStringLiteral("select count(*) from nobody_statstable s, mytable m where s.id = m.id and s.rating = 5 "
                                "and s.playcount = 7 and m.mood = 3"));
  }
  int twice() { return count(QStringLiteral("select count(*) - count(distinct file) from mytable")); }
  QMap<QString, int> ids() { return testing_support::libraryIds(library()); }
  void rateEveryTrack() {
    onLibrary(QStringLiteral("update nobody_statstable set rating = 5, playcount = 7; update mytable set mood = 3"));
  }

  QStringList libraryCompanions() const {
    return QDir(data + QStringLiteral("/db")).entryList({QStringLiteral("vexodb.mdb-*")}, QDir::Files);
  }

  // Names a library by "database" under [options] in the data folder's vexo.ini, as a user does.
  void nameLibrary(const QString& path) {
    ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"), QStringLiteral("database"), path));
    giveTo(kNobody, data);
  }

  QTemporaryDir temp;
  QString base;
  QString data;  // the data folder vexo2 starts on
};

}  // namespace testing_support

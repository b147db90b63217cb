// Each program of the suite with a main window, built, on a desktop of its own (Xvfb and openbox),
// with the windows it can leave open beside its main window opened: the main window closed as its
// close button closes it ends the program within a few seconds, and the library it had open is
// closed (no "-wal" file left beside it). As root, and again as a normal user (uid 65534).

#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/e2e/WaitFor.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using testing_support::waitFor;

constexpr int kTimeoutMs = 60000;
// Guards against a program that runs on; never a measure.
constexpr int kEndMs = 20000;
constexpr int kNobody = 65534;

// A program and the windows it is asked to open beside its main window once that is shown (the
// objectNames of the commands: toolbar buttons, menu and popup menu items).
struct Beside {
  const char* name;
  const char* program;
  const char* commands;
  int windows;  // the windows those commands leave open
};

const Beside kVexo2[] = {
    {"vexo2 alone", VEXO2_PROGRAM, "", 0},
    {"vexo2 with Create Random Playlists from the toolbar", VEXO2_PROGRAM, "randomizer", 1},
    {"vexo2 with Tip Of The Day from the toolbar", VEXO2_PROGRAM, "tips", 1},
    {"vexo2 with Setup Music Folders from the toolbar", VEXO2_PROGRAM, "musicfolders", 1},
    {"vexo2 with Properties from the list's popup menu", VEXO2_PROGRAM, "mnuProperties", 1},
    {"vexo2 with all of them", VEXO2_PROGRAM, "randomizer,tips,musicfolders,mnuProperties", 4},
};

// nookjuke shows no main window (it lives in the notification area): its end is its menu's Exit.
const Beside kCompanions[] = {
    {"vexohub", VEXOHUB_PROGRAM, "", 0},
    {"disctally", DISCTALLY_PROGRAM, "", 0},
    {"disctally with its search window", DISCTALLY_PROGRAM, "search", 1},
    {"versepad", VERSEPAD_PROGRAM, "", 0},
    {"backfill", BACKFILL_PROGRAM, "", 0},
    {"padbank", PADBANK_PROGRAM, "", 0},
};

// The "-wal" files under the folder: a library still open, or one not closed.
QStringList walFiles(const QString& folder) {
  QStringList found;
  for (QDirIterator it(folder, {QStringLiteral("*-wal")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
       it.hasNext();)
    found << it.next();
  return found;
}

bool run(const QString& program, const QStringList& arguments) { return QProcess::execute(program, arguments) == 0; }

class MainWindowEndProcess : public ::testing::Test {
protected:
  void SetUp() override {
    if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    // A normal user reaches the music and a data folder of its own here.
    QFile::setPermissions(base, QFile::permissions(base) | QFile::ExeOther | QFile::ReadOther);
    for (const char* folder : {"data", "music"}) ASSERT_TRUE(QDir().mkpath(base + folder));
    for (int i = 1; i <= 2; ++i) {
      testing_support::Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Band");
      ASSERT_TRUE(testing_support::writeMp3(base + QStringLiteral("music/%1.mp3").arg(i), tags));
    }
    QFile ini(base + QStringLiteral("data/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
    ini.close();
    // The first start builds the library the others open.
    QProcessEnvironment first = desktop.environment();
    first.insert(QStringLiteral("VEXO_ROOT"), base + QStringLiteral("data"));
    first.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    first.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("first-boxes.txt"));
    const auto built = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), {}, first, kTimeoutMs);
    ASSERT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
    ASSERT_EQ(walFiles(base + QStringLiteral("data")).join(u' ').toStdString(), "");
  }

  // Starts the program as uid (0: as the test) over a copy of the data folder, with the windows
  // of `beside` opened, closes its main window through the window manager, and sees the program
  // end and its library closed.
  void closesAndEnds(const Beside& beside, uid_t uid) {
    SCOPED_TRACE(std::string(beside.name) + (uid ? " as a normal user" : ""));
    const QString run = base + QStringLiteral("run%1/").arg(++runs);
    const QString data = run + QStringLiteral("data");
    const QString home = run + QStringLiteral("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(::run(QStringLiteral("cp"), {QStringLiteral("-a"), base + QStringLiteral("data"), data}));
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), run + QStringLiteral("boxes.txt"));
    if (*beside.commands) {
      env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QString::fromLatin1(beside.commands));
      env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
    }
    QString program = QString::fromLatin1(beside.program);
    QStringList arguments;
    if (uid) {
      ASSERT_TRUE(::run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(uid), run}));
      env.insert(QStringLiteral("HOME"), home);
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
      for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR", "USER", "LOGNAME"})
        env.remove(QString::fromLatin1(variable));
      const QString reachable = testing_support::reachableProgram(program);
      ASSERT_FALSE(reachable.isEmpty());
      arguments = {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                   QStringLiteral("--clear-groups"), QStringLiteral("--"), reachable};
      program = QStringLiteral("setpriv");
    }
    // Closed by the window manager, versepad's web engine tears itself down in ways the sanitizer
    // build reports (what it keeps until the process ends, its own sized deletes), all inside the
    // engine, and the report would change the exit code this test reads. What is asked here is
    // whether the program ends; the programs' own tests run under the whole sanitizer check.
    const QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asanOptions.isEmpty() ? QString() : asanOptions + u':') +
                                                   QStringLiteral("detect_leaks=0:new_delete_type_mismatch=0"));
    QProcess started;
    testing_support::dieWithParent(started);
    started.setProcessEnvironment(env);
    started.setProcessChannelMode(QProcess::MergedChannels);
    started.start(program, arguments);
    ASSERT_TRUE(started.waitForStarted(10000));
    struct End {
      QProcess& program;
      ~End() {
        program.kill();
        program.waitForFinished(5000);
      }
    } end{started};
    const qint64 pid = started.processId();  // setpriv becomes the program it starts

    testing_support::ManagedWindows x(desktop.display());
    ASSERT_TRUE(x.connected());
    const xcb_window_t window = waitFor<xcb_window_t>([&] { return x.windowOf(pid); }, kTimeoutMs);
    ASSERT_NE(window, 0u) << "no main window\n" << started.readAll().toStdString();
    ASSERT_TRUE(waitFor<bool>([&] { return x.countOf(pid) >= 1 + beside.windows; }, kTimeoutMs))
        << x.countOf(pid) - 1 << " windows opened beside the main window\n"
        << started.readAll().toStdString() << testing_support::fileText(run + QStringLiteral("boxes.txt")).toStdString();
    // A window the toolkit makes anew while it opens (versepad's, once its web pane is in) is
    // followed to its new one: the main window is the one that stays a second.
    xcb_window_t main = window;
    for (int still = 0; still < 20;) {
      QThread::msleep(50);
      const xcb_window_t now = x.windowOf(pid);
      still = now == main ? still + 1 : 0;
      if (now) main = now;
    }
    desktop.saveScreen(QStringLiteral("main-window-end-%1").arg(runs));

    x.requestClose(main);
    const bool ended = started.waitForFinished(kEndMs);
    EXPECT_TRUE(ended) << "the program ran on after its main window closed; windows left on the screen: "
                       << x.countOf(pid);
    EXPECT_EQ(walFiles(data).join(u' ').toStdString(), "") << "the library was left open";
    if (ended) EXPECT_EQ(started.exitCode(), 0) << started.readAll().toStdString();
  }

  void eachClosesAndEnds(const Beside* table, size_t rows) {
    for (size_t i = 0; i < rows; ++i) {
      closesAndEnds(table[i], 0);
      if (::geteuid() == 0) closesAndEnds(table[i], kNobody);
    }
  }

  testing_support::Desktop desktop;
  QTemporaryDir temp;
  QString base;
  int runs = 0;
};

TEST_F(MainWindowEndProcess, Vexo2EndsWithItsMainWindowWhateverWindowsAreOpenBesideIt) {
  eachClosesAndEnds(kVexo2, std::size(kVexo2));
}

TEST_F(MainWindowEndProcess, EachCompanionEndsWithItsMainWindow) { eachClosesAndEnds(kCompanions, std::size(kCompanions)); }

}  // namespace

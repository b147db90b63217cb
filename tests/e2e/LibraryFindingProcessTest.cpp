// The built vexo2 (and disctally) started as their own processes by a normal user (setpriv): a
// library named by hand on a disk that is away and back, the Stop / Make a New Library box, a
// first start killed during its scan or at its music-folder window. Boxes are written to a file
// (VEXO_DIALOG_LOG), or shown on a desktop of the test's own (Xvfb and openbox) and answered
// with real keys and the window manager's close.

#include "tests/e2e/WaitFor.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/VirtualDisplay.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>

using testing_support::fileText;
using testing_support::libraryCount;

namespace {

using testing_support::kNobody;
using testing_support::kTracks;
using Outcome = testing_support::UserOutcome;

constexpr int kWaitMs = 60000;

// Every folder and file below folder, with each file's bytes: the same map, the same folder.
QMap<QString, QByteArray> snapshot(const QString& folder) {
  QMap<QString, QByteArray> found;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(folder.size());
    QFile f(path);
    found.insert(relative, it.fileInfo().isDir() ? QByteArray("<folder>")
                                                 : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>")));
  }
  return found;
}

QString differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
  QStringList lines;
  for (auto it = after.begin(); it != after.end(); ++it)
    if (!before.contains(it.key())) lines << QStringLiteral("made: ") + it.key();
    else if (before.value(it.key()) != it.value()) lines << QStringLiteral("changed: ") + it.key();
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key())) lines << QStringLiteral("removed: ") + it.key();
  return lines.join(u'\n');
}

// Fails, naming what was made, changed or removed, unless folder is as before.
void expectAsItWas(const QMap<QString, QByteArray>& before, const QString& folder, const char* what) {
  const QString changes = differences(before, snapshot(folder));
  EXPECT_TRUE(changes.isEmpty()) << what << ":\n" << qPrintable(changes);
}

using testing_support::waitFor;

class LibraryFinding : public testing_support::ProgramAsUser {
protected:
  QString settings() const { return data + QStringLiteral("/vexo.ini"); }

  // Names library under [options] "database" as a user writes it by hand: no data folder beside it.
  void nameByHand(const QString& library) {
    ASSERT_TRUE(ini::write(settings(), QStringLiteral("options"), QStringLiteral("database"), library));
    ASSERT_TRUE(ini::removeKey(settings(), QStringLiteral("options"), QStringLiteral("datafolder")));
    giveTo(kNobody, data);
  }

  // vexo2 started as the normal user with env (the program's own settings added), left running.
  void startAsync(QProcess& program, QProcessEnvironment env, const QString& programPath = QStringLiteral(VEXO2_PROGRAM)) {
    giveTo(kNobody, base + QStringLiteral("home"));
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("home"));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "USER", "LOGNAME"})
      env.remove(QString::fromLatin1(variable));
    const QString reachable = testing_support::reachableProgram(programPath);
    ASSERT_FALSE(reachable.isEmpty());
    testing_support::dieWithParent(program);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                                             QStringLiteral("--clear-groups"), QStringLiteral("--"), reachable});
    ASSERT_TRUE(program.waitForStarted(10000));
  }
};

// A library named by hand as ".../db/vexodb.mdb" (the way the README names one) on a disk that is
// not plugged in: its mount point empty, or the disk's folder there without the library. It is
// the library the user named, not an old place of the data folder: vexo2 and disctally say it is
// not there and end with a failure, and Stop leaves the data folder byte for byte as it was (no
// settings written, no backup of them, no folder made). Once the disk is back, its library opens.
TEST_F(LibraryFinding, AHandWrittenLibraryOnADiskThatIsAwayGetsTheBoxAndOpensOnceTheDiskIsBack) {
  buildLibrary(kNobody);
  const QString disk = base + QStringLiteral("usb");
  ASSERT_TRUE(QDir().mkpath(disk));
  giveTo(kNobody, disk);
  const QString named = disk + QStringLiteral("/db/vexodb.mdb");
  nameByHand(named);
  const struct {
    const char* name;
    bool folderThere;
  } rows[] = {
      {"the mount point empty", false},
      {"the disk's folder there, the library not", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.folderThere) {
      ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/db")));
    }
    giveTo(kNobody, disk);
    const QMap<QString, QByteArray> before = snapshot(data);
    const QMap<QString, QByteArray> diskBefore = snapshot(disk);

    const Outcome refused = start(kNobody, {}, {}, {}, {QStringLiteral("Stop")}, {QStringLiteral("away")});
    ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
    EXPECT_EQ(refused.exitCode, 1) << qPrintable(refused.output);
    EXPECT_FALSE(refused.output.contains(QStringLiteral("files listed"))) << "a window on another library";
    for (const QString& said : {named, QStringLiteral("is not there"), QStringLiteral("not plugged in")})
      EXPECT_TRUE(refused.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(refused.boxes);
    EXPECT_EQ(refused.boxes.contains(QStringLiteral("Make a New Library")), r.folderThere) << qPrintable(refused.boxes);
    expectAsItWas(before, data, "the start changed the data folder");

    const Outcome tally = startProgram(QStringLiteral(DISCTALLY_PROGRAM), kNobody);
    ASSERT_TRUE(tally.finished) << qPrintable(tally.output);
    EXPECT_NE(tally.exitCode, 0) << "disctally ended as if it had started";
    for (const QString& said : {named, QStringLiteral("is not there")})
      EXPECT_TRUE(tally.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(tally.boxes);
    expectAsItWas(before, data, "disctally changed the data folder");
    expectAsItWas(diskBefore, disk, "something was made in the disk's place");
  }

  // The disk is back: its library is the one opened, and the data folder's own stays unopened.
  ASSERT_TRUE(QFile::copy(library(), named));
  giveTo(kNobody, disk);
  const Outcome back = start(kNobody, {}, {}, {}, {}, {QStringLiteral("back")});
  ASSERT_TRUE(back.finished) << qPrintable(back.output);
  EXPECT_EQ(back.exitCode, 0) << qPrintable(back.output) << qPrintable(back.boxes);
  EXPECT_EQ(back.boxes, QString());
  EXPECT_EQ(libraryCount(named, "select count(*) from [back_statstable]"), kTracks) << "the disk's library was not opened";
  EXPECT_EQ(libraryCount(library(), "select count(*) from [back_statstable]"), -1) << "the data folder's own was opened";
  EXPECT_EQ(ini::read(settings(), QStringLiteral("options"), QStringLiteral("database")), named);
}

// "Make a New Library" at a folder the user cannot write says so (not that another program holds
// the library), ends with a failure and leaves the data folder as it was.
TEST_F(LibraryFinding, MakeANewLibraryInAFolderTheUserCannotWriteNamesThatCause) {
  buildLibrary(kNobody);
  const QString folder = base + QStringLiteral("root's");
  ASSERT_TRUE(QDir().mkpath(folder));  // root's, 0755: nobody may enter it, not write it
  const QString named = folder + QStringLiteral("/vexodb.mdb");
  nameByHand(named);
  const QMap<QString, QByteArray> before = snapshot(data);
  const Outcome refused = start(kNobody, {}, {}, {}, {QStringLiteral("Make a New Library")});
  ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
  EXPECT_EQ(refused.exitCode, 1) << qPrintable(refused.output);
  // The folder is root's: a chmod of the user's own cannot help, so the box says who can.
  for (const QString& said : {QStringLiteral("cannot be written"), folder, QStringLiteral("only root can change"),
                              QStringLiteral("sudo chown nobody:")})
    EXPECT_TRUE(refused.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(refused.boxes);
  EXPECT_FALSE(refused.boxes.contains(QStringLiteral("chmod u+w"))) << qPrintable(refused.boxes);
  EXPECT_FALSE(refused.boxes.contains(QStringLiteral("another program"))) << qPrintable(refused.boxes);
  EXPECT_FALSE(QFileInfo::exists(named));
  expectAsItWas(before, data, "the start changed the data folder");
}

// A first start killed while it scans the music folders: the library it made is named in the
// settings already, so the next start and disctally find it.
TEST_F(LibraryFinding, AFirstStartKilledDuringItsScanHasStoredItsLibrary) {
  constexpr int kMany = 2000;  // enough that the scan outlasts the kill by far
  for (int i = 0; i < kMany; ++i) {
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Many %1").arg(i);
    ASSERT_TRUE(testing_support::writeMp3(base + QStringLiteral("music/many%1.mp3").arg(i, 4, 10, QChar(u'0')), tags));
  }
  giveTo(kNobody, data);
  ASSERT_TRUE(ini::read(settings(), QStringLiteral("options"), QStringLiteral("database")).isEmpty());

  // The scan's first reading of a music file is seen as it happens.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, (base + QStringLiteral("music")).toLocal8Bit().constData(), IN_OPEN), 0);
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("boxes.txt"));
  env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
  startAsync(program, env);
  bool opened = false;
  alignas(inotify_event) char buffer[8192];
  while (!opened) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, kWaitMs) <= 0) break;
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (!(event->mask & IN_ISDIR) && event->len > 0 && QByteArray(event->name).endsWith(".mp3")) opened = true;
      at += ssize_t(sizeof(inotify_event)) + event->len;
    }
  }
  ::close(watch);
  ::kill(pid_t(program.processId()), SIGKILL);
  program.waitForFinished(kWaitMs);
  ASSERT_TRUE(opened) << "the scan never read a music file\n" << program.readAll().constData();
  ASSERT_TRUE(QFileInfo::exists(library()));
  ASSERT_LT(libraryCount(library()), kTracks + kMany) << "the scan had ended before the kill";

  EXPECT_EQ(ini::read(settings(), QStringLiteral("options"), QStringLiteral("database")), QStringLiteral("db/vexodb.mdb"))
      << "vexo.ini:\n" << qPrintable(fileText(settings()));
  EXPECT_EQ(ini::read(settings(), QStringLiteral("options"), QStringLiteral("datafolder")), data + u'/');
  EXPECT_EQ(ini::read(settings(), QStringLiteral("Musicfolders"), QStringLiteral("folder 0")), base + QStringLiteral("music/"));
}

// The same boxes on a desktop with a window manager, answered as a user does.
class LibraryFindingOnADesktop : public LibraryFinding {
protected:
  void SetUp() override {
    LibraryFinding::SetUp();
    if (IsSkipped()) return;
    desktop = std::make_unique<testing_support::Desktop>();
    if (!desktop->whyNot().isEmpty()) GTEST_SKIP() << desktop->whyNot().toStdString();
    x = std::make_unique<testing_support::ManagedWindows>(desktop->display());
    ASSERT_TRUE(x->connected());
  }

  // vexo2 on the desktop as the normal user, its boxes shown.
  void startShown(QProcess& program) {
    QProcessEnvironment env = desktop->environment();
    env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    startAsync(program, env);
  }

  // The newest box or dialog window of the program titled title, shown; 0 when there is none.
  xcb_window_t boxOf(const QProcess& program, const QString& title) {
    const QString found = desktop->xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(program.processId()),
                                            QStringLiteral("--name"), QStringLiteral("^") + title + u'$'});
    xcb_window_t box = 0;
    for (const QString& id : found.split(u'\n', Qt::SkipEmptyParts))
      if (x->isDialog(xcb_window_t(id.toULong()))) box = xcb_window_t(id.toULong());
    return box;
  }

  // Gives window the focus and waits until it has it.
  void focus(xcb_window_t window) {
    x->activate(window);
    waitFor<bool>([&] {
      return desktop->xdotool({QStringLiteral("getwindowfocus")}).toULong() == window;
    }, 10000);
  }

  std::unique_ptr<testing_support::Desktop> desktop;
  std::unique_ptr<testing_support::ManagedWindows> x;
};

// Esc and the title bar's close on the Stop / Make a New Library box both mean Stop: the program
// ends with a failure and the data folder is byte for byte as it was.
TEST_F(LibraryFindingOnADesktop, EscAndTheTitleBarsCloseOnTheLibraryBoxMeanStop) {
  buildLibrary(kNobody);
  const QString disk = base + QStringLiteral("usb");
  ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/db")));
  giveTo(kNobody, disk);
  nameByHand(disk + QStringLiteral("/db/vexodb.mdb"));
  const QMap<QString, QByteArray> before = snapshot(data);
  for (const char* how : {"Esc", "the title bar's close"}) {
    SCOPED_TRACE(how);
    QProcess program;
    startShown(program);
    const xcb_window_t box = waitFor<xcb_window_t>([&] { return boxOf(program, QStringLiteral("vexo2")); });
    ASSERT_NE(box, 0u) << "no box\n" << program.readAll().constData();
    if (QByteArray(how) == "Esc") {
      focus(box);
      desktop->xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    } else {
      x->requestClose(box);
    }
    ASSERT_TRUE(program.waitForFinished(kWaitMs)) << "the box stayed";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(program.readAll().contains("files listed"));
    expectAsItWas(before, data, "the start changed the data folder");
    EXPECT_FALSE(QFileInfo::exists(disk + QStringLiteral("/db/vexodb.mdb")));
  }
}

// A first start killed while its music-folder window is open asks again at the next start, and a
// mistyped folder left with Alt+X gets its box while the window stays open for the right one.
TEST_F(LibraryFindingOnADesktop, AStartWithNoMusicFolderAsksForOneAndAMistypedFolderKeepsTheWindow) {
  // No music folder in the settings: a first start.
  QFile file(settings());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[lastview]\ntreeviewnode=All\n");
  file.close();
  giveTo(kNobody, data);
  const QString title = QStringLiteral("Setup Music Library");
  {
    QProcess killed;
    startShown(killed);
    ASSERT_NE(waitFor<xcb_window_t>([&] { return boxOf(killed, title); }), 0u) << killed.readAll().constData();
    ::kill(pid_t(killed.processId()), SIGKILL);
    killed.waitForFinished(kWaitMs);
  }
  ASSERT_TRUE(QFileInfo::exists(library()));

  QProcess program;
  startShown(program);
  // The window again, not the main window over an empty library.
  xcb_window_t window = 0;
  waitFor<bool>([&] {
    window = boxOf(program, title);
    return window != 0 || x->windowOf(program.processId()) != 0 || program.waitForFinished(0) ||
           program.state() == QProcess::NotRunning;
  });
  ASSERT_NE(window, 0u) << "the start did not ask for a music folder\n" << program.readAll().constData();

  focus(window);
  desktop->xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), base + QStringLiteral("nowhere")});
  desktop->xdotool({QStringLiteral("key"), QStringLiteral("alt+x")});
  const xcb_window_t box = waitFor<xcb_window_t>([&] { return boxOf(program, QStringLiteral("vexo2")); });
  ASSERT_NE(box, 0u) << "no box for the mistyped folder";
  focus(box);
  desktop->xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(waitFor<bool>([&] { return boxOf(program, QStringLiteral("vexo2")) == 0; })) << "the box stayed";

  // Still there: the folder typed now is the one the library is made of.
  ASSERT_EQ(boxOf(program, title), window) << "the window closed after the box";
  focus(window);
  desktop->xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), base + QStringLiteral("music")});
  desktop->xdotool({QStringLiteral("key"), QStringLiteral("alt+x")});
  ASSERT_TRUE(program.waitForFinished(kWaitMs));
  const QString output = QString::fromLocal8Bit(program.readAll());
  EXPECT_EQ(program.exitCode(), 0) << qPrintable(output);
  EXPECT_TRUE(output.contains(QStringLiteral("vexo2: %1 files listed").arg(kTracks))) << qPrintable(output);
  EXPECT_EQ(ini::read(settings(), QStringLiteral("Musicfolders"), QStringLiteral("folder 0")), base + QStringLiteral("music/"));
}

}  // namespace

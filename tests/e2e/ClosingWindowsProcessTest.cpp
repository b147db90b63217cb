// Every window of the suite that Exit, Esc and the close box close, on a desktop of the test's own
// (Xvfb and openbox), the programs run by a normal user. Each program lists its own registry of
// such windows, and the test opens each one there and closes it with a real click on Exit, a real
// Esc and the window manager's close request, while its settings cannot be stored: the data
// folder turned read-only to the user, the settings file another user's, the data disk turned
// read-only (as the superuser, who can make one), and another program holding the settings'
// lock. Every window closes every way, and its program goes on answering. The options window
// with another player picked says in the status bar and the error log that the player was not
// stored and why, keeps the player stored, and closes.
//
// Run as the superuser, the programs run as uid 65534; run as a normal user, as that user. With
// VEXO_SCREENSHOTS naming a folder, the screen is saved there while a window is up.

#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/e2e/WaitFor.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/HungLockHolder.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

using namespace testing_support;

constexpr int kTimeoutMs = 60000;
constexpr int kNobody = 65534;

// Where the player "Winamp" is in vexo2's options window, from its top left corner.
constexpr int kWinampX = 30;
constexpr int kWinampY = 136;

bool asRoot() { return ::geteuid() == 0; }

// The worlds in which a window's settings cannot be stored.
enum class World { FolderReadOnly, FileOfAnotherUser, DiskReadOnly, LockHeld };
const char* nameOf(World w) {
  switch (w) {
    case World::FolderReadOnly: return "the data folder is read-only to the user";
    case World::FileOfAnotherUser: return "the settings file is another user's";
    case World::DiskReadOnly: return "the data disk turned read-only";
    case World::LockHeld: return "another program holds the settings' lock";
  }
  return "";
}

enum class Way { Exit, Esc, CloseBox };
const char* nameOf(Way w) {
  switch (w) {
    case Way::Exit: return "Exit";
    case Way::Esc: return "Esc";
    case Way::CloseBox: return "the close box";
  }
  return "";
}

struct Program {
  const char* name;
  QString path;
  QString settings;  // its settings file, in the data folder
  bool needsLibrary;
  // A program of the notification area: no window of its own, its icon in the tray host's.
  bool inTray = false;
};

// The login name the programs run under: the normal user's, as the superuser runs them.
QString userName() {
  const passwd* pw = ::getpwuid(::geteuid() == 0 ? uid_t(kNobody) : ::geteuid());
  return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// A program of the suite on the desktop over a data folder of its own, its lines read as they come.
class Running {
public:
  Running(const Desktop& desktop, const Program& program, const QString& base, const QString& data) : data_(data) {
    status_ = base + QStringLiteral("status.log");
    for (const QString& file : {status_, base + QStringLiteral("boxes.txt")}) {
      QFile f(file);
      f.open(QIODevice::WriteOnly);
      f.setPermissions(QFile::permissions(file) | QFile::WriteOther | QFile::ReadOther);
    }
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_TEST_WINDOWS"), QStringLiteral("1"));
    env.insert(QStringLiteral("VEXO_STATUS_LOG"), status_);
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("boxes.txt"));
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("home/.config"));
    // The user's own runtime folder (a program's single-instance lock lives there).
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("home/runtime"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    const QString reachable = reachableProgram(program.path);
    dieWithParent(process_);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (asRoot())
      process_.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                                                 QStringLiteral("--clear-groups"), QStringLiteral("--"), reachable});
    else
      process_.start(reachable, {});
    process_.waitForStarted(10000);
  }
  ~Running() {
    process_.kill();
    process_.waitForFinished(10000);
  }

  qint64 pid() const { return process_.processId(); }
  bool running() const { return process_.state() == QProcess::Running; }
  void send(const QString& line) {
    process_.write((line + u'\n').toUtf8());
    process_.waitForBytesWritten(5000);
  }
  // The first line from the mark on that starts with prefix, once it came; empty when it did not.
  QString lineAfter(qsizetype& mark, const QString& prefix, int ms = kTimeoutMs) {
    QString found;
    waitFor<bool>(
        [&] {
          read();
          for (qsizetype at = mark; at < lines_.size(); ++at)
            if (lines_.at(at).startsWith(prefix)) {
              found = lines_.at(at);
              mark = at + 1;
              return true;
            }
          return process_.state() != QProcess::Running;
        },
        ms);
    return found;
  }
  qsizetype mark() {
    read();
    return lines_.size();
  }
  QString output() {
    read();
    return lines_.join(u'\n');
  }
  QString status() const { return fileText(status_); }

private:
  void read() {
    process_.waitForReadyRead(20);
    pending_ += QString::fromLocal8Bit(process_.readAll());
    qsizetype end;
    while ((end = pending_.indexOf(u'\n')) >= 0) {
      lines_ << pending_.left(end);
      pending_.remove(0, end + 1);
    }
  }

  QProcess process_;
  QString data_, status_, pending_;
  QStringList lines_;
};

class ClosingWindowsProcess : public ::testing::Test {
protected:
  void SetUp() override {
    if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
    x.emplace(desktop.display());
    ASSERT_TRUE(x->connected());
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    QFile::setPermissions(base, QFile::permissions(base) | QFile::ExeOther | QFile::ReadOther);
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("music")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("home/runtime")));
    QFile::setPermissions(base + QStringLiteral("home/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int i = 1; i <= 3; ++i) {
      Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Band");
      QFile f(base + QStringLiteral("music/%1.mp3").arg(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(makeMp3(tags));
    }
    giveToUser(base + QStringLiteral("home"));
  }

  void giveToUser(const QString& path) {
    if (asRoot())
      ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(kNobody), path}), 0);
  }

  // A data folder for the program: its settings naming the music folder, and a library where
  // it needs one. On a disk of its own when one can be made.
  void prepareData(const Program& program, const QString& data) {
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/db")));
    QFile ini(data + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[options]\nshowerrors=0\n").arg(base).toUtf8());
    ini.close();
    if (program.needsLibrary)
      ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), data + QStringLiteral("/db/vexodb.mdb")));
    // Every program's settings file is there from the start, as after a first run: the tray
    // player's names the user's favourite list, so it does not ask for one.
    if (!QFileInfo::exists(program.settings)) {
      QFile f(program.settings);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      if (program.inTray) {
        QFile list(base + QStringLiteral("music/fav.m3u"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((base + QStringLiteral("music/1.mp3\r\n")).toUtf8());
        f.write(QStringLiteral("[%1]\r\nFavPlayList=%2music/fav.m3u\r\nPlaylistFolder=%2music/\r\nusewallpaper=0\r\n")
                    .arg(userName(), base)
                    .toUtf8());
      }
    }
    giveToUser(data);
  }

  // Makes the world hold; undone when the returned holder ends (a disk turned read-only stays so).
  struct Held {
    std::function<void()> undo;
    std::optional<HungLockHolder> lock;
    ~Held() {
      lock.reset();
      if (undo) undo();
    }
  };
  void makeHold(World world, const QString& data, const QString& settings, FailingDisk* disk, Held& held) {
    switch (world) {
      case World::FolderReadOnly:
        ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                    QFile::ReadOther | QFile::ExeOther));
        held.undo = [data] {
          QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        };
        break;
      case World::FileOfAnotherUser:
        // As the superuser, the file becomes root's; a normal user can only take its own write bit.
        if (asRoot()) ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("0:0"), settings}), 0);
        ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                                        (asRoot() ? QFile::WriteOwner : QFile::Permissions())));
        held.undo = [this, settings] {
          QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
          giveToUser(settings);
        };
        break;
      case World::DiskReadOnly:
        ASSERT_TRUE(disk && disk->turnReadOnly());
        break;
      case World::LockHeld:
        held.lock.emplace(settings);
        ASSERT_TRUE(held.lock->holds());
        break;
    }
  }

  // Opens the window through the program's registry and waits until it is on the screen: its
  // X window, and where its Exit button is.
  struct Shown {
    xcb_window_t window = 0;
    QPoint exit;
  };
  Shown open(Running& program, const QString& name) {
    qsizetype mark = program.mark();
    program.send(QStringLiteral("open ") + name);
    const QString line = program.lineAfter(mark, QStringLiteral("shown "));
    Shown shown;
    const QStringList parts = line.split(u' ');
    EXPECT_EQ(parts.value(1).toStdString(), name.toStdString()) << "the window did not come up\n"
                                                                 << program.output().toStdString();
    if (parts.size() != 4 || parts.at(1) != name) return shown;
    shown.exit = QPoint(parts.at(2).toInt(), parts.at(3).toInt());
    waitFor<bool>([&] { return (shown.window = x->dialogOf(program.pid())) != 0; }, kTimeoutMs);
    return shown;
  }

  // Closes the window the way given, as a user does it on the screen.
  void close(const Shown& shown, Way way) {
    const QString id = QString::number(shown.window);
    switch (way) {
      case Way::Exit:
        desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(shown.exit.x()),
                         QString::number(shown.exit.y()), QStringLiteral("click"), QStringLiteral("1")});
        break;
      case Way::Esc:
        x->activate(shown.window);
        waitFor<bool>([&] { return desktop.xdotool({QStringLiteral("getactivewindow")}) == id; }, 5000);
        desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        break;
      case Way::CloseBox:
        x->requestClose(shown.window);
        break;
    }
  }

  // Whether the window has gone from the screen and its program said it closed.
  bool closed(Running& program, const QString& name, qsizetype& mark) {
    const bool said = !program.lineAfter(mark, QStringLiteral("closed ") + name, 20000).isEmpty();
    return said && waitFor<bool>([&] { return x->dialogOf(program.pid()) == 0; }, 20000);
  }

  Desktop desktop;
  std::optional<ManagedWindows> x;
  QTemporaryDir temp;
  QString base;
};

TEST_F(ClosingWindowsProcess, EveryWindowClosesEveryWayWhileItsSettingsCannotBeStored) {
  const QList<Program> programs = {
      {"vexo2", QStringLiteral(VEXO2_PROGRAM), QStringLiteral("vexo.ini"), false},
      {"disctally", QStringLiteral(DISCTALLY_PROGRAM), QStringLiteral("vexo.ini"), true},
      {"versepad", QStringLiteral(VERSEPAD_PROGRAM), QStringLiteral("vexolyriceditor.ini"), false},
      {"vexohub", QStringLiteral(VEXOHUB_PROGRAM), QStringLiteral("vexover.ini"), false},
      {"backfill", QStringLiteral(BACKFILL_PROGRAM), QStringLiteral("vexo.ini"), false},
      {"padbank", QStringLiteral(PADBANK_PROGRAM), QStringLiteral("SoundBoard.ini"), false},
      {"nookjuke", QStringLiteral(NOOKJUKE_PROGRAM), QStringLiteral("nookjuke.ini"), false, true},
  };
  // The tray player's icon lives in a notification area: trayer's, on the test's desktop.
  QProcess trayer;
  dieWithParent(trayer);
  trayer.setProcessEnvironment(desktop.environment());
  trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                          QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                                          QStringLiteral("28")});
  const bool trayHost = trayer.waitForStarted(5000) && !trayer.waitForFinished(1000);
  ASSERT_TRUE(trayHost) << "trayer did not start (scripts/install-deps installs it): "
                        << trayer.readAllStandardError().toStdString();
  // Each way under each kind of failure: the settings unwritable (in turn, each shape of it) and
  // the lock held.
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    const QString data = base + QString::fromLatin1(p.name);
    std::optional<FailingDisk> disk;
    if (asRoot()) {
      disk.emplace(data, 16, QStringLiteral("%1:%1").arg(kNobody));
      if (!disk->whyNot().isEmpty()) disk.reset();
    }
    Program program = p;
    program.settings = data + u'/' + p.settings;
    prepareData(program, data);
    if (HasFatalFailure()) return;
    Running running(desktop, program, base, data);
    ASSERT_TRUE(running.running()) << "did not start";
    qsizetype mark = running.mark();
    running.send(QStringLiteral("list"));
    const QString listed = running.lineAfter(mark, QStringLiteral("windows:"));
    ASSERT_FALSE(listed.isEmpty()) << "the program did not list its windows\n" << running.output().toStdString();
    const QStringList names = listed.mid(QStringLiteral("windows:").size()).trimmed().split(u',', Qt::SkipEmptyParts);
    if (names.isEmpty()) continue;
    if (!p.inTray)
      ASSERT_TRUE(waitFor<bool>([&] { return x->windowOf(running.pid()) != 0; }, kTimeoutMs))
          << "the main window did not come up\n" << running.output().toStdString();

    const QList<World> unwritable = disk ? QList<World>{World::FolderReadOnly, World::FileOfAnotherUser, World::DiskReadOnly}
                                         : QList<World>{World::FolderReadOnly, World::FileOfAnotherUser};
    for (const QString& name : names) {
      int round = 0;
      for (const Way way : {Way::Exit, Way::Esc, Way::CloseBox}) {
        // The lock held; then the settings unwritable, each way in another shape of it.
        World shape = unwritable.at(round++ % unwritable.size());
        // The disk turns read-only for good: only the last round of the program meets it.
        if (shape == World::DiskReadOnly && name != names.last()) shape = World::FolderReadOnly;
        for (const World world : {World::LockHeld, shape}) {
          SCOPED_TRACE(name.toStdString() + ", " + nameOf(world) + ", " + nameOf(way));
          Held held;
          makeHold(world, data, program.settings, disk ? &*disk : nullptr, held);
          if (HasFatalFailure()) return;
          const Shown shown = open(running, name);
          ASSERT_NE(shown.window, 0u) << "the window is not on the screen\n" << running.output().toStdString();
          desktop.saveScreen(QStringLiteral("closing-%1-%2").arg(QString::fromLatin1(p.name), name));
          qsizetype after = running.mark();
          close(shown, way);
          ASSERT_TRUE(closed(running, name, after)) << "the window stayed open\n" << running.output().toStdString();
        }
      }
    }
    ASSERT_TRUE(running.running()) << running.output().toStdString();
  }
}

TEST_F(ClosingWindowsProcess, APlayerThatCannotBeStoredIsToldAndTheOptionsWindowCloses) {
  const Program program{"vexo2", QStringLiteral(VEXO2_PROGRAM), base + QStringLiteral("data/vexo.ini"), false};
  const QString data = base + QStringLiteral("data");
  prepareData(program, data);
  if (HasFatalFailure()) return;
  Running running(desktop, program, base, data);
  ASSERT_TRUE(waitFor<bool>([&] { return x->windowOf(running.pid()) != 0; }, kTimeoutMs))
      << "the main window did not come up\n" << running.output().toStdString();
  const QString log = data + QStringLiteral("/logs/errorlog.txt");
  const QString stored = iniValue(program.settings, QStringLiteral("options"), QStringLiteral("playermode"));
  const struct {
    World world;
    Way way;
  } rounds[] = {{World::FolderReadOnly, Way::Exit}, {World::FileOfAnotherUser, Way::Esc}, {World::LockHeld, Way::CloseBox}};
  for (const auto& [world, way] : rounds) {
    SCOPED_TRACE(std::string(nameOf(world)) + ", " + nameOf(way));
    Held held;
    makeHold(world, data, program.settings, nullptr, held);
    if (HasFatalFailure()) return;
    const Shown shown = open(running, QStringLiteral("frmOptions"));
    ASSERT_NE(shown.window, 0u);
    // Another player, picked with a click.
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(shown.window),
                     QString::number(kWinampX), QString::number(kWinampY), QStringLiteral("click"), QStringLiteral("1")});
    desktop.saveScreen(QStringLiteral("closing-options-winamp"));
    qsizetype after = running.mark();
    close(shown, way);
    const QString told = running.lineAfter(after, QStringLiteral("told: "), 20000).mid(6);
    // What was not stored, and why: a reason in brackets (the lock, when another program holds it).
    const QString reason = told.section(u'(', 1).section(u')', 0, 0);
    EXPECT_TRUE(told.contains(QStringLiteral("\"Player\" was not changed")) && !reason.trimmed().isEmpty() &&
                (world != World::LockHeld || reason.contains(QStringLiteral("lock"))))
        << "told: " << told.toStdString() << '\n' << running.output().toStdString();
    ASSERT_TRUE(closed(running, QStringLiteral("frmOptions"), after)) << "the window stayed open";
    EXPECT_TRUE(waitFor<bool>([&] { return running.status().contains(told); }, 20000)) << running.status().toStdString();
    EXPECT_TRUE(waitFor<bool>([&] { return fileText(log).contains(told); }, 20000)) << fileText(log).toStdString();
    EXPECT_EQ(iniValue(program.settings, QStringLiteral("options"), QStringLiteral("playermode")), stored);
  }
}

}  // namespace

#include "platform/system/Autostart.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a check that
// some text is absent also passes when there is no file.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// XDG_CONFIG_HOME in a temporary folder for the test's lifetime.
class ConfigHome : public ::testing::Test {
protected:
  // The old value is saved in the initializer list, before the body overwrites it. The "config"
  // folder is only named here, not created, so a successful write has to make the folders itself.
  ConfigHome() : saved_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8()); }
  ~ConfigHome() override {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; testing for null keeps the two apart when restoring.
    if (saved_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", saved_);
  }
  QTemporaryDir dir;

private:
  QByteArray saved_;
};

TEST_F(ConfigHome, AutostartEntryRunsExactlyTheProgram) {
  const QString entry = sys::autostart::entryPath(QStringLiteral("nookjukeTrayApp"));
  EXPECT_EQ(entry, dir.path() + QStringLiteral("/config/autostart/nookjukeTrayApp.desktop"));
  // The second path gathers the characters that shells and desktop entries treat specially:
  // blanks, both quotes, dollar, backquote, percent and backslash.
  const QString programs[] = {
      QStringLiteral("/opt/vexo/bin/nookjuke"),
      QStringLiteral("/home/a b/it's \"my\" $HOME `x` 100%/back\\slash/nookjuke"),
  };
  // Both programs are written under the same id, so the second write replaces the first and the
  // entry read after the loop is that of the awkward path.
  for (const QString& program : programs) {
    SCOPED_TRACE(program.toStdString());
    QString error;
    ASSERT_TRUE(sys::autostart::write(QStringLiteral("nookjukeTrayApp"), QStringLiteral("nookjuke"), program, true, &error))
        << error.toStdString();
    EXPECT_EQ(sys::autostart::read(QStringLiteral("nookjukeTrayApp")), program);
    // A list of exactly one element proves both that the quoting is undone and that the blanks do
    // not split the path.
    EXPECT_EQ(sys::autostart::parseExec(sys::autostart::execArgument(program)), QStringList{program});
  }
  const QByteArray text = readAll(entry);
  EXPECT_TRUE(text.contains("Type=Application\n"));
  EXPECT_TRUE(text.contains("Name=nookjuke\n"));
  EXPECT_TRUE(text.contains("Hidden=false\n"));
  // The blank is inside quotes and "$" escaped: no shell word splitting or expansion is possible.
  EXPECT_TRUE(text.contains(R"(Exec="/home/a b/it's \\"my\\" \\$HOME \\`x\\` 100%%/back\\\\slash/nookjuke")")) << text.constData();
}

// A data folder apart from the program's goes with the entry as one quoted "env" argument, so
// the session starts the program on the same data folder whatever its name holds.
TEST_F(ConfigHome, AutostartEntryCarriesTheEnvironmentThroughEnv) {
  const QString id = QStringLiteral("nookjukeTrayApp");
  const QString program = QStringLiteral("/opt/vexo bin/nookjuke");
  const QString data = QStringLiteral("VEXO_ROOT=/home/a b/it's $HOME 100%/data/");
  ASSERT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), program, true, nullptr, {data}));
  const QByteArray text = readAll(sys::autostart::entryPath(id));
  // Two layers of escaping meet here. Quoting an argument turns $ into \$, and the string rules of
  // the entry then double the backslash, giving \\$; a percent sign becomes %%. The program goes
  // through sh as "$@" because env takes any leading argument with an equals sign for a variable,
  // so a path such as /tools=2/nookjuke would never be run.
  EXPECT_TRUE(text.contains(R"(Exec=env "VEXO_ROOT=/home/a b/it's \\$HOME 100%%/data/" sh -c "exec \\"\\$@\\"" sh "/opt/vexo bin/nookjuke")" "\n"))
      << text.constData();
  EXPECT_EQ(sys::autostart::read(id), program);
  EXPECT_EQ(sys::autostart::readEnvironment(id), QStringList{data});

  // Without one the entry starts the program alone, as before.
  ASSERT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), program, true));
  // Neither the id, the name nor the program path contains "env", so finding it could only mean
  // that the wrapper of the previous write was left behind.
  EXPECT_FALSE(readAll(sys::autostart::entryPath(id)).contains("env"));
  EXPECT_EQ(sys::autostart::read(id), program);
  EXPECT_TRUE(sys::autostart::readEnvironment(id).isEmpty());
}

// Each row's program lies in a folder of the test whose name holds the row's characters; the
// entry must read back as written, and started by GLib's own desktop-entry launcher (gio) it must
// run exactly that program with exactly that data folder.
TEST_F(ConfigHome, AutostartEntryWithTheDataFolderStartsTheProgramWhateverItsPathHolds) {
  const struct {
    const char* name;
    QString folder;  // below the test's folder
    QString data;    // the VEXO_ROOT value
  } rows[] = {
      {"equals sign", QStringLiteral("tools=2"), QStringLiteral("/srv/data=1/")},
      {"equals sign first", QStringLiteral("=x/a=b"), QStringLiteral("=/d=")},
      {"blanks", QStringLiteral("my tools  two"), QStringLiteral("/home/a b/data/")},
      {"quotes", QStringLiteral("it's \"q\""), QStringLiteral("/d/it's \"q\"/")},
      {"backslash", QStringLiteral("back\\slash\\"), QStringLiteral("/d\\e\\")},
      {"dollar and backquote", QStringLiteral("$HOME `id` ${x}"), QStringLiteral("/d/$HOME/`id`")},
      {"percent", QStringLiteral("100% %f %%u"), QStringLiteral("/d/50%/%U")},
      {"all at once", QStringLiteral("a=b \"c\" \\d $e %f 'g'"), QStringLiteral("/x=y \"z\" \\ $H %u/")},
  };
  const QString id = QStringLiteral("nookjukeTrayApp");
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const QString folder = dir.path() + QStringLiteral("/programs/") + r.folder;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/nookjuke");
    const QString out = dir.path() + QStringLiteral("/started.txt");
    {
      QFile stub(program);
      ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
      // The stub reports its own path and the VEXO_ROOT it received. It writes to a second name
      // and renames that when finished, so the polling below never sees a half-written report.
      stub.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$VEXO_ROOT\" > \"$STARTED.new\" && mv \"$STARTED.new\" \"$STARTED\"\n");
      stub.close();
      stub.setPermissions(stub.permissions() | QFile::ExeOwner);
    }
    // With data "/srv/data=1/" the pair is "VEXO_ROOT=/srv/data=1/": only the first equals sign
    // separates name from value.
    const QString pair = QStringLiteral("VEXO_ROOT=") + r.data;
    QString error;
    ASSERT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), program, true, &error, {pair})) << qPrintable(error);
    EXPECT_EQ(sys::autostart::read(id).toStdString(), program.toStdString()) << "Run at Start up would show unticked";
    EXPECT_EQ(sys::autostart::readEnvironment(id).join(u'|').toStdString(), pair.toStdString());

    if (gio.isEmpty()) continue;
    // The report of the previous row must go, or the wait below would end at once on the old text.
    QFile::remove(out);
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STARTED"), out);
    // With the variable taken out of the launcher's environment, the value the stub reports can
    // only come from the entry. STARTED is inherited and tells the stub where to write.
    env.remove(QStringLiteral("VEXO_ROOT"));
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(gio, {QStringLiteral("launch"), sys::autostart::entryPath(id)});
    ASSERT_TRUE(launcher.waitForFinished(10000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAll().constData();
    // The launcher may end before the program it started has written its report, so this polls
    // every 20 ms for up to 5 s.
    for (int waited = 0; !QFile::exists(out) && waited < 5000; waited += 20) QThread::msleep(20);
    EXPECT_EQ(readAll(out).toStdString(), (program + u'\n' + r.data + u'\n').toStdString())
        << "the entry started something else";
  }
  // Skipping only after the loop lets the read-back checks of each row run even without gio.
  if (gio.isEmpty()) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed: the entries were read back, not started";
}

TEST_F(ConfigHome, SwitchedOffEntryStaysHidden) {
  const QString id = QStringLiteral("nookjukeTrayApp");
  // Off with no entry: nothing to hide, nothing written.
  EXPECT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), QString(), false));
  EXPECT_FALSE(QFile::exists(sys::autostart::entryPath(id)));

  ASSERT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), QStringLiteral("/opt/nookjuke"), true));
  // Switching off passes no program, yet the entry must keep an Exec line and be marked hidden
  // instead of being deleted.
  ASSERT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), QString(), false));
  const QByteArray text = readAll(sys::autostart::entryPath(id));
  EXPECT_TRUE(text.contains("Hidden=true\n"));
  EXPECT_FALSE(text.contains("Hidden=false"));
  EXPECT_TRUE(text.contains("Exec="));
  // Hidden decides here: the entry still has its Exec line, but reads as no program.
  EXPECT_EQ(sys::autostart::read(id), QString());

  ASSERT_TRUE(sys::autostart::write(id, QStringLiteral("nookjuke"), QStringLiteral("/opt/nookjuke"), true));
  EXPECT_EQ(sys::autostart::read(id), QStringLiteral("/opt/nookjuke"));
}

TEST_F(ConfigHome, AutostartWriteThatFailsSaysSo) {
  // A file where the folder should be.
  QFile blocker(dir.path() + QStringLiteral("/config/autostart"));
  // The fixture does not create the config folder, and without it the blocking file could not be
  // opened for writing.
  QDir().mkpath(dir.path() + QStringLiteral("/config"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString error;
  EXPECT_FALSE(sys::autostart::write(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("/opt/x"), true, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(sys::autostart::read(QStringLiteral("x")), QString());
}

// The lock is tied to the data folder, not to the program name alone: the same name locks again in
// another folder, and a second object is refused even within one process.
TEST(SingleInstance, OneCopyPerDataFolder) {
  QTemporaryDir a, b;
  sys::SingleInstance first(QStringLiteral("nookjuke-test"), a.path());
  sys::SingleInstance second(QStringLiteral("nookjuke-test"), a.path());
  sys::SingleInstance other(QStringLiteral("nookjuke-test"), b.path());
  ASSERT_TRUE(first.tryLock());
  EXPECT_FALSE(second.tryLock());
  EXPECT_TRUE(other.tryLock());
  first.unlock();
  EXPECT_FALSE(QFile::exists(first.lockPath()));
  EXPECT_TRUE(second.tryLock());
}

TEST(SingleInstance, DeadProcessLockIsTakenOver) {
  QTemporaryDir a;
  sys::SingleInstance instance(QStringLiteral("nookjuke-test"), a.path());
  // A lock left by a process that no longer runs (pid 2^22 + 1 is beyond Linux's pid_max).
  QFile stale(instance.lockPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  // The lines are pid, program name and host name. The host is this machine's, since a pid says
  // nothing about whether a process on another machine is alive.
  stale.write("4194305\nnookjuke\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  stale.close();
  EXPECT_TRUE(instance.tryLock());
}

// Records what would reach the desktop.
class RecordingDesktop : public sys::DesktopSystem {
public:
  QString desktop;
  QByteArray xfceListing;
  QStringList commands;  // program and arguments joined by "|"
  QString script;
  QImage rootPicture;
  bool rootWorks = true;

  QString currentDesktop() const override { return desktop; }
  // Each command is recorded and reported as successful. Output is filled only for a listing (-l);
  // otherwise the caller's buffer stays as it was.
  bool run(const QString& program, const QStringList& arguments, QByteArray* output, QString*) override {
    commands.append((QStringList{program} + arguments).join(u'|'));
    if (output && arguments.contains(QStringLiteral("-l"))) *output = xfceListing;
    return true;
  }
  bool evaluatePlasmaScript(const QString& s, QString*) override {
    script = s;
    return true;
  }
  // The picture is recorded even when rootWorks is false, so a refused call still leaves a trace.
  bool setRootPixmap(const QImage& picture, QString* error) override {
    rootPicture = picture;
    if (!rootWorks && error) *error = QStringLiteral("No X11 display");
    return rootWorks;
  }
};

// Provides a real, decodable picture whose path holds a blank and an apostrophe, the characters
// that each desktop's command has to quote in its own way.
class WallpaperTest : public ::testing::Test {
protected:
  WallpaperTest() {
    QDir().mkpath(dir.path() + QStringLiteral("/my pics"));
    picture = dir.path() + QStringLiteral("/my pics/it's blue.jpg");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    image.save(picture, "JPG");
  }
  QTemporaryDir dir;
  QString picture;
  RecordingDesktop desktop;
};

TEST_F(WallpaperTest, EachDesktopGetsItsOwnExactCommand) {
  const QString encodedFolder = QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded);
  // gsettings parses the value as a quoted string. The blank is percent-encoded as %20, but an
  // apostrophe is legal in a URL and stays, so it needs a backslash inside the single quotes.
  const QString uri = u'\'' + encodedFolder + QStringLiteral("/my%20pics/it\\'s%20blue.jpg'");
  {
    desktop.desktop = QStringLiteral("ubuntu:GNOME");
    EXPECT_TRUE(sys::setWallpaper(picture, desktop).ok);
    EXPECT_EQ(desktop.commands,
              (QStringList{QStringLiteral("gsettings|set|org.gnome.desktop.background|picture-uri|") + uri,
                           QStringLiteral("gsettings|set|org.gnome.desktop.background|picture-uri-dark|") + uri}));
  }
  {
    // The recorder accumulates commands, so those of the GNOME step must go before checking that
    // KDE is served by a script alone.
    desktop.commands.clear();
    desktop.desktop = QStringLiteral("KDE");
    EXPECT_TRUE(sys::setWallpaper(picture, desktop).ok);
    EXPECT_TRUE(desktop.commands.isEmpty());
    EXPECT_TRUE(desktop.script.contains(QStringLiteral("d.writeConfig(\"Image\", \"file://\" + \"") + dir.path() +
                                        QStringLiteral("/my pics/it's blue.jpg\");")))
        << desktop.script.toStdString();
    EXPECT_TRUE(desktop.script.contains(QStringLiteral("org.kde.image")));
  }
  {
    desktop.desktop = QStringLiteral("XFCE");
    // Two monitors have a last-image property and one also has a color-style: the listing must
    // lead to exactly two set commands, in its order, with color-style left alone.
    desktop.xfceListing =
        "/backdrop/screen0/monitorVirtual-1/workspace0/color-style\n"
        "/backdrop/screen0/monitorVirtual-1/workspace0/last-image\n"
        "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n";
    EXPECT_TRUE(sys::setWallpaper(picture, desktop).ok);
    EXPECT_EQ(desktop.commands,
              (QStringList{QStringLiteral("xfconf-query|-c|xfce4-desktop|-l"),
                           QStringLiteral("xfconf-query|-c|xfce4-desktop|-p|/backdrop/screen0/monitorVirtual-1/"
                                          "workspace0/last-image|-s|") + picture,
                           QStringLiteral("xfconf-query|-c|xfce4-desktop|-p|/backdrop/screen0/monitorHDMI-1/"
                                          "workspace0/last-image|-s|") + picture}));
  }
}

TEST_F(WallpaperTest, OtherDesktopsGetTheRootWindowAndFailuresAreSaid) {
  desktop.desktop = QStringLiteral("LXQt");
  EXPECT_TRUE(sys::setWallpaper(picture, desktop).ok);
  // JPEG is lossy, so pure blue may come back slightly off; 250 of 255 leaves room for that.
  EXPECT_GE(desktop.rootPicture.pixelColor(4, 4).blue(), 250);
  EXPECT_TRUE(desktop.commands.isEmpty());

  desktop.rootWorks = false;
  const sys::WallpaperResult noWay = sys::setWallpaper(picture, desktop);
  EXPECT_FALSE(noWay.ok);
  EXPECT_TRUE(noWay.message.contains(QStringLiteral("could not be set"))) << noWay.message.toStdString();

  // Not a picture: nothing reaches the desktop.
  desktop.rootPicture = QImage();
  // The name ends in .jpg but the content is text, so the refusal has to come from reading the
  // file, not from its suffix.
  const QString notAPicture = dir.path() + QStringLiteral("/text.jpg");
  QFile text(notAPicture);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  // GNOME would normally be sent commands, and the root picture was just reset, so the last two
  // checks cover both routes to the desktop.
  desktop.desktop = QStringLiteral("GNOME");
  const sys::WallpaperResult unreadable = sys::setWallpaper(notAPicture, desktop);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_TRUE(unreadable.message.contains(QStringLiteral("cannot be read")));
  EXPECT_TRUE(desktop.commands.isEmpty());
  EXPECT_TRUE(desktop.rootPicture.isNull());
}

}  // namespace

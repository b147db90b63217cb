#pragma once
// An X server (Xvfb) for one test, on a display number it picks itself (free, even with tests
// running side by side). It and every child given dieWithParent die with the test, so a killed
// or crashed test leaves no display or program behind. The server is asked to end (SIGTERM) and
// waited for, also when the test dies, so it removes its socket and lock file in /tmp itself.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace testing_support {

inline void dieWithParent(QProcess& process, int signal = SIGKILL) {
  process.setChildProcessModifier([signal] { ::prctl(PR_SET_PDEATHSIG, signal); });
}

class VirtualDisplay {
public:
  explicit VirtualDisplay(const QString& screen = QStringLiteral("1280x1024x24")) {
    dieWithParent(server_, SIGTERM);
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(10000)) return;
    QElapsedTimer waited;
    waited.start();
    while (!server_.canReadLine() && waited.elapsed() < 20000 && server_.state() == QProcess::Running)
      server_.waitForReadyRead(500);
    const QByteArray line = server_.readLine().trimmed();
    if (!line.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(line);
  }
  ~VirtualDisplay() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) {
      server_.kill();
      server_.waitForFinished(5000);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  QString display() const { return display_; }
  QString errors() { return QString::fromLocal8Bit(server_.readAllStandardError()); }

private:
  QProcess server_;
  QString display_;
};

// A desktop for one test: a display of its own with a window manager (openbox) on it, so windows
// get frames, focus and stacking as on a user's screen, and xdotool to drive it. When any of it
// cannot run, whyNot() says why (the test skips with that reason).
class Desktop {
public:
  // screen: the size and depth of the display, as Xvfb takes it ("800x600x24").
  explicit Desktop(const QString& screen = QStringLiteral("1280x1024x24")) : x_(screen) {
    for (const char* program : {"Xvfb", "openbox", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        whyNot_ = QString::fromLatin1(program) + QStringLiteral(" is not installed (scripts/install-deps installs it)");
        return;
      }
    if (x_.display().isEmpty()) {
      whyNot_ = QStringLiteral("Xvfb did not start: ") + x_.errors();
      return;
    }
    if (!session_.isValid()) {
      whyNot_ = QStringLiteral("no temporary folder for the session");
      return;
    }
    const QString runtime = session_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("DISPLAY"), x_.display());
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The window manager keeps its settings and cache in the session's folder.
    QProcessEnvironment wmEnv = env_;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
      wmEnv.insert(QString::fromLatin1(variable), session_.path());
    const QString ready = session_.filePath(QStringLiteral("wm-ready"));
    dieWithParent(wm_);
    wm_.setProcessEnvironment(wmEnv);
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    wm_.start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    if (!wm_.waitForStarted(5000)) {
      whyNot_ = QStringLiteral("openbox did not start");
      return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(ready) && wm_.state() == QProcess::Running && waited.elapsed() < 20000)
      QThread::msleep(50);
    if (!QFileInfo::exists(ready)) whyNot_ = QStringLiteral("openbox did not come up: ") + QString::fromLocal8Bit(wm_.readAll());
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  }
  ~Desktop() {
    wm_.kill();
    wm_.waitForFinished(5000);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Empty when the desktop is up.
  QString whyNot() const { return whyNot_; }
  // ":N", or empty when the server did not start.
  QString display() const { return x_.display(); }
  // The environment of a program on this desktop (its display, a runtime folder, Qt on X).
  QProcessEnvironment environment() const { return env_; }
  // Runs xdotool with these arguments against the desktop; its standard output, trimmed.
  QString xdotool(const QStringList& arguments) const {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  }
  // With VEXO_SCREENSHOTS naming a folder, saves the screen there as "<name>.png"; nothing
  // otherwise.
  void saveScreen(const QString& name) const {
    const QString folder = qEnvironmentVariable("VEXO_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    QProcess shot;
    shot.setProcessEnvironment(env_);
    shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + u'/' + name + QStringLiteral(".png")});
    shot.waitForFinished(20000);
  }

private:
  VirtualDisplay x_;
  QTemporaryDir session_;
  QProcessEnvironment env_;
  QProcess wm_;
  QString whyNot_;
};

}  // namespace testing_support

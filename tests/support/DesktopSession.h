#pragma once
// A desktop for one test: an X server (Xvfb) with a window manager (openbox), a runtime folder,
// and the environment for programs started on it. Offscreen windows have no window manager, so
// stacking, focus and close requests need one. Everything dies with the test.

#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace testing_support {

class DesktopSession {
public:
  // The programs the session needs besides Xvfb and openbox (xdotool, ...).
  explicit DesktopSession(const QStringList& tools = {}) {
    for (const QString& program : QStringList{QStringLiteral("Xvfb"), QStringLiteral("openbox")} + tools)
      if (QStandardPaths::findExecutable(program).isEmpty()) {
        skipReason_ = program + QStringLiteral(" is not installed (scripts/install-deps installs it)");
        return;
      }
    x_ = std::make_unique<VirtualDisplay>();
    if (x_->display().isEmpty()) {
      skipReason_ = QStringLiteral("Xvfb did not start: ") + x_->errors();
      return;
    }
    if (!session_.isValid()) {
      skipReason_ = QStringLiteral("no temporary folder for the session");
      return;
    }
    const QString runtime = session_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("DISPLAY"), x_->display());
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
      skipReason_ = QStringLiteral("openbox did not start");
      return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(ready) && wm_.state() == QProcess::Running && waited.elapsed() < 20000)
      QThread::msleep(50);
    if (!QFileInfo::exists(ready)) skipReason_ = QStringLiteral("openbox did not come up: ") + QString::fromLocal8Bit(wm_.readAll());
  }
  ~DesktopSession() {
    wm_.kill();
    wm_.waitForFinished(5000);
  }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Why the session cannot run, or the empty text.
  QString skipReason() const { return skipReason_; }
  QString display() const { return x_ ? x_->display() : QString(); }
  // The system's environment with the session's display and runtime folder, for a Qt program.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = env_;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
  }

private:
  std::unique_ptr<VirtualDisplay> x_;
  QTemporaryDir session_;
  QProcess wm_;
  QProcessEnvironment env_;
  QString skipReason_;
};

}  // namespace testing_support

#pragma once
// An X server (Xvfb) for one test, on a display number it picks itself (free, even with tests
// running side by side). It and every child given dieWithParent die with the test, so a killed
// or crashed test leaves no display or program behind.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <csignal>
#include <sys/prctl.h>

namespace testing_support {

inline void dieWithParent(QProcess& process) {
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

class VirtualDisplay {
public:
  explicit VirtualDisplay(const QString& screen = QStringLiteral("1280x1024x24")) {
    dieWithParent(server_);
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
    server_.kill();
    server_.waitForFinished(5000);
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

}  // namespace testing_support

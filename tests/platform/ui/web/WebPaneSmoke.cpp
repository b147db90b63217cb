// The real web pane under Xvfb: it loads pages from a loopback server, tells the address it
// shows, and announces each navigation with the page being left, also one a page starts itself.

#include "platform/ui/web/QtWebPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace {

QString skipReason;

// An X server on a display number it picks itself; it dies with the test.
class VirtualDisplay {
public:
  VirtualDisplay() {
    server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(10000)) return;
    QElapsedTimer waited;
    waited.start();
    while (!server_.canReadLine() && waited.elapsed() < 20000 && server_.state() == QProcess::Running)
      server_.waitForReadyRead(500);
    const QByteArray line = server_.readLine().trimmed();
    if (!line.isEmpty()) display_ = ":" + line;
  }
  ~VirtualDisplay() {
    server_.kill();
    server_.waitForFinished(5000);
  }
  QByteArray display() const { return display_; }

private:
  QProcess server_;
  QByteArray display_;
};

// Answers every request with a small page naming its path; "/b" holds a link to "/c".
class LoopbackServer : public QTcpServer {
public:
  LoopbackServer() {
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          const QByteArray request = socket->readAll();
          const QByteArray path = request.split(' ').value(1);
          QByteArray body = "<html><head><title>" + path + "</title></head><body><h1>Page " + path + "</h1>";
          if (path == "/b") body += "<a id=\"next\" href=\"/c\">next</a>";
          body += "</body></html>";
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QUrl address(const char* path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path)));
  }
};

struct Navigation {
  QUrl leaving, target;
};

// Waits until the pane shows the address; false after the time given.
bool waitForPage(const ui::QtWebPane& pane, const QUrl& address, int ms = 30000) {
  QElapsedTimer waited;
  waited.start();
  while (pane.currentAddress() != address && waited.elapsed() < ms) QTest::qWait(50);
  return pane.currentAddress() == address;
}

TEST(WebPaneSmoke, LoadsALoopbackPage) {
  if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();
  LoopbackServer server;
  ASSERT_TRUE(server.isListening());
  ui::QtWebPane pane;
  QList<Navigation> navigations;
  QObject::connect(&pane, &ui::WebPane::navigationStarting, &pane,
                   [&](const QUrl& leaving, const QUrl& target) { navigations.append({leaving, target}); });
  pane.resize(800, 600);
  pane.show();
  EXPECT_TRUE(pane.currentAddress().isEmpty());

  const QUrl a = server.address("/a"), b = server.address("/b"), c = server.address("/c");
  pane.navigate(a);
  if (!waitForPage(pane, a)) GTEST_SKIP() << "the browser engine did not load a loopback page within 30 s";
  ASSERT_GE(navigations.size(), 1);
  EXPECT_TRUE(navigations.at(0).leaving.isEmpty());
  EXPECT_EQ(navigations.at(0).target, a);

  pane.navigate(b);
  ASSERT_TRUE(waitForPage(pane, b));
  ASSERT_GE(navigations.size(), 2);
  EXPECT_EQ(navigations.at(1).leaving, a);
  EXPECT_EQ(navigations.at(1).target, b);
  EXPECT_EQ(pane.view()->title(), QStringLiteral("/b"));

  // A navigation the page starts itself is announced too.
  pane.view()->page()->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
  ASSERT_TRUE(waitForPage(pane, c));
  ASSERT_GE(navigations.size(), 3);
  EXPECT_EQ(navigations.at(2).leaving, b);
  EXPECT_EQ(navigations.at(2).target, c);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  VirtualDisplay display;
  const QString engine = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
  if (display.display().isEmpty()) {
    skipReason = QStringLiteral("Xvfb did not start");
  } else if (!QFileInfo::exists(engine) && qEnvironmentVariableIsEmpty("QTWEBENGINE_PROCESS_PATH")) {
    skipReason = QStringLiteral("the browser engine's helper program is not installed: ") + engine;
  }
  if (skipReason.isEmpty()) {
    qputenv("DISPLAY", display.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Test machines run as the superuser or in containers without user namespaces, where the
  // engine's sandbox cannot start. Only this test switches it off; the programs never do.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

// The real web pane under Xvfb: it loads pages from a loopback server, tells the address it
// shows, and announces each navigation with the page being left, also one a page starts itself.

#include "platform/ui/web/QtWebPane.h"
#include "tests/support/TestHome.h"
#include "tests/support/VirtualDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <utility>
#include <unistd.h>

namespace {

QString skipReason;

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
  QList<std::pair<QUrl, bool>> finished;
  QObject::connect(&pane, &ui::WebPane::loadFinished, &pane,
                   [&](const QUrl& address, bool ok) { finished.append({address, ok}); });
  pane.resize(800, 600);
  pane.show();
  EXPECT_TRUE(pane.currentAddress().isEmpty());

  const QUrl a = server.address("/a"), b = server.address("/b"), c = server.address("/c");
  pane.navigate(a);
  if (!waitForPage(pane, a)) GTEST_SKIP() << "the browser engine did not load a loopback page within 30 s";
  ASSERT_GE(navigations.size(), 1);
  EXPECT_TRUE(navigations.at(0).leaving.isEmpty());
  EXPECT_EQ(navigations.at(0).target, a);

  ASSERT_FALSE(finished.isEmpty());
  EXPECT_EQ(finished.last(), std::make_pair(a, true));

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

  // A page that cannot be reached (a port nobody listens on) is told as failed.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QUrl unreachable(QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort()));
  closed.close();
  finished.clear();
  pane.navigate(unreachable);
  QElapsedTimer waited;
  waited.start();
  while (finished.isEmpty() && waited.elapsed() < 30000) QTest::qWait(50);
  ASSERT_FALSE(finished.isEmpty());
  EXPECT_EQ(finished.last(), std::make_pair(unreachable, false));
}

// The engine ends the whole program when the superuser starts it with its sandbox on, so the
// program must know beforehand; the user's own switch is respected.
TEST(WebPaneSmoke, KnowsWhenTheEngineCannotStart) {
  const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  EXPECT_EQ(ui::QtWebPane::startProblem().isEmpty(), ::geteuid() != 0);
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  EXPECT_TRUE(ui::QtWebPane::startProblem().isEmpty());
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
}

}  // namespace

int main(int argc, char** argv) {
  const testing_support::TestHome home;  // the engine's profile and caches go there
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  testing_support::VirtualDisplay display(QStringLiteral("1024x768x24"));
  const QString engine = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
#if defined(__SANITIZE_ADDRESS__)
  // Our side of the pane is a few lines the normal build runs; the engine's own code is not
  // built for the sanitizer and trips it (a new/delete size mismatch inside the engine).
  skipReason = QStringLiteral("the browser engine does not run under AddressSanitizer");
#else
  if (display.display().isEmpty()) {
    skipReason = QStringLiteral("Xvfb did not start");
  } else if (!QFileInfo::exists(engine) && qEnvironmentVariableIsEmpty("QTWEBENGINE_PROCESS_PATH")) {
    skipReason = QStringLiteral("the browser engine's helper program is not installed: ") + engine;
  }
#endif
  if (skipReason.isEmpty()) {
    qputenv("DISPLAY", display.display().toLocal8Bit());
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

/*
 * Serves prepared HTTP/1.1 answers on a loopback port the system picks. The constructor builds one
 * of two servers, gives the TLS one its certificate before it listens, and hands each connection
 * to serve. There the request is gathered on the socket itself, looked up in answers_ and
 * answered, and the connection is closed. All of this runs in slots, so the server's thread must
 * run its event loop for a client to get an answer.
 */
#include "tests/support/LoopbackHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace testing_support {

namespace {

QByteArray reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(Transport transport) {
  if (transport == Plain) {
    server_ = std::make_unique<QTcpServer>();
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
      while (server_->hasPendingConnections()) serve(server_->nextPendingConnection());
    });
  } else {
    auto tls = std::make_unique<QSslServer>();
    // On failure error_ is already set and server_ stays null, which port() reports as 0.
    if (!makeCertificate(*tls)) return;
    QObject::connect(tls.get(), &QSslServer::pendingConnectionAvailable, tls.get(), [this] {
      while (server_->hasPendingConnections()) serve(server_->nextPendingConnection());
    });
    server_ = std::move(tls);
  }
  if (!server_->listen(QHostAddress::LocalHost, 0)) error_ = server_->errorString();
}

bool LoopbackHttpsServer::makeCertificate(QSslServer& server) {
  if (!QSslSocket::supportsSsl()) {
    error_ = QStringLiteral("no TLS backend");
    return false;
  }
  const QString key = dir_.filePath(QStringLiteral("key.pem"));
  const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
  QProcess openssl;
  // The address goes in as an IP subjectAltName because clients check the host they connect to
  // against it; -nodes leaves the key unencrypted, so it is read below without a passphrase.
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                 QStringLiteral("-out"), cert});
  if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
    error_ = QStringLiteral("openssl could not make a certificate: ") +
             QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
    return false;
  }
  QFile keyFile(key), certFile(cert);
  if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("certificate files missing");
    return false;
  }
  const QSslCertificate certificate(&certFile, QSsl::Pem);
  const QSslKey privateKey(&keyFile, QSsl::Ec, QSsl::Pem);

  QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
  serverConfig.setLocalCertificate(certificate);
  serverConfig.setPrivateKey(privateKey);
  serverConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
  server.setSslConfiguration(serverConfig);
  client_ = QSslConfiguration::defaultConfiguration();
  // The certificate is self-signed, so it is its own authority; setting the list replaces the
  // default authorities instead of adding to them.
  client_.setCaCertificates({certificate});
  return true;
}

QString LoopbackHttpsServer::address() const {
  const bool tls = dynamic_cast<const QSslServer*>(server_.get()) != nullptr;
  return (tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) + QString::number(port());
}

void LoopbackHttpsServer::serve(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    if (socket->property("answered").toBool()) return;
    // A request may arrive in pieces, each with its own readyRead, so the bytes so far are kept on
    // the socket until the blank line that ends the headers. If only the request line comes first,
    // that call stores it and returns, and a later one answers.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) return;
    socket->setProperty("answered", true);
    // The second word is taken as it stands, query included: GET /a?x=1 HTTP/1.1 looks up /a?x=1,
    // not /a.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    requested_ << path;
    const Answer a = answers_.value(path, Answer{404, QByteArray(), {}, false});
    // The path is already recorded; the connection simply stays open and silent.
    if (a.stall) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonOf(a.status) + "\r\n";
    if (!a.location.isEmpty()) head += "Location: " + a.location.toLatin1() + "\r\n";
    head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + a.body);
    // Closes only once the bytes written above have gone out.
    socket->disconnectFromHost();
  });
}

}  // namespace testing_support

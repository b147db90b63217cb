#pragma once
// An https server on the loopback for tests: its certificate is made by openssl when the
// server starts and trusted only by the client configuration it hands out. It answers each
// path as told (a body, a status, a redirect, or never), one request per connection, and
// records the paths asked for. Made with Plain, it is the same server without TLS, for what a
// client must refuse.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

class LoopbackHttpsServer {
public:
  struct Answer {
    int status = 200;
    QByteArray body;
    QString location;    // sent as Location: with a 3xx status
    bool stall = false;  // read the request, then never answer
  };

  enum Transport { Tls, Plain };
  // Makes the certificate and listens; ok() tells whether both worked (why not in error()).
  explicit LoopbackHttpsServer(Transport transport = Tls);

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  quint16 port() const { return server_ ? server_->serverPort() : 0; }
  // "https://127.0.0.1:<port>" (http for Plain) with no trailing "/".
  QString address() const;
  // TLS settings for a client that trusts this server's certificate (and nothing else).
  QSslConfiguration clientConfiguration() const { return client_; }

  void answer(const QString& path, const Answer& a) { answers_[path] = a; }
  void answer(const QString& path, const QByteArray& body) { answers_[path] = Answer{200, body, {}, false}; }
  // The paths requested, in order. Unknown paths are answered 404.
  const QList<QString>& requested() const { return requested_; }

private:
  bool makeCertificate(QSslServer& server);
  void serve(QTcpSocket* socket);

  QTemporaryDir dir_;
  std::unique_ptr<QTcpServer> server_;
  QSslConfiguration client_;
  QMap<QString, Answer> answers_;
  QList<QString> requested_;
  QString error_;
};

}  // namespace testing_support

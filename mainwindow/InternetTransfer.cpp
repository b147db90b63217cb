/*
 * Turns Qt's asynchronous network access into a blocking fetch: a local event loop runs until the
 * reply finishes. Other events still arrive during that wait, among them a second request, which
 * busy_ turns away. Every redirect target passes the same https test as the first address.
 */
#include "mainwindow/InternetTransfer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

bool isHttps(const QUrl& url) {
  return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
         !url.host().isEmpty();
}

}  // namespace

InternetTransfer::InternetTransfer() : manager_(std::make_unique<QNetworkAccessManager>()) {}

InternetTransfer::~InternetTransfer() = default;

std::optional<QByteArray> InternetTransfer::OpenURL(const QString& address, QString* error) {
  const auto fail = [error](const QString& reason) -> std::optional<QByteArray> {
    if (error) *error = reason;
    return std::nullopt;
  };
  if (busy_) return fail(QStringLiteral("A transfer is still running"));
  const QUrl url(address, QUrl::StrictMode);
  if (!isHttps(url)) return fail(QStringLiteral("Not an https address: ") + address);

  busy_ = true;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(stallTimeoutMs_);
  if (ssl_) request.setSslConfiguration(*ssl_);

  QNetworkReply* reply = manager_->get(request);
  QString refused;
  // Under the user-verified policy Qt holds each redirect until redirectAllowed is emitted, so a
  // target is judged before it is contacted.
  QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &refused](const QUrl& target) {
    if (isHttps(target)) {
      Q_EMIT reply->redirectAllowed();
      return;
    }
    refused = QStringLiteral("Redirect to a non-https address refused: ") + target.toString();
    reply->abort();
  });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply already finished would not signal again, and the loop would never quit.
  if (!reply->isFinished()) loop.exec();

  std::optional<QByteArray> result;
  // The abort leaves an error on the reply too, so the refusal is tested first; otherwise the
  // caller would read of a cancelled operation.
  if (!refused.isEmpty()) {
    fail(refused);
  } else if (reply->error() != QNetworkReply::NoError) {
    fail(reply->errorString());
  } else {
    result = reply->readAll();
  }
  reply->deleteLater();
  busy_ = false;
  return result;
}

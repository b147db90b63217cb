#pragma once
// The main window's Internet transfer control: fetches one https address whole, waiting on a
// local event loop so the window keeps painting, and says whether a fetch is still running.

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <memory>
#include <optional>

class QNetworkAccessManager;

class InternetTransfer {
public:
  InternetTransfer();
  ~InternetTransfer();
  InternetTransfer(const InternetTransfer&) = delete;
  InternetTransfer& operator=(const InternetTransfer&) = delete;

  // True while a fetch runs; a fetch asked for meanwhile fails at once.
  bool StillExecuting() const { return busy_; }

  // The resource's bytes, or nothing with the reason in *error. Only https is fetched, and a
  // redirect is followed only to another https address: whatever we download may end up
  // being run, so it never travels in the clear. A server error status is a failure.
  std::optional<QByteArray> OpenURL(const QString& address, QString* error = nullptr);

  // How long a transfer may receive nothing before it fails (a stalled server would otherwise
  // hold the window forever).
  void setStallTimeout(int milliseconds) { stallTimeoutMs_ = milliseconds; }
  int stallTimeout() const { return stallTimeoutMs_; }

  // The TLS settings of every fetch; the system's defaults unless set. Tests trust their own
  // loopback server's certificate here, and nowhere else.
  void setSslConfiguration(const QSslConfiguration& config) { ssl_ = config; }

private:
  std::unique_ptr<QNetworkAccessManager> manager_;
  std::optional<QSslConfiguration> ssl_;
  int stallTimeoutMs_ = 30000;
  bool busy_ = false;
};

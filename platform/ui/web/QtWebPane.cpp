/*
 * Hosts a Qt WebEngine view and translates its page's events into the pane's own signals. A
 * request for the main frame is announced together with the address still held in shown_, and that
 * field moves on only when a load finishes. Loads asked for through navigate() and links followed
 * in the page both pass through the same page object.
 */
#include "platform/ui/web/QtWebPane.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <unistd.h>

namespace ui {

namespace {
// Announces each navigation of the main page before it starts, and opens links meant for a new
// window in the pane itself.
class AnnouncingPage : public QWebEnginePage {
public:
  using Announce = std::function<void(const QUrl& target)>;
  AnnouncingPage(Announce announce, QObject* parent) : QWebEnginePage(parent), announce_(std::move(announce)) {}

protected:
  // Subframes load without an announcement, since the page being shown does not change for them.
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (isMainFrame) announce_(url);
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  }
  // Returning this page makes the engine load the target here; a null result would drop the link.
  QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
  Announce announce_;
};
}  // namespace

QtWebPane::QtWebPane(QWidget* parent) : WebPane(parent), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  auto* page = new AnnouncingPage([this](const QUrl& target) { Q_EMIT navigationStarting(shown_, target); }, view_);
  view_->setPage(page);
  connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool) { shown_ = page->url(); });
  // Started and stopped states match neither branch, so a load cut short emits nothing.
  connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) Q_EMIT loadFinished(info.url(), true);
    else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) Q_EMIT loadFinished(info.url(), false);
  });
}

QtWebPane::~QtWebPane() = default;

QString QtWebPane::startProblem() {
  if (::geteuid() != 0) return {};
  // An unset or non-numeric value reads as 0 and leaves the check in force.
  if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0) return {};
  if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ').contains(QStringLiteral("--no-sandbox"))) return {};
  return QStringLiteral("Web pages are not shown for the superuser: the browser engine will not run as root with its "
                        "sandbox on.");
}

void QtWebPane::navigate(const QUrl& address) { view_->page()->load(address); }

}  // namespace ui

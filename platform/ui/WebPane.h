#pragma once
// An embedded web page: it goes to an address, tells the address it shows, and announces every
// navigation as it starts, with the address being left. The real pane (platform/ui/web) is a
// browser engine; FakeWebPane stands in for it in tests.

#include <QUrl>
#include <QWidget>

namespace ui {

class WebPane : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;
  ~WebPane() override;

  virtual void navigate(const QUrl& address) = 0;
  // The address of the page shown; empty before the first one.
  virtual QUrl currentAddress() const = 0;

Q_SIGNALS:
  // At the start of every navigation of the main page (asked for or followed from a page):
  // leaving is the address shown until then (empty before the first page), target where it goes.
  void navigationStarting(const QUrl& leaving, const QUrl& target);
  // When a page of the main frame has loaded (ok) or failed to load (the pane shows its own
  // error page); a load cut short by the next navigation tells nothing.
  void loadFinished(const QUrl& address, bool ok);
};

}  // namespace ui

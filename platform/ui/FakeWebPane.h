#pragma once
// A web pane for tests: it loads nothing, records each address it is sent to, and announces the
// navigation as the real pane does.

#include "platform/ui/WebPane.h"

#include <QList>

namespace ui {

class FakeWebPane : public WebPane {
  Q_OBJECT
public:
  using WebPane::WebPane;

  void navigate(const QUrl& address) override;
  QUrl currentAddress() const override { return current_; }

  // Every address navigated to, oldest first.
  const QList<QUrl>& visited() const { return visited_; }
  // Ends the load of the current page as the real pane would: loaded or failed.
  void finishLoading(bool ok) { Q_EMIT loadFinished(current_, ok); }

private:
  QUrl current_;
  QList<QUrl> visited_;
};

}  // namespace ui

#pragma once
// A web pane that loads nothing and shows a message in place of pages: for a program whose
// browser engine cannot start here, so that the rest of its window still works.

#include "platform/ui/WebPane.h"

class QLabel;

namespace ui {

class BlankWebPane : public WebPane {
  Q_OBJECT
public:
  explicit BlankWebPane(const QString& message = QString(), QWidget* parent = nullptr);

  void navigate(const QUrl&) override {}
  QUrl currentAddress() const override { return {}; }

private:
  QLabel* message_;
};

}  // namespace ui

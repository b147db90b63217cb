#pragma once
// The web pane on Qt WebEngine. The program must set Qt::AA_ShareOpenGLContexts before it
// creates its QApplication.

#include "platform/ui/WebPane.h"

class QWebEngineView;

namespace ui {

class QtWebPane : public WebPane {
  Q_OBJECT
public:
  explicit QtWebPane(QWidget* parent = nullptr);
  ~QtWebPane() override;

  // Why the engine cannot start in this process (it ends the whole program when it tries), or
  // the empty text. The superuser's engine refuses its sandbox, and the program never switches
  // that off itself: the user may, with QTWEBENGINE_DISABLE_SANDBOX=1.
  static QString startProblem();

  void navigate(const QUrl& address) override;
  QUrl currentAddress() const override { return shown_; }

  QWebEngineView* view() const { return view_; }

private:
  QWebEngineView* view_;
  // The page last loaded: the engine's own address already names the next page while a
  // navigation is under way.
  QUrl shown_;
};

}  // namespace ui

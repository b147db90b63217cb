#include "platform/ui/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <xcb/xcb.h>

namespace ui {

bool fitToScreen(QWidget* window, const std::function<void(int)>& narrowing) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
  const QScreen* shown = window->screen();
  if (!shown) return false;
  const QRect room = shown->availableGeometry();
  const QRect frame = window->frameGeometry();
  const QSize margins = frame.size() - window->size();
  const QSize fitted = window->size().boundedTo(room.size() - margins);
  if (fitted.width() < window->width() && narrowing) narrowing(fitted.width());
  if (fitted != window->size()) window->resize(fitted);
  // The frame's top left corner, moved so that the whole frame lies on the screen.
  const QSize outer = window->size() + margins;
  const QPoint corner(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
                      std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
  if (corner != frame.topLeft()) window->move(corner);
  return window->isVisible() && !margins.isNull();
}

namespace {

// How often a window just shown or restored looks whether it lies whole on the screen: the
// window manager frames and places it a moment later, often with no event to say so. It looks
// until the frame is there (or gives up when no window manager frames it), then a while longer,
// as the window manager may still move it.
constexpr int kLookMs = 50;
constexpr int kLooksForTheFrame = 600;
constexpr int kLooksWhenFramed = 60;
// Looks in a row that find the window another size on the display server than the size asked for
// before it is asked for again.
constexpr int kLooksBeforeAskingAgain = 4;

xcb_connection_t* x11Connection() {
  if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The window's size in the display's pixels.
QSize devicePixels(const QWidget* window, QSize size) {
  const qreal ratio = window->devicePixelRatioF();
  return {int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))};
}

// The size the X server gives the window now; none where that cannot be asked.
std::optional<QSize> serverSize(const QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window->internalWinId()) return std::nullopt;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->internalWinId())), nullptr);
  if (!geometry) return std::nullopt;
  const QSize size(geometry->width, geometry->height);
  std::free(geometry);
  return size;
}

class ScreenWatch : public QObject {
public:
  explicit ScreenWatch(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    looker_.setInterval(kLookMs);
    connect(&looker_, &QTimer::timeout, this, [this] {
      ++looks_;
      if (framedLooks_ > 0 ? looks_ - framedLooks_ >= kLooksWhenFramed : looks_ >= kLooksForTheFrame) looker_.stop();
      look();
      if (framedLooks_ > 0) insistOnSize();
    });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
        // Fitted without its frame at once, and with it once the window manager has placed it.
        fitToScreen(window_);
        watch(false);
        break;
      case QEvent::Resize:
        placed_ = true;
        look();
        break;
      case QEvent::Move:
      case QEvent::WindowActivate:
        look();
        break;
      case QEvent::WindowStateChange:
        // Back from maximized, the window manager gives the window its former place, which
        // may lie beyond a screen that changed meanwhile.
        if (static_cast<QWindowStateChangeEvent*>(event)->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
          watch(true);
        break;
      default:
        break;
    }
    return false;
  }

private:
  // Watches for a while; when restored, only once the window has its former size back.
  void watch(bool restored) {
    placed_ = !restored;
    looks_ = 0;
    framedLooks_ = 0;
    looker_.start();
  }
  // The window framed and placed: fitted when it does not lie whole on the screen, and left to
  // the user once it does.
  void look() {
    if (!looker_.isActive() || !placed_ || !window_->isVisible()) return;
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect frame = window_->frameGeometry();
    if (frame.size() == window_->size() || !window_->screen()) return;  // no frame yet
    if (framedLooks_ == 0) framedLooks_ = std::max(looks_, 1);
    if (window_->screen()->availableGeometry().contains(frame)) return;
    fitToScreen(window_);
  }

  // A window manager that is still taking the window in may drop a resize asked for meanwhile
  // and say nothing: the toolkit then takes the size asked for as the window's, and the window
  // stays as large as it was, beyond the screen. Asked for again, at the server itself, once the
  // server has kept the other size for a few looks (a slow window manager just answers twice).
  void insistOnSize() {
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const std::optional<QSize> shown = serverSize(window_);
    const QSize wanted = devicePixels(window_, window_->size());
    if (!shown || *shown == wanted) {
      unlikeLooks_ = 0;
      return;
    }
    if (++unlikeLooks_ < kLooksBeforeAskingAgain) return;
    unlikeLooks_ = 0;
    const uint32_t size[] = {uint32_t(wanted.width()), uint32_t(wanted.height())};
    xcb_connection_t* c = x11Connection();
    xcb_configure_window(c, xcb_window_t(window_->internalWinId()), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(c);
  }

  QWidget* window_;
  QTimer looker_;
  int looks_ = 0;
  int framedLooks_ = 0;  // the look that first saw the frame
  int unlikeLooks_ = 0;  // looks in a row that found the server's size another
  bool placed_ = false;
};

}  // namespace

void keepOnScreen(QWidget* window) { new ScreenWatch(window); }

}  // namespace ui

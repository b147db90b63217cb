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

namespace {

// Fits the window whose frame is there (the frame's widths beside the window as margins): no
// larger than the screen's free area, and moved so that it lies whole in it.
bool fitFrame(QWidget* window, const QRect& frame, const QSize& margins, const std::function<void(int)>& narrowing) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
  const QScreen* shown = window->screen();
  if (!shown) return false;
  const QRect room = shown->availableGeometry();
  const QSize fitted = window->size().boundedTo(room.size() - margins);
  if (fitted.width() < window->width() && narrowing) narrowing(fitted.width());
  if (fitted != window->size()) window->resize(fitted);
  // The frame's top left corner, moved so that the whole frame lies on the screen.
  const QSize outer = window->size() + margins;
  const QPoint corner(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
                      std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
  if (corner != frame.topLeft()) {
    // The toolkit skips a move to where it believes the window already is: a window manager that
    // placed the window elsewhere without a word leaves it believing so.
    if (window->frameGeometry().topLeft() == corner) window->move(corner + QPoint(0, 1));
    window->move(corner);
  }
  return window->isVisible() && !margins.isNull();
}

}  // namespace

bool fitToScreen(QWidget* window, const std::function<void(int)>& narrowing) {
  const QRect frame = window->frameGeometry();
  return fitFrame(window, frame, frame.size() - window->size(), narrowing);
}

namespace {

// How often a window just shown or restored looks whether it lies whole on the screen: the
// window manager frames and places it a moment later, often with no event to say so. It looks
// until the frame is there (or gives up when no window manager frames it), then a while longer,
// as the window manager may still move it.
constexpr int kLookMs = 50;
constexpr int kLooksForTheFrame = 600;
constexpr int kLooksWhenFramed = 60;
// Looks before a size or place asked for and not given (the window manager is slow, or dropped
// the request) is asked for again.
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

xcb_atom_t frameExtentsAtom(xcb_connection_t* c) {
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom == XCB_ATOM_NONE) {
    static const char kName[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    if (reply) atom = reply->atom;
    std::free(reply);
  }
  return atom;
}

struct Frame {
  QRect outer;
  QSize margins;  // the frame's widths beside the window, together
};

// The window's frame where the X server has it, once the window manager has said how wide the
// frame is; none before that, or where that cannot be asked. The toolkit's own idea of it can lag:
// a window manager busy taking the window in may place it elsewhere than asked and tell the
// toolkit nothing.
std::optional<Frame> serverFrame(const QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window->internalWinId()) return std::nullopt;
  const auto id = xcb_window_t(window->internalWinId());
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, id);
  const xcb_get_property_cookie_t extentsCookie =
      xcb_get_property(c, 0, id, frameExtentsAtom(c), XCB_ATOM_CARDINAL, 0, 4);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
  xcb_get_property_reply_t* extents = xcb_get_property_reply(c, extentsCookie, nullptr);
  std::optional<Frame> frame;
  if (geometry && extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(extents));  // left, right, top, bottom
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr);
    if (at) {
      const qreal ratio = window->devicePixelRatioF();
      const auto logical = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
      const QSize margins(logical(int(sides[0] + sides[1])), logical(int(sides[2] + sides[3])));
      frame = Frame{QRect(QPoint(logical(at->dst_x - int(sides[0])), logical(at->dst_y - int(sides[2]))),
                          QSize(logical(geometry->width), logical(geometry->height)) + margins),
                    margins};
      std::free(at);
    }
  }
  std::free(geometry);
  std::free(extents);
  return frame;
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
    fittedAtLook_ = -1;
    looker_.start();
  }
  // The window framed and placed: fitted when it does not lie whole on the screen, and left to
  // the user once it does.
  void look() {
    if (!looker_.isActive() || !placed_ || !window_->isVisible()) return;
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect known = window_->frameGeometry();
    const Frame frame = serverFrame(window_).value_or(Frame{known, known.size() - window_->size()});
    if (frame.margins.isNull() || !window_->screen()) return;  // no frame yet
    if (framedLooks_ == 0) framedLooks_ = std::max(looks_, 1);
    if (window_->screen()->availableGeometry().contains(frame.outer)) return;
    // A busy window manager takes a while to answer: asked once, the same fit is not asked again
    // at every look.
    if (fittedAtLook_ >= 0 && looks_ - fittedAtLook_ < kLooksBeforeAskingAgain) return;
    fittedAtLook_ = looks_;
    fitFrame(window_, frame.outer, frame.margins, {});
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
  int fittedAtLook_ = -1;  // the look that last asked for a fit
  int unlikeLooks_ = 0;  // looks in a row that found the server's size another
  bool placed_ = false;
};

}  // namespace

void keepOnScreen(QWidget* window) { new ScreenWatch(window); }

}  // namespace ui

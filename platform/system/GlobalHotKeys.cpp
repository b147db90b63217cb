/*
 * Grabs keys on the X11 root window and turns their presses into calls of the handler with the id
 * given to grab. grabs_ ties the halves together: grab fills it, nativeEventFilter looks presses
 * up in it, and ungrabAll releases from it. Presses are seen only between install and uninstall,
 * and only once a handler is set.
 */
#include "platform/system/GlobalHotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace sys {

namespace {
constexpr uint16_t kLock = XCB_MOD_MASK_LOCK, kNumLock = XCB_MOD_MASK_2;
// Each grab is made once per entry: for Control (4) the masks are 4, 6, 20 and 22.
constexpr uint16_t kVariants[] = {0, kLock, kNumLock, kLock | kNumLock};

xcb_connection_t* x11Connection() {
  if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The keycodes that produce the keysym on the present keyboard.
QVector<uint8_t> keycodesOf(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint8_t first = setup->min_keycode, last = setup->max_keycode;
  QVector<uint8_t> codes;
  // Waits for the server's answer. Without one the list stays empty, and grab then reports false.
  xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, first, static_cast<uint8_t>(last - first + 1)), nullptr);
  if (!mapping) return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
  const int perCode = mapping->keysyms_per_keycode;
  // An int counter, because a uint8_t could never pass a last keycode of 255 and the loop would
  // not end.
  for (int code = first; code <= last; ++code)
    for (int i = 0; i < perCode; ++i)
      if (syms[(code - first) * perCode + i] == keysym) {
        codes.append(static_cast<uint8_t>(code));
        // A keysym may stand in several columns of one key; the keycode is listed once.
        break;
      }
  std::free(mapping);
  return codes;
}
}  // namespace

GlobalHotKeys::~GlobalHotKeys() {
  uninstall();
  ungrabAll();
}

// Each keycode is held with all four lock variants or not at all; one keycode fully held is enough
// for true.
bool GlobalHotKeys::grab(int id, uint32_t keysym, uint16_t modifiers) {
  xcb_connection_t* c = x11Connection();
  if (!c) return false;
  const xcb_window_t root = rootWindow(c);
  bool any = false;
  for (const uint8_t code : keycodesOf(c, keysym)) {
    bool all = true;
    QVector<uint16_t> taken;
    for (const uint16_t variant : kVariants) {
      const uint16_t mods = modifiers | variant;
      // The checked request waits for the verdict, so a refusal is known here, before the next
      // variant is tried.
      xcb_generic_error_t* error = xcb_request_check(
          c, xcb_grab_key_checked(c, 1, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
      if (error) {
        // Another client holds the key (BadAccess): the key stays with it.
        std::free(error);
        all = false;
        break;
      }
      taken.append(mods);
    }
    if (!all) {
      // Gives back the variants won before the refusal, so the key does not work only under some
      // lock states.
      for (const uint16_t mods : taken) xcb_ungrab_key(c, code, root, mods);
      continue;
    }
    // Stored without the lock bits, as nativeEventFilter compares; ungrabAll adds the variants
    // again.
    grabs_.append({id, code, modifiers});
    any = true;
  }
  xcb_flush(c);
  return any;
}

void GlobalHotKeys::ungrabAll() {
  xcb_connection_t* c = x11Connection();
  if (c) {
    const xcb_window_t root = rootWindow(c);
    for (const Grab& g : std::as_const(grabs_))
      for (const uint16_t variant : kVariants) xcb_ungrab_key(c, g.keycode, root, static_cast<uint16_t>(g.modifiers | variant));
    xcb_flush(c);
  }
  grabs_.clear();
}

bool GlobalHotKeys::isGrabbed(int id) const {
  for (const Grab& g : grabs_)
    if (g.id == id) return true;
  return false;
}

void GlobalHotKeys::install() {
  // Without an application installed_ stays false, so a later call can still install.
  if (installed_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

void GlobalHotKeys::uninstall() {
  if (!installed_) return;
  // The application may be gone before this object; the flag is cleared either way.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  installed_ = false;
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !handler_) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by a client; the rest is the event type.
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  auto* press = static_cast<xcb_key_press_event_t*>(message);
  // Control with Num Lock arrives as 20 and is compared as 4. Mouse button bits in the state drop
  // out too.
  const uint16_t mods = press->state & static_cast<uint16_t>(~(kLock | kNumLock)) &
                        static_cast<uint16_t>(Shift | Control | Alt | Super);
  for (const Grab& g : std::as_const(grabs_))
    if (g.keycode == press->detail && g.modifiers == mods) {
      handler_(g.id);
      // True ends the event's handling in Qt. Leaving at once also means the loop does not touch
      // grabs_ after the handler, which may have changed it.
      return true;
    }
  return false;
}

}  // namespace sys

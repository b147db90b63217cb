#pragma once
// The pointer as the X server holds it. A click reaches a window through the window manager's
// grab, which keeps the pointer until the manager lets the click on; keys meanwhile go on to the
// window with the focus. Once no one holds the pointer, the click has reached the window, and
// keys sent from then on come after it: a test that clicks and then types waits for that first.

#include <QString>
#include <QThread>

#include <cstdlib>
#include <xcb/xcb.h>

namespace testing_support {

class FreePointer {
public:
  explicit FreePointer(const QString& display) : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
    if (!xcb_connection_has_error(connection_)) root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~FreePointer() { xcb_disconnect(connection_); }
  FreePointer(const FreePointer&) = delete;
  FreePointer& operator=(const FreePointer&) = delete;

  // Waits until the pointer is free; false when it never is (within ten seconds).
  bool waitFree() {
    if (root_ == 0) return false;
    for (int i = 0; i < 2000; ++i) {
      xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
          connection_,
          xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                           XCB_CURRENT_TIME),
          nullptr);
      const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
      std::free(reply);
      if (free) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        return true;
      }
      QThread::msleep(5);
    }
    return false;
  }

private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

}  // namespace testing_support

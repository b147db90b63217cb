#pragma once
// The windows a window manager manages, seen through the X server: which one belongs to a
// process, where it stands with its frame, and the requests the manager acts on for the user: a
// close (the window's close button), a maximize, the focus. A program's event loop alone answers
// a close request, so the time until the window goes tells whether the program answers.

#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace testing_support {

class ManagedWindows {
public:
  explicit ManagedWindows(const QString& display) {
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = atom("WM_PROTOCOLS");
    deleteWindow_ = atom("WM_DELETE_WINDOW");
    clientList_ = atom("_NET_CLIENT_LIST");
    pid_ = atom("_NET_WM_PID");
    type_ = atom("_NET_WM_WINDOW_TYPE");
    normal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    frameExtents_ = atom("_NET_FRAME_EXTENTS");
    state_ = atom("_NET_WM_STATE");
    maximizedVert_ = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    maximizedHorz_ = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    activeWindow_ = atom("_NET_ACTIVE_WINDOW");
  }
  ~ManagedWindows() { xcb_disconnect(connection_); }
  ManagedWindows(const ManagedWindows&) = delete;
  ManagedWindows& operator=(const ManagedWindows&) = delete;

  bool connected() const { return !xcb_connection_has_error(connection_); }

  // The newest managed main window of the process (no splash, no dialog); 0 when it has none.
  xcb_window_t windowOf(qint64 pid) {
    xcb_window_t found = 0;
    for (xcb_window_t window : values(root_, clientList_, XCB_ATOM_WINDOW)) {
      const std::vector<uint32_t> owner = values(window, pid_, XCB_ATOM_CARDINAL);
      const std::vector<uint32_t> types = values(window, type_, XCB_ATOM_ATOM);
      if (!owner.empty() && owner.front() == uint32_t(pid) && !types.empty() && types.front() == normal_) found = window;
    }
    return found;
  }

  // The newest managed window of the process that is not a main window (a dialog); 0 when none.
  xcb_window_t dialogOf(qint64 pid) {
    xcb_window_t found = 0;
    for (xcb_window_t window : values(root_, clientList_, XCB_ATOM_WINDOW)) {
      const std::vector<uint32_t> owner = values(window, pid_, XCB_ATOM_CARDINAL);
      const std::vector<uint32_t> types = values(window, type_, XCB_ATOM_ATOM);
      if (!owner.empty() && owner.front() == uint32_t(pid) && (types.empty() || types.front() != normal_)) found = window;
    }
    return found;
  }

  // The window on the screen with the frame the window manager put around it.
  QRect frameOf(xcb_window_t window) {
    QRect frame;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    if (geometry && at) {
      std::vector<uint32_t> extents = values(window, frameExtents_, XCB_ATOM_CARDINAL);  // left, right, top, bottom
      extents.resize(4, 0);
      frame = QRect(at->dst_x - int(extents[0]), at->dst_y - int(extents[2]),
                    geometry->width + int(extents[0] + extents[1]), geometry->height + int(extents[2] + extents[3]));
    }
    std::free(geometry);
    std::free(at);
    return frame;
  }

  // The size of the screen.
  QSize screenSize() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
  }

  // Maximizes the window, or asks whether it is, as the window manager's title bar button does.
  void maximize(xcb_window_t window) { sendToRoot(window, state_, {1, maximizedVert_, maximizedHorz_, 1, 0}); }
  bool isMaximized(xcb_window_t window) {
    const std::vector<uint32_t> states = values(window, state_, XCB_ATOM_ATOM);
    int found = 0;
    for (uint32_t s : states) found += s == maximizedVert_ || s == maximizedHorz_;
    return found == 2;
  }
  // Gives the window the focus, as a click on it does.
  void activate(xcb_window_t window) { sendToRoot(window, activeWindow_, {2, XCB_CURRENT_TIME, 0, 0, 0}); }

  // Asks the window to close, as the window manager does for its close button.
  void requestClose(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = deleteWindow_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

private:
  void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::vector<uint32_t>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (size_t i = 0; i < data.size() && i < 5; ++i) message.data.data32[i] = data[i];
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
  }
  std::vector<uint32_t> values(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> found;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      found.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return found;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0, deleteWindow_ = 0, clientList_ = 0, pid_ = 0, type_ = 0, normal_ = 0;
  xcb_atom_t frameExtents_ = 0, state_ = 0, maximizedVert_ = 0, maximizedHorz_ = 0, activeWindow_ = 0;
};

}  // namespace testing_support

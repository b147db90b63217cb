#pragma once
// The windows a window manager manages, seen through the X server: which one belongs to a
// process, where it stands with its frame, and the requests the manager acts on for the user: a
// close (the window's close button), a maximize, the focus, and the ping it sends to learn
// whether a window still answers. A program's event loop alone answers a close request and a
// ping, so they tell whether the program answers.

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QThread>
#include <QString>

#include <algorithm>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace testing_support {

// A window answers within half a second.
constexpr int kAnswerMs = 500;
// The processor time a late answer may have taken: the answer's own work, and a piece of the
// program's long job between two rounds of its events, which a busy machine (and the
// sanitizers) make several times dearer. A job that held the window worked for seconds before
// it answered.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kWorkMs = 6 * kAnswerMs;
#else
constexpr int kWorkMs = 2 * kAnswerMs;
#endif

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
    dialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    ping_ = atom("_NET_WM_PING");
    // A window answers a ping by sending it back to the root window, to the window manager and
    // to whoever watches the root's structure (Qt) or its children (as the standard asks).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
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

  // What the window shows now, as the screen holds it (so only while nothing covers it); a null
  // image when it cannot be read.
  QImage image(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return {};
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    if (!reply) return {};
    QImage picture;
    if ((reply->depth == 24 || reply->depth == 32) && xcb_get_image_data_length(reply) >= width * height * 4)
      picture = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
    std::free(reply);
    return picture;
  }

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

  // How many managed windows the process has, of every kind.
  int countOf(qint64 pid) {
    int n = 0;
    for (xcb_window_t window : values(root_, clientList_, XCB_ATOM_WINDOW)) {
      const std::vector<uint32_t> owner = values(window, pid_, XCB_ATOM_CARDINAL);
      n += !owner.empty() && owner.front() == uint32_t(pid);
    }
    return n;
  }

  // Whether a menu of the process is on the screen: a window the window manager leaves alone,
  // shown. A click that opens a popup menu leaves the pointer to the menu, never free: it has
  // landed once the menu is there.
  bool menuOf(qint64 pid) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) return false;
    bool shown = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int c = 0; c < xcb_query_tree_children_length(tree) && !shown; ++c) {
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[c]), nullptr);
      if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) {
        const std::vector<uint32_t> owner = values(children[c], pid_, XCB_ATOM_CARDINAL);
        shown = !owner.empty() && owner.front() == uint32_t(pid);
      }
      std::free(a);
    }
    std::free(tree);
    return shown;
  }

  // Whether the window is a dialog (a box, a window of a window), not a main window or a splash.
  bool isDialog(xcb_window_t window) {
    const std::vector<uint32_t> types = values(window, type_, XCB_ATOM_ATOM);
    return !types.empty() && types.front() == dialog_;
  }

  // The window on the screen with the frame the window manager put around it.
  // The frame of window once the window manager has stopped moving it.
  QRect settledFrameOf(xcb_window_t window) {
    QRect last = frameOf(window);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
      QThread::msleep(300);
      const QRect now = frameOf(window);
      if (now == last) break;
      last = now;
    }
    return last;
  }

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
  // Gives a maximized window its former size and place, as the title bar's button does then.
  void restore(xcb_window_t window) { sendToRoot(window, state_, {0, maximizedVert_, maximizedHorz_, 1, 0}); }
  bool isMaximized(xcb_window_t window) {
    const std::vector<uint32_t> states = values(window, state_, XCB_ATOM_ATOM);
    int found = 0;
    for (uint32_t s : states) found += s == maximizedVert_ || s == maximizedHorz_;
    return found == 2;
  }
  // Gives the window the focus, as a click on it does.
  void activate(xcb_window_t window) { sendToRoot(window, activeWindow_, {2, XCB_CURRENT_TIME, 0, 0, 0}); }

  // Asks the window to close, as the window manager does for its close button.
  void requestClose(xcb_window_t window) { sendProtocol(window, deleteWindow_, XCB_CURRENT_TIME); }

  // Sends the window the window manager's ping, numbered serial.
  void ping(xcb_window_t window, uint32_t serial) { sendProtocol(window, ping_, serial); }

  // Waits until the X server has handled every request sent so far (a round trip): a ping sent
  // before has then been handed to the program's connection.
  void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

  // True once the ping numbered serial has come back; reads the events waiting, never blocks.
  bool pingAnswered(uint32_t serial) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == protocols_ && message->data.data32[0] == ping_ && message->window == root_)
          answered_ = std::max(answered_, message->data.data32[1]);
      }
      std::free(event);
    }
    return answered_ >= serial;
  }

private:
  // A message of the window manager's protocols: the protocol, a time (or serial), the window.
  void sendProtocol(xcb_window_t window, xcb_atom_t protocol, uint32_t time) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = protocol;
    message.data.data32[1] = time;
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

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
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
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
  xcb_atom_t protocols_ = 0, deleteWindow_ = 0, clientList_ = 0, pid_ = 0, type_ = 0, normal_ = 0, ping_ = 0;
  xcb_atom_t dialog_ = 0;
  xcb_atom_t frameExtents_ = 0, state_ = 0, maximizedVert_ = 0, maximizedHorz_ = 0, activeWindow_ = 0;
  uint32_t answered_ = 0;  // the highest ping serial come back
};

}  // namespace testing_support

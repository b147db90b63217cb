/*
 * Turns a picture file into the desktop background by choosing one of four routes from the
 * desktop's own name. setWallpaper decodes the picture first, then asks a DesktopSystem for the
 * desktop name and hands it the matching commands, script or image. DesktopSystem's default
 * methods do the real work through child processes, the session bus and an X11 connection. The
 * instance used by default comes from desktopSystem(), which prefers the replacement held in a
 * file-level pointer. Failures travel back as error texts, which setWallpaper puts into its
 * result.
 */
#include "platform/system/Wallpaper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace sys {

namespace {
// Borrowed, never deleted here: whoever installs an object keeps it alive until another or null is
// installed. Null selects the built-in instance.
DesktopSystem* installed = nullptr;

// The variable may hold several names separated by colons: "ubuntu:GNOME" gives UBUNTU and GNOME.
// Upper case lets the later comparisons be exact.
QStringList desktopNames(const QString& value) {
  QStringList names;
  for (const QString& n : value.split(u':', Qt::SkipEmptyParts)) names.append(n.trimmed().toUpper());
  return names;
}

// The suffix test also accepts compound names such as "UBUNTU-GNOME".
bool isGnomeFamily(const QStringList& names) {
  for (const QString& n : names)
    if (n == QStringLiteral("GNOME") || n == QStringLiteral("UNITY") || n == QStringLiteral("BUDGIE") ||
        n.endsWith(QStringLiteral("GNOME")) || n == QStringLiteral("POP"))
      return true;
  return false;
}

// The 0 asks the server to create the atom when it does not exist yet, so NONE comes back only
// when there is no reply. Waits for a round trip.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Gives XCB_NONE when the property is absent, has another type or is not exactly one 32-bit value.
// The length argument 1 counts 4-byte units, hence the check for 4 bytes.
xcb_pixmap_t pixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr);
  xcb_pixmap_t pixmap = XCB_NONE;
  if (reply && reply->type == XCB_ATOM_PIXMAP && xcb_get_property_value_length(reply) == 4)
    std::memcpy(&pixmap, xcb_get_property_value(reply), 4);
  std::free(reply);
  return pixmap;
}

}  // namespace

// An unset variable gives an empty text, which matches no desktop and leads setWallpaper to the
// root window.
QString DesktopSystem::currentDesktop() const { return qEnvironmentVariable("XDG_CURRENT_DESKTOP"); }

// Blocks the caller, for up to 5 seconds until the start and 15 more until the end. output and
// error may each be null.
bool DesktopSystem::run(const QString& program, const QStringList& arguments, QByteArray* output, QString* error) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) {
    if (error) *error = program + QStringLiteral(" could not be started");
    return false;
  }
  if (!process.waitForFinished(15000)) {
    process.kill();
    // Gives the killed process a moment to end before the QProcess object is destroyed.
    process.waitForFinished(1000);
    if (error) *error = program + QStringLiteral(" did not answer");
    return false;
  }
  // Filled before the exit code is checked, so a failed program's output reaches the caller too.
  if (output) *output = process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    if (error) *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return false;
  }
  return true;
}

// Blocks for up to 15 seconds. True means that the call came back without a D-Bus error; the
// content of the reply is not looked at.
bool DesktopSystem::evaluatePlasmaScript(const QString& script, QString* error) {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                     QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
  call << script;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 15000);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    if (error) *error = reply.errorMessage();
    return false;
  }
  return true;
}

// Opens a connection of its own, draws the picture into a new pixmap, publishes that as the
// background and then disconnects while telling the server to keep the pixmap. The separate
// connection matters: its retained resources can later be released as one client.
bool DesktopSystem::setRootPixmap(const QImage& picture, QString* error) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (!c || xcb_connection_has_error(c)) {
    // xcb_connect returns an object even when it fails, and that object still has to be released.
    if (c) xcb_disconnect(c);
    if (error) *error = QStringLiteral("No X11 display");
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the screen that the display name selected.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  xcb_screen_t* screen = it.data;
  // Both accepted depths are sent as 4 bytes a pixel, the layout of Format_RGB32 used below.
  if (!screen || (screen->root_depth != 24 && screen->root_depth != 32)) {
    xcb_disconnect(c);
    if (error) *error = QStringLiteral("The screen's colour depth is not supported");
    return false;
  }
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  const QImage image =
      picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  const xcb_window_t root = screen->root;
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, pixmap, root, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // In strips that fit the server's largest request.
  const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4u - 64u;
  const int rowBytes = width * 4;
  // With 262076 usable bytes and a 1920-pixel row of 7680 bytes, a strip has 34 rows; 1080 rows
  // then take 31 full strips and one of 26. At least 1 keeps the loop advancing.
  const int rowsPerStrip = std::max(1, static_cast<int>(maxBytes / static_cast<uint32_t>(rowBytes)));
  for (int y = 0; y < height; y += rowsPerStrip) {
    const int rows = std::min(rowsPerStrip, height - y);
    std::vector<uint8_t> strip(static_cast<size_t>(rowBytes) * rows);
    for (int r = 0; r < rows; ++r) std::memcpy(strip.data() + static_cast<size_t>(r) * rowBytes, image.constScanLine(y + r), rowBytes);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(width), static_cast<uint16_t>(rows), 0,
                  static_cast<int16_t>(y), 0, screen->root_depth, static_cast<uint32_t>(strip.size()), strip.data());
  }
  xcb_free_gc(c, gc);

  // The pixmap a previous setter left behind (kept alive by its retained connection) goes.
  const xcb_atom_t rootAtom = internAtom(c, "_XROOTPMAP_ID");
  const xcb_atom_t esetrootAtom = internAtom(c, "ESETROOT_PMAP_ID");
  // Both properties are read before they are overwritten below, or the old pixmap's id would be
  // lost.
  const xcb_pixmap_t oldRoot = pixmapProperty(c, root, rootAtom);
  const xcb_pixmap_t oldEsetroot = pixmapProperty(c, root, esetrootAtom);
  // Equal ids in both properties mark a pixmap left by a retained client; killing that client
  // frees it. Differing ids are left alone.
  if (oldRoot != XCB_NONE && oldRoot == oldEsetroot) xcb_kill_client(c, oldRoot);

  xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
  // Zero width and height reach to the window's edges, so the whole root is repainted with the new
  // background.
  xcb_clear_area(c, 0, root, 0, 0, 0, 0);
  // Publishes the id for other programs, and for the next call here, which finds and frees this
  // pixmap through it.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, rootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, esetrootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  // Waiting for the checked request makes the server work through everything sent before it, ahead
  // of the disconnect.
  xcb_generic_error_t* failure = xcb_request_check(c, xcb_set_close_down_mode_checked(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT));
  const bool ok = failure == nullptr && !xcb_connection_has_error(c);
  std::free(failure);
  xcb_disconnect(c);
  if (!ok && error) *error = QStringLiteral("The X server refused the background");
  return ok;
}

// As the default argument of setWallpaper this is evaluated at each call, so a newly installed
// object takes effect at once.
DesktopSystem& desktopSystem() {
  static DesktopSystem real;
  return installed ? *installed : real;
}

void setDesktopSystem(DesktopSystem* system) { installed = system; }

QString gvariantFileUri(const QString& path) {
  QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
  // Backslashes go first; otherwise those added before quotes would be doubled in turn.
  uri.replace(u'\\', QStringLiteral("\\\\"));
  uri.replace(u'\'', QStringLiteral("\\'"));
  return u'\'' + uri + u'\'';
}

QString plasmaWallpaperScript(const QString& path) {
  // The path as a JSON string literal, which is a JavaScript one as well.
  QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{QFileInfo(path).absoluteFilePath()}).toJson(QJsonDocument::Compact));
  // Cuts off the array's brackets: ["/a/b.png"] becomes "/a/b.png" with its quotes kept.
  literal = literal.mid(1, literal.size() - 2);
  return QStringLiteral(
             "var all = desktops();\n"
             "for (var i = 0; i < all.length; i++) {\n"
             "  var d = all[i];\n"
             "  d.wallpaperPlugin = \"org.kde.image\";\n"
             "  d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", \"General\");\n"
             "  d.writeConfig(\"Image\", \"file://\" + %1);\n"
             "}\n")
      .arg(literal);
}

WallpaperResult setWallpaper(const QString& path, DesktopSystem& system) {
  WallpaperResult result;
  QImageReader reader(path);
  // Decoding comes before any change, so an unreadable file leaves the desktop as it was.
  const QImage picture = reader.read();
  if (picture.isNull()) {
    result.message = QStringLiteral("The picture cannot be read: ") + path;
    return result;
  }
  // Other processes receive this path, and their working directory may differ.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QStringList names = desktopNames(system.currentDesktop());
  QString error;
  if (isGnomeFamily(names)) {
    const QString uri = gvariantFileUri(absolute);
    // The dark variant is set only after the first command succeeded.
    result.ok = system.run(QStringLiteral("gsettings"),
                           {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                            QStringLiteral("picture-uri"), uri},
                           nullptr, &error) &&
                system.run(QStringLiteral("gsettings"),
                           {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                            QStringLiteral("picture-uri-dark"), uri},
                           nullptr, &error);
  } else if (names.contains(QStringLiteral("KDE"))) {
    result.ok = system.evaluatePlasmaScript(plasmaWallpaperScript(absolute), &error);
  } else if (names.contains(QStringLiteral("XFCE"))) {
    QByteArray listing;
    const QString channel = QStringLiteral("xfce4-desktop");
    if (system.run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")}, &listing, &error)) {
      // The listing has one property per line; each one ending in "/last-image" gets the picture.
      for (const QByteArray& line : listing.split('\n')) {
        const QString property = QString::fromUtf8(line).trimmed();
        if (!property.endsWith(QStringLiteral("/last-image"))) continue;
        if (!system.run(QStringLiteral("xfconf-query"),
                        {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), absolute},
                        nullptr, &error))
          break;
        // One property set is enough for success, even if a later one fails and ends the loop.
        result.ok = true;
      }
      // An empty error here means the listing worked but held no matching property.
      if (!result.ok && error.isEmpty()) error = QStringLiteral("XFCE has no monitor with a picture setting");
    }
  } else {
    result.ok = system.setRootPixmap(picture, &error);
  }
  if (!result.ok) result.message = QStringLiteral("The wallpaper could not be set: ") + error;
  return result;
}

}  // namespace sys

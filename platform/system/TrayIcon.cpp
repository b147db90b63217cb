#include "platform/system/TrayIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace sys {

QtTrayIcon::QtTrayIcon(QObject* parent) : TrayIcon(parent), icon_(new QSystemTrayIcon(this)) {}

bool QtTrayIcon::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

// The icon shows the menu itself on the right button (on X11 and through the desktop's own
// tray service alike); its activations by the left button are not connected to anything.
void QtTrayIcon::setMenu(QMenu* menu) { icon_->setContextMenu(menu); }

void QtTrayIcon::add(const QIcon& icon, const QString& tip) {
  icon_->setIcon(icon);
  icon_->setToolTip(tip);
  icon_->show();
}

void QtTrayIcon::remove() { icon_->hide(); }

bool QtTrayIcon::isShown() const { return icon_->isVisible(); }

QString QtTrayIcon::tip() const { return icon_->toolTip(); }

namespace {
// On X11 the icon is a small window that the tray host reparents into its own; Qt then knows its
// place only relative to that parent, so the screen position is asked of the X server.
QRect screenGeometryOnX11(const QRect& local) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return local;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0 || !widget->isVisible()) continue;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t window = static_cast<xcb_window_t>(widget->winId());
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_translate_coordinates_reply_t* reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
    if (!reply) return local;
    const QRect global(reply->dst_x, reply->dst_y, widget->width(), widget->height());
    std::free(reply);
    return global;
  }
  return local;
}
}  // namespace

QRect QtTrayIcon::geometry() const {
  const QRect local = icon_->geometry();
  if (local.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb")) return local;
  return screenGeometryOnX11(local);
}

}  // namespace sys

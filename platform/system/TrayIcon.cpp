#include "platform/system/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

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

QRect QtTrayIcon::geometry() const { return icon_->geometry(); }

}  // namespace sys

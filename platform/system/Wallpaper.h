#pragma once
// The desktop picture, set the way the running desktop keeps it: GNOME's settings, KDE Plasma's
// shell script, XFCE's settings of every monitor, or else the X11 root window's background
// (which lasts until the session ends). What reaches the system goes through DesktopSystem, so
// tests see the exact commands without a desktop.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace sys {

class DesktopSystem {
public:
  virtual ~DesktopSystem() = default;
  // The value of XDG_CURRENT_DESKTOP.
  virtual QString currentDesktop() const;
  // Runs the program with the arguments (no shell); false, with error set, when it did not start
  // or did not end with 0. output receives what it wrote to its standard output.
  virtual bool run(const QString& program, const QStringList& arguments, QByteArray* output, QString* error);
  // org.kde.PlasmaShell.evaluateScript on the session bus.
  virtual bool evaluatePlasmaScript(const QString& script, QString* error);
  // The picture as the root window's background pixmap, kept after this process ends.
  virtual bool setRootPixmap(const QImage& picture, QString* error);
};

DesktopSystem& desktopSystem();
void setDesktopSystem(DesktopSystem* system);  // nullptr: the real one again

struct WallpaperResult {
  bool ok = false;
  // What went wrong, for the user: the picture could not be read, or no way was found.
  QString message;
};

// Sets the picture at path (any format Qt reads) as the desktop picture.
WallpaperResult setWallpaper(const QString& path, DesktopSystem& system = desktopSystem());

// "'file:///a%20b/it\'s.jpg'": a file URI as a quoted GVariant string, for gsettings.
QString gvariantFileUri(const QString& path);
// The Plasma script that sets the picture on every desktop.
QString plasmaWallpaperScript(const QString& path);

}  // namespace sys

#include "mainwindow/modScreenshot.h"

#include "core/AppGlobals.h"
#include "core/ToldFailures.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

#include <cerrno>

namespace modScreenshot {

bool Take_Screenshot(QWidget& window) {
  try {
    // The counter's leading number; a missing key or other text counts as 0. One beyond what a
    // count holds names the setting.
    const QString count = modIni::GetINI(QStringLiteral("screenshot"), QStringLiteral("count"));
    const double counted = vb::Val(count);
    if (!(counted >= -2147483648.5 && counted < 2147483647.5))
      modGeneral::unusableValue(modIni::IniFile, QStringLiteral("screenshot"), QStringLiteral("count"), count,
                                QStringLiteral("a count of screenshots"));
    const qint64 n = qint64{vb::CLng(counted)} + 1;
    // The window as it is drawn (menus, body and status bar); the frame belongs to the window
    // manager and is not ours to read.
    const QImage image = window.grab().toImage();
    if (image.isNull()) vb::raise(vb::ErrOutOfMemory);
    const QString folder = app::RootFolder + QStringLiteral("screenshots/");
    if (!QFileInfo(folder).isDir()) vb::raise(vb::ErrPathNotFound, folder + QStringLiteral(": ") + base::errnoText(ENOENT));
    // A folder that takes no picture is told as such, before the count is touched: on a disk
    // that holds the settings too, the settings would otherwise take the blame.
    if (const QString refusal = modGeneral::writeRefusal(folder); !refusal.isEmpty())
      vb::raise(vb::ErrPathFileAccess, folder + QStringLiteral(": ") + refusal);
    // The number is taken before the picture is written: a count that cannot be stored would
    // give the next screenshot this one's name, and the picture would be replaced.
    if (!modIni::WriteINI(QStringLiteral("screenshot"), QStringLiteral("count"), QString::number(n))) {
      const QString settings = app::RootFolder + QStringLiteral("vexo.ini");
      const QString refusal = modGeneral::writeRefusal(settings);
      vb::raise(vb::ErrPathFileAccess,
                settings + QStringLiteral(": ") + (refusal.isEmpty() ? modIni::LastWriteError() : refusal));
    }
    QSaveFile file(folder + QStringLiteral("vexoscreenshot_") + QString::number(n) + QStringLiteral(".bmp"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) vb::raise(vb::ErrPathFileAccess);
    if (!file.open(QIODevice::WriteOnly)) {
      const QString refusal = modGeneral::writeRefusal(file.fileName());
      vb::raise(vb::ErrPathFileAccess, refusal.isEmpty() ? file.errorString() : refusal);
    }
    if (const int err = base::writeAll(file, bytes); err != 0)
      vb::raise(err == ENOSPC ? vb::ErrDiskFull : vb::ErrPathFileAccess, base::errnoText(err));
    if (!file.commit()) vb::raise(vb::ErrPathFileAccess, file.errorString());
    base::madeFile(file.fileName());
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Take_Screenshot"), QStringLiteral("modScreenshot"));
    return false;
  }
}

}  // namespace modScreenshot

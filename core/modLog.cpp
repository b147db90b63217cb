#include "core/modLog.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "platform/base/VbError.h"

#include <QFile>
#include <memory>

namespace modLog {

namespace {
std::unique_ptr<QFile>& logFile() {
  static std::unique_ptr<QFile> f;
  return f;
}
}  // namespace

void OpenErrorLogFile() {
  try {
    auto f = std::make_unique<QFile>(app::RootFolder + QStringLiteral("logs/errorlog.txt"));
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append)) {
      vb::raise(f->error() == QFileDevice::PermissionsError ? vb::ErrPermissionDenied : vb::ErrPathNotFound);
    }
    logFile() = std::move(f);
  } catch (...) {
    vb::captureCurrentException();
    modGeneral::Report_Error(vb::errorText(QStringLiteral("OpenErrorLogFile"), QStringLiteral("modLog")));
    vb::Err().Clear();
  }
}

bool Write_ErrorLog(const QString& text) {
  auto& f = logFile();
  if (!f || !f->isOpen()) return false;
  const QByteArray line = text.toUtf8() + "\r\n";
  return f->write(line) == line.size() && f->flush();
}

void CloseErrorLogFile() { logFile().reset(); }

bool IsOpen() { return logFile() && logFile()->isOpen(); }

}  // namespace modLog

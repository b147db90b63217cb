#include "library/ValueListCaches.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"

#include <QFile>

namespace modDB {

QString valueListCacheFile(const QString& name) {
  return app::RootFolder + QStringLiteral("dat/") + name.toLower() + QStringLiteral(".dat");
}

void appendValueListLines(const QString& file, const QStringList& lines) {
  if (lines.isEmpty()) return;
  QFile f(file);
  const QByteArray bytes = textfile::joinLines(lines);
  if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size()) return;
  try {
    vb::raise(vb::ErrPathNotFound);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("AppendToFile"), QStringLiteral("modFileFunctions"));
  }
}

}  // namespace modDB

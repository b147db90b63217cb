#include "library/ValueListCaches.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace modDB {

QString valueListCacheFile(const QString& name) {
  return app::RootFolder + QStringLiteral("dat/") + name.toLower() + QStringLiteral(".dat");
}

QStringList valuesNotHeld(const QStringList& held, const QStringList& values) {
  QSet<QString> seen(held.begin(), held.end());
  QStringList missing;
  for (const QString& value : values) {
    // A value with a line break in it is written, and read back, as several lines.
    const QStringList lines = value.isEmpty() ? QStringList{value} : textfile::splitLines(value);
    for (const QString& line : lines) {
      if (seen.contains(line)) continue;
      seen.insert(line);
      missing << line;
    }
  }
  return missing;
}

namespace {

// A cache write that failed is reported as AppendToFile's is.
void reportAppendFailure(int number) {
  try {
    vb::raise(number);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("AppendToFile"), QStringLiteral("modFileFunctions"));
  }
}

}  // namespace

void appendValueListLines(const QString& file, const QStringList& lines) {
  if (lines.isEmpty()) return;
  QByteArray bytes;
  if (QFile existing(file); existing.exists()) {
    // A cache that cannot be read cannot be checked for the values it holds: it stays as it is.
    if (!existing.open(QIODevice::ReadOnly)) return reportAppendFailure(vb::ErrPermissionDenied);
    bytes = existing.readAll();
    if (existing.error() != QFileDevice::NoError) return reportAppendFailure(vb::ErrPermissionDenied);
  }
  const QStringList added = valuesNotHeld(textfile::splitLines(textfile::decode(bytes)), lines);
  if (added.isEmpty()) return;
  // The last line of a file written elsewhere may lack its line break.
  if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) bytes += "\r\n";
  // The whole list is written beside the old one and renamed over it, so a failed write leaves
  // the old list whole.
  if (!textfile::writeAtomic(file, bytes + textfile::joinLines(added))) reportAppendFailure(vb::ErrPathNotFound);
}

void Add_ToValueList(const QString& name, const QString& value) {
  const QString file = valueListCacheFile(name);
  // A list that is missing or empty is rebuilt whole from the library at the next start; a line
  // written into it now would make it look built.
  if (QFileInfo(file).size() <= 0) return;
  QString line = value;
  line.remove(QChar(0));
  // The genre list holds names without blanks around them and no empty line.
  if (name.compare(QLatin1String("genre"), Qt::CaseInsensitive) == 0) {
    line = line.trimmed();
    if (line.isEmpty()) return;
  }
  appendValueListLines(file, {line});
}

void Add_ToValueLists(const RecordInfo& fields) {
  Add_ToValueList(QStringLiteral("Artist"), fields.artist);
  Add_ToValueList(QStringLiteral("Track"), fields.track);
  Add_ToValueList(QStringLiteral("Album"), fields.album);
  Add_ToValueList(QStringLiteral("Year"), QString::number(fields.year));
  Add_ToValueList(QStringLiteral("genre"), fields.genre);
}

}  // namespace modDB

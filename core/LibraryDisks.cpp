#include "core/LibraryDisks.h"

#include "core/modIni.h"
#include "platform/system/clsDiskInfo.h"

#include <QFile>

#include <optional>

namespace librarydisks {

namespace {

const QString kSection = QStringLiteral("librarydisks");
const QString kKey = QStringLiteral("mountpoints");

QString& tableFile() {
  static QString file;
  return file;
}

// What a snapshot holds, read when first asked.
struct Held {
  int depth = 0;
  std::optional<QStringList> mounted;
  std::optional<QStringList> remembered;
};
Held& held() {
  static Held state;
  return state;
}

QStringList readMounted() {
  QFile file(tableFile().isEmpty() ? QStringLiteral("/proc/self/mounts") : tableFile());
  QByteArray text;
  if (file.open(QIODevice::ReadOnly)) text = file.readAll();  // /proc files have no size: read to the end
  QStringList points;
  for (const diskinfo::Mount& mount : diskinfo::parseMounts(text))
    if (mount.fsType != QLatin1String("autofs") && !points.contains(mount.mountPoint)) points << mount.mountPoint;
  return points;
}

// The list is kept as one value: each path with the blank, the tab, the line ends and the
// backslash written as the mount table writes them ("\040"), the paths joined by blanks.
QString encode(const QStringList& points) {
  QStringList out;
  for (const QString& point : points) {
    QString text;
    for (const QChar c : point) {
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\\')
        text += u'\\' + QStringLiteral("%1").arg(c.unicode(), 3, 8, QChar(u'0'));
      else
        text += c;
    }
    out << text;
  }
  return out.join(u' ');
}

QStringList decode(const QString& value) {
  QStringList points;
  for (const QString& part : value.split(u' ', Qt::SkipEmptyParts)) {
    QString point;
    for (qsizetype i = 0; i < part.size(); ++i) {
      bool ok = false;
      const int code = part[i] == u'\\' && i + 3 < part.size() ? part.mid(i + 1, 3).toInt(&ok, 8) : 0;
      if (ok) {
        point += QChar(code);
        i += 3;
      } else {
        point += part[i];
      }
    }
    if (point.startsWith(u'/') && point.endsWith(u'/') && !points.contains(point)) points << point;
  }
  return points;
}

QStringList readRemembered() { return decode(modIni::GetINI(kSection, kKey)); }

void store(const QStringList& points) {
  if (modIni::WriteINI(kSection, kKey, encode(points)) && held().depth > 0) held().remembered = points;
}

}  // namespace

void setMountTableFile(const QString& file) {
  tableFile() = file;
  held().mounted.reset();
}

QStringList mountedNow() {
  Held& state = held();
  if (state.depth == 0) return readMounted();
  if (!state.mounted) state.mounted = readMounted();
  return *state.mounted;
}

QStringList remembered() {
  Held& state = held();
  if (state.depth == 0) return readRemembered();
  if (!state.remembered) state.remembered = readRemembered();
  return *state.remembered;
}

QString awayDiskOf(const QString& path) {
  QString away;
  std::optional<QStringList> mounted;
  for (const QString& point : remembered()) {
    if (!path.startsWith(point) || (!away.isEmpty() && away.size() <= point.size())) continue;
    if (!mounted) mounted = mountedNow();
    if (!mounted->contains(point)) away = point;
  }
  return away;
}

void rememberDisksOf(const QStringList& files) {
  if (files.isEmpty()) return;
  QStringList points = remembered();
  QStringList candidates;
  for (const QString& point : mountedNow())
    if (point != QLatin1String("/") && !points.contains(point)) candidates << point;
  if (candidates.isEmpty()) return;
  const qsizetype before = points.size();
  // Once for each folder: the files of a folder come one after another.
  QStringView lastFolder;
  for (const QString& file : files) {
    const QStringView folder = QStringView(file).left(file.lastIndexOf(u'/') + 1);
    if (folder == lastFolder) continue;
    lastFolder = folder;
    for (qsizetype i = candidates.size() - 1; i >= 0; --i)
      if (folder.startsWith(candidates[i])) points << candidates.takeAt(i);
    if (candidates.isEmpty()) break;
  }
  if (points.size() != before) store(points);
}

void forgetDisksWithout(const std::function<bool(const QString& point)>& holdsFiles) {
  const QStringList points = remembered();
  QStringList kept;
  for (const QString& point : points)
    if (holdsFiles(point)) kept << point;
  if (kept.size() != points.size()) store(kept);
}

Snapshot::Snapshot() { ++held().depth; }

Snapshot::~Snapshot() {
  Held& state = held();
  if (--state.depth > 0) return;
  state.mounted.reset();
  state.remembered.reset();
}

}  // namespace librarydisks

#include "library/modDB_Disks.h"

#include "core/LibraryDisks.h"
#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "platform/base/VbError.h"
#include "platform/db/BatchWrites.h"
#include "platform/db/RowCursor.h"
#include "library/modDB.h"

#include <QFileInfo>
#include <QHash>

namespace modDB {

namespace {

const QString kModule = QStringLiteral("modDB_Disks");
const QString kSection = QStringLiteral("librarydisks");
const QString kKey = QStringLiteral("mountpoints");

// The disk rows by identity: their number and mount point.
struct DiskRow {
  qint64 number = 0;
  QString mountPoint;
};

QHash<QString, DiskRow> diskRows() {
  QHash<QString, DiskRow> rows;
  db::RowCursor rs = MusicDB.readRows(QStringLiteral("select disk, identity, mountpoint from librarydisks"));
  while (rs.next()) {
    DiskRow row;
    rs.integer(0, row.number);
    row.mountPoint = rs.text(2);
    rows.insert(rs.text(1), row);
  }
  return rows;
}

// The number of the disk row of disk, made or moved to its mount point when needed.
qint64 diskNumber(QHash<QString, DiskRow>& rows, const librarydisks::Disk& disk) {
  auto at = rows.find(disk.identity);
  if (at == rows.end()) {
    // Another start on the same library may have met the disk a moment ago: its row is this one.
    MusicDB.execute(QStringLiteral("insert or ignore into librarydisks (identity, mountpoint) values (?1, ?2)"),
                    {disk.identity, disk.mountPoint});
    db::RowCursor rs = MusicDB.readRows(QStringLiteral("select disk from librarydisks where identity = ?1"), {disk.identity});
    DiskRow row;
    if (rs.next()) rs.integer(0, row.number);
    row.mountPoint = disk.mountPoint;
    at = rows.insert(disk.identity, row);
  } else if (at->mountPoint != disk.mountPoint) {
    MusicDB.execute(QStringLiteral("update librarydisks set mountpoint = ?1 where disk = ?2"), {disk.mountPoint, at->number});
    at->mountPoint = disk.mountPoint;
  }
  return at->number;
}

// Every file's disk number.
QHash<QString, qint64> fileDisks() {
  QHash<QString, qint64> files;
  db::RowCursor rs = MusicDB.readRows(QStringLiteral("select file, disk from filedisks"));
  while (rs.next()) {
    qint64 number = 0;
    rs.integer(1, number);
    files.insert(rs.text(0), number);
  }
  return files;
}

void setFileDisks(const QList<QPair<QString, qint64>>& changes, const QString& procedure) {
  if (changes.isEmpty()) return;
  library::BatchWrites batch(MusicDB, procedure, kModule);
  for (const auto& [file, number] : changes) {
    batch.beforeRow();
    MusicDB.execute(QStringLiteral("insert or replace into filedisks (file, disk) values (?1, ?2)"), {file, number});
  }
  batch.commit();
}

QString folderOf(const QString& file) { return file.left(file.lastIndexOf(u'/') + 1); }

// The settings' mount points, decoded as an older version wrote them: blanks, tabs, line ends
// and backslashes as "\040", the points joined by blanks.
QStringList settingsDisks() {
  QStringList points;
  for (const QString& part : modIni::GetINI(kSection, kKey).split(u' ', Qt::SkipEmptyParts)) {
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

}  // namespace

KnownDisk Get_FileDisk(const QString& file) {
  KnownDisk known;
  try {
    db::RowCursor rs = MusicDB.readRows(QStringLiteral("select d.identity, d.mountpoint from filedisks f, librarydisks d "
                                                       "where f.file = ?1 and d.disk = f.disk"),
                                        {file});
    if (rs.next()) {
      known.identity = rs.text(0);
      known.mountPoint = rs.text(1);
    }
  } catch (...) {
    vb::Err().Clear();  // not known: the row stays
  }
  return known;
}

QHash<QString, KnownDisk> Get_FileDisks() {
  QHash<QString, KnownDisk> files;
  db::RowCursor rs = MusicDB.readRows(
      QStringLiteral("select f.file, d.identity, d.mountpoint from filedisks f, librarydisks d where d.disk = f.disk"));
  while (rs.next()) files.insert(rs.text(0), KnownDisk{rs.text(1), rs.text(2)});
  return files;
}

void Remember_FileDisks(const QStringList& files) {
  if (files.isEmpty()) return;
  QHash<QString, DiskRow> disks = diskRows();
  // A few files are asked one by one; a whole pass reads what is known once.
  const bool few = files.size() <= 16;
  const QHash<QString, qint64> known = few ? QHash<QString, qint64>() : fileDisks();
  QList<QPair<QString, qint64>> changes;
  QHash<QString, qint64> byFolder;  // -1: its disk is not known
  for (const QString& file : files) {
    const QString folder = folderOf(file);
    if (folder.isEmpty()) continue;
    auto at = byFolder.find(folder);
    if (at == byFolder.end()) {
      const librarydisks::Disk disk = librarydisks::diskOf(folder);
      // Still there once its disk was read: a disk pulled since the file was seen would give
      // the folder under its mount point instead.
      const bool seen = !disk.identity.isEmpty() && modFileFunctions::FileExists(file);
      at = byFolder.insert(folder, seen ? diskNumber(disks, disk) : -1);
    }
    const qint64 number = *at;
    if (number < 0) continue;
    qint64 stored = -1;
    if (few) {
      db::RowCursor rs = MusicDB.readRows(QStringLiteral("select disk from filedisks where file = ?1"), {file});
      if (rs.next()) rs.integer(0, stored);
    } else {
      stored = known.value(file, -1);
    }
    if (stored != number) changes.append({file, number});
  }
  setFileDisks(changes, QStringLiteral("Remember_FileDisks"));
}

void Forget_FileDisksWithoutRows() {
  // Asked first: a start on which nothing went writes nothing.
  const auto any = [](const QString& sql) {
    db::RowCursor rs = MusicDB.readRows(sql);
    return rs.next();
  };
  if (any(QStringLiteral("select 1 from filedisks where file not in (select file from mytable) limit 1")))
    MusicDB.execute(QStringLiteral("delete from filedisks where file not in (select file from mytable)"));
  if (any(QStringLiteral("select 1 from librarydisks where disk not in (select disk from filedisks) limit 1")))
    MusicDB.execute(QStringLiteral("delete from librarydisks where disk not in (select disk from filedisks)"));
}

void Take_SettingsDisks() {
  const QStringList points = settingsDisks();
  if (points.isEmpty()) return;
  QHash<QString, DiskRow> disks = diskRows();
  const QHash<QString, qint64> known = fileDisks();
  // Each point's disk: the one mounted there now, else one that is away (an identity no disk
  // has, so that every file of it is away until it is seen again).
  QList<QPair<QString, qint64>> numbers;
  for (const QString& point : points) {
    librarydisks::Disk disk = librarydisks::diskOf(point);
    QString resolved = QFileInfo(point).canonicalFilePath();
    if (!resolved.endsWith(u'/')) resolved += u'/';
    if (disk.identity.isEmpty() || disk.mountPoint != resolved)
      disk = {QStringLiteral("away, once mounted at ") + point, point};
    numbers.append({point, diskNumber(disks, disk)});
  }
  QList<QPair<QString, qint64>> changes;
  db::RowCursor rs = MusicDB.readRows(QStringLiteral("select file from mytable"));
  while (rs.next()) {
    const QString file = rs.text(0);
    if (known.contains(file)) continue;
    // The innermost point that holds the file.
    qsizetype best = -1;
    for (qsizetype i = 0; i < numbers.size(); ++i)
      if (file.startsWith(numbers[i].first) && (best < 0 || numbers[i].first.size() > numbers[best].first.size())) best = i;
    if (best >= 0) changes.append({file, numbers[best].second});
  }
  setFileDisks(changes, QStringLiteral("Take_SettingsDisks"));
  modIni::WriteINI(kSection, kKey, QString());  // refused, they are taken again next time: no file is changed twice
}

void Install_DiskLookup() {
  librarydisks::setKnownDiskLookup([](const QString& file) { return Get_FileDisk(file).identity; });
}

}  // namespace modDB

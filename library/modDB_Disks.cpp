#include "library/modDB_Disks.h"

#include "core/LibraryDisks.h"
#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "platform/base/VbError.h"
#include "platform/db/BatchWrites.h"
#include "platform/db/RowCursor.h"
#include "library/modDB.h"

#include <QHash>

#include <algorithm>

namespace modDB {

namespace {

const QString kModule = QStringLiteral("modDB_Disks");
const QString kSection = QStringLiteral("librarydisks");
const QString kKey = QStringLiteral("mountpoints");

// The disk rows: their number, identity and mount point.
struct DiskRow {
  qint64 number = 0;
  QString identity;
  QString mountPoint;
};

QList<DiskRow> diskRows() {
  QList<DiskRow> rows;
  db::RowCursor rs = MusicDB.readRows(QStringLiteral("select disk, identity, mountpoint from librarydisks"));
  while (rs.next()) {
    DiskRow row;
    rs.integer(0, row.number);
    row.identity = rs.text(1);
    row.mountPoint = rs.text(2);
    rows << row;
  }
  return rows;
}

// Moves the disk row to mountPoint when it was last seen elsewhere.
void moveRow(DiskRow& row, const QString& mountPoint) {
  if (row.mountPoint == mountPoint) return;
  MusicDB.execute(QStringLiteral("update librarydisks set mountpoint = ?1 where disk = ?2"), {mountPoint, row.number});
  row.mountPoint = mountPoint;
}

// A new disk row for identity (made unique: a disk that tells no name of its own may be given the
// slot of one the library keeps), or the one another start made a moment ago for a named disk.
qint64 newRow(QList<DiskRow>& rows, const QString& identity, const QString& mountPoint) {
  QString text = identity;
  if (!librarydisks::namedIdentity(identity)) {
    const auto taken = [&rows](const QString& t) {
      return std::any_of(rows.cbegin(), rows.cend(), [&t](const DiskRow& row) { return row.identity == t; });
    };
    for (int n = 2; taken(text); ++n) text = identity + QStringLiteral(" #") + QString::number(n);
  }
  MusicDB.execute(QStringLiteral("insert or ignore into librarydisks (identity, mountpoint) values (?1, ?2)"), {text, mountPoint});
  db::RowCursor rs = MusicDB.readRows(QStringLiteral("select disk from librarydisks where identity = ?1"), {text});
  DiskRow row;
  if (rs.next()) rs.integer(0, row.number);
  row.identity = text;
  row.mountPoint = mountPoint;
  rows << row;
  return row.number;
}

// The number of the row of a disk that tells its name, made when the library has none.
qint64 namedDiskNumber(QList<DiskRow>& rows, const librarydisks::Disk& disk) {
  for (DiskRow& row : rows)
    if (librarydisks::compare(row.identity, disk) == librarydisks::Match::Same) {
      moveRow(row, disk.mountPoint);
      return row.number;
    }
  return newRow(rows, disk.identity, disk.mountPoint);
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
  QList<DiskRow> disks = diskRows();
  // A few files are asked one by one; a whole pass reads what is known once.
  const bool few = files.size() <= 16;
  const QHash<QString, qint64> known = few ? QHash<QString, qint64>() : fileDisks();
  const auto storedOf = [&](const QString& file) {
    if (!few) return known.value(file, -1);
    qint64 stored = -1;
    db::RowCursor rs = MusicDB.readRows(QStringLiteral("select disk from filedisks where file = ?1"), {file});
    if (rs.next()) rs.integer(0, stored);
    return stored;
  };
  QList<QPair<QString, qint64>> changes;
  QHash<QString, librarydisks::Disk> byFolder;  // identity empty: its file is not there
  // The files on disks that tell no name, by mount. Which row is that disk's cannot be told; they
  // are kept on the row most of them are already on, which costs nothing: a row of a disk that
  // tells no name never proves one of its missing files gone.
  struct Nameless {
    librarydisks::Disk disk;
    QStringList files;
    QHash<qint64, int> storedRows;  // rows of the files already remembered, with their counts
  };
  QHash<QString, Nameless> nameless;
  QHash<QString, qint64> namedNumbers;  // by identity
  for (const QString& file : files) {
    const QString folder = folderOf(file);
    if (folder.isEmpty()) continue;
    auto at = byFolder.find(folder);
    if (at == byFolder.end()) {
      librarydisks::Disk disk = librarydisks::diskOf(folder);
      // Still there once its disk was read: a disk pulled since the file was seen would give
      // the folder under its mount point instead.
      if (!modFileFunctions::FileExists(file)) disk.identity.clear();
      at = byFolder.insert(folder, disk);
    }
    const librarydisks::Disk& disk = *at;
    if (disk.identity.isEmpty()) continue;
    const qint64 stored = storedOf(file);
    if (!disk.named()) {
      Nameless& group = nameless[disk.mountKey];
      group.disk = disk;
      group.files << file;
      if (stored >= 0) ++group.storedRows[stored];
      continue;
    }
    auto number = namedNumbers.find(disk.identity);
    if (number == namedNumbers.end()) number = namedNumbers.insert(disk.identity, namedDiskNumber(disks, disk));
    if (stored != *number) changes.append({file, *number});
  }
  for (Nameless& group : nameless) {
    // The row most of its files are already on; a new row when none is.
    qint64 number = -1;
    int most = 0;
    for (auto it = group.storedRows.cbegin(); it != group.storedRows.cend(); ++it)
      if (it.value() > most) {
        most = it.value();
        number = it.key();
      }
    if (number < 0) number = newRow(disks, group.disk.identity, group.disk.mountPoint);
    else
      for (DiskRow& row : disks)
        if (row.number == number) moveRow(row, group.disk.mountPoint);
    for (const QString& file : group.files)
      if (storedOf(file) != number) changes.append({file, number});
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
  QList<DiskRow> disks = diskRows();
  const QHash<QString, qint64> known = fileDisks();
  // The settings name places, not disks: a file there now is on the disk that holds it; a file
  // that is not belongs to a disk not yet known, whatever is mounted there now.
  QList<qint64> away;
  for (const QString& point : points) away << newRow(disks, QStringLiteral("away, once mounted at ") + point, point);
  QList<QPair<QString, qint64>> changes;
  QStringList present;
  db::RowCursor rs = MusicDB.readRows(QStringLiteral("select file from mytable"));
  while (rs.next()) {
    const QString file = rs.text(0);
    if (known.contains(file)) continue;
    // The innermost point that holds the file.
    qsizetype best = -1;
    for (qsizetype i = 0; i < points.size(); ++i)
      if (file.startsWith(points[i]) && (best < 0 || points[i].size() > points[best].size())) best = i;
    if (best < 0) continue;
    if (modFileFunctions::FileExists(file)) present << file;
    else changes.append({file, away[best]});
  }
  setFileDisks(changes, QStringLiteral("Take_SettingsDisks"));
  Remember_FileDisks(present);
  Forget_FileDisksWithoutRows();  // the rows of points none of whose files is away
  modIni::WriteINI(kSection, kKey, QString());  // refused, they are taken again next time: no file is changed twice
}

void Install_DiskLookup() {
  librarydisks::setKnownDiskLookup([](const QString& file) { return Get_FileDisk(file); });
}

}  // namespace modDB

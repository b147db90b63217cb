#include "exports/modExportFavs.h"

#include "exports/BusyFlag.h"
#include "exports/modExport.h"

#include "core/AppGlobals.h"
#include "core/EscWatch.h"
#include "core/clsDiskInfo.h"
#include "core/modGeneral.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace modExportFavs {

namespace {

const QLatin1String kModule("modExportFavs");

std::function<QStringList()>& mountSource() {
  static std::function<QStringList()> s;
  return s;
}

QStringList mountPoints() {
  if (mountSource()) return mountSource()();
  QStringList points;
  for (const diskinfo::Mount& m : diskinfo::readMounts(diskinfo::SystemTree())) points << m.mountPoint;
  return points;
}

// Reads a field in double quotes from pos; false when there is none.
bool readQuoted(const QString& line, qsizetype& pos, QString& out) {
  if (pos >= line.size() || line[pos] != QLatin1Char('"')) return false;
  out.clear();
  for (qsizetype i = pos + 1; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('"')) {
      if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        out += QLatin1Char('"');
        ++i;
        continue;
      }
      pos = i + 1;
      return true;
    }
    out += line[i];
  }
  return false;
}

bool readComma(const QString& line, qsizetype& pos) {
  if (pos >= line.size() || line[pos] != QLatin1Char(',')) return false;
  ++pos;
  return true;
}

// All the restore's writes in one transaction: committed when the restore ends, rolled back
// when a failure ends it.
class Transaction {
public:
  explicit Transaction(sqlite3* h) : h_(h) {
    if (sqlite3_exec(h_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h_)));
  }
  ~Transaction() {
    if (!done_) sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    done_ = true;
    if (sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      const QString why = QString::fromUtf8(sqlite3_errmsg(h_));
      sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
      vb::raise(3218, why);
    }
  }

private:
  sqlite3* h_;
  bool done_ = false;
};

// The library's rows as the restore matches them: by the path's tail, then by CRC.
class LibraryIndex {
public:
  LibraryIndex() {
    db::Recordset rs =
        modDB::MusicDB.openRecordset(QStringLiteral("select id, file, crc from mytable"), db::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
      Row row{rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString()};
      // A track without its CRC gets it now, so that a line can still find it by CRC.
      if (row.crc.isEmpty()) {
        row.crc = modCRC::fileCRCText(row.file);
        if (!row.crc.isEmpty()) modDB::Update_Record(row.id, QStringLiteral("crc"), row.crc);
      }
      const int index = static_cast<int>(rows_.size());
      byName_[nameKey(row.file)].append(index);
      if (!row.crc.isEmpty()) byCrc_[row.crc.toUpper()].append(index);
      rows_.append(std::move(row));
    }
  }

  // The id of the one row the line names; 0 when it names none or several.
  int match(const QString& tail, const QString& crc) {
    // Lines of one file (a path restored twice, copies in several folders) ask for the same
    // tail again: the rows it fits are looked for once.
    const QString key = tail.toCaseFolded();
    auto known = byTail_.constFind(key);
    if (known == byTail_.constEnd()) {
      QVector<int> fits;
      for (int index : byName_.value(nameKey(tail)))
        if (rows_[index].file.endsWith(tail, Qt::CaseInsensitive)) fits.append(index);
      known = byTail_.insert(key, fits);
    }
    if (known->size() == 1) return rows_[known->first()].id;
    if (!crc.isEmpty()) {
      const QVector<int> same = byCrc_.value(crc.toUpper());
      if (same.size() == 1) return rows_[same[0]].id;
    }
    return 0;
  }

private:
  struct Row {
    int id;
    QString file;
    QString crc;
  };
  static QString nameKey(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toCaseFolded(); }

  QVector<Row> rows_;
  QHash<QString, QVector<int>> byName_;
  QHash<QString, QVector<int>> byCrc_;
  QHash<QString, QVector<int>> byTail_;
};

QSet<int> idsWithStats(const QString& user) {
  QSet<int> ids;
  db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select id from ") + user + QStringLiteral("_statstable"),
                                                  db::RecordsetType::Snapshot);
  for (; !rs.eof(); rs.moveNext()) ids.insert(rs.value(0).toInt());
  return ids;
}

bool restoreBusy = false;

}  // namespace

void setMountPointSource(std::function<QStringList()> source) { mountSource() = std::move(source); }

bool parseStatsLine(const QString& line, StatsLine& out) {
  qsizetype pos = 0;
  StatsLine s;
  if (!readQuoted(line, pos, s.path) || !readComma(line, pos) || !readQuoted(line, pos, s.crc) || !readComma(line, pos))
    return false;
  const QStringList numbers = line.mid(pos).split(QLatin1Char(','));
  if (numbers.size() != 4) return false;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = numbers[i].trimmed().toInt(&ok);
    if (!ok) return false;
  }
  s.fav = values[0];
  s.mood = values[1];
  s.rating = values[2];
  s.playcount = values[3];
  if (s.mood < 0 || s.mood > 6 || s.rating < 0 || s.rating > 6 || s.path.isEmpty()) return false;
  out = s;
  return true;
}

QString pathBelowVolume(const QString& path, const QStringList& mounts) {
  qsizetype best = 0;
  for (const QString& m : mounts) {
    const QString point = m.endsWith(QLatin1Char('/')) ? m : m + QLatin1Char('/');
    if (point == QLatin1String("/") || point.size() <= best) continue;
    if (path.startsWith(point)) best = point.size();
  }
  if (best > 0) return path.mid(best - 1);
  static const QRegularExpression removable(
      QStringLiteral("^(/media/[^/]+/[^/]+|/run/media/[^/]+/[^/]+|/mnt/[^/]+)/"));
  const QRegularExpressionMatch m = removable.match(path);
  if (m.hasMatch()) return path.mid(m.capturedLength(1));
  return path;
}

RestoreResult Restore_UserSettings() {
  RestoreResult result;
  exports::BusyFlag busy(restoreBusy);
  if (!busy.taken()) return result;
  const QString file = modExport::statsFilePath();
  QStringList lines;
  if (!QFileInfo(file).isFile() || !textfile::readLines(file, lines)) {
    ui::msgBox(QStringLiteral("No User Settings to Restore: the file\r\n") + file +
                   QStringLiteral("\r\nwas not found. Back up the Music Library first."),
               QString(), ui::Icon::Warning);
    return result;
  }
  result.ran = true;
  try {
    const QString user = modDB::userTableStem(app::UserName);
    LibraryIndex library;
    QSet<int> withStats = idsWithStats(user);
    const QStringList mounts = mountPoints();
    const QString moodSql = QStringLiteral("update mytable set mood = ?1 where id = ?2");
    const QString statsSql = QStringLiteral("update ") + user +
                             QStringLiteral("_statstable set fav = ?1, playcount = ?2, rating = ?3 where id = ?4");

    app::EscWatch esc;
    QElapsedTimer shown;
    shown.start();
    Transaction transaction(modDB::MusicDB.handle());
    for (const QString& line : lines) {
      if (line.trimmed().isEmpty()) continue;
      StatsLine s;
      if (!parseStatsLine(line, s)) {
        ++result.unreadable;
        continue;
      }
      const int id = library.match(pathBelowVolume(s.path, mounts), s.crc);
      if (id == 0) continue;
      if (!withStats.contains(id)) {
        modDB::Init_UserStat(user, id);
        withStats.insert(id);
      }
      modDB::MusicDB.execute(moodSql, {s.mood, id});
      modDB::MusicDB.execute(statsSql, {s.fav, s.playcount, s.rating, id});
      ++result.applied;
      if (shown.elapsed() >= 100) {
        modGeneral::Set_StatusText(QStringLiteral("Updating User Stats..") + QString::number(result.applied));
        shown.restart();
      }
      app::handlePendingEvents();
      if (esc.stopped()) {
        result.stopped = true;
        break;
      }
    }
    transaction.commit();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Restore_UserSettings"), kModule);
    ui::msgBox(QStringLiteral("The User Settings could not be restored: the library is as it was."), QString(),
               ui::Icon::Critical);
    result.applied = 0;
    return result;
  }
  const QString count = QString::number(result.applied);
  modGeneral::Set_StatusText(QStringLiteral("User Stats Updated.") + count + QStringLiteral(" User Settings Imported"));
  QString text = QStringLiteral("User Stats Updated: ") + count + QStringLiteral(" User Settings Imported");
  if (result.unreadable > 0)
    text += QStringLiteral("\r\n") + QString::number(result.unreadable) +
            QStringLiteral(" lines could not be read and were skipped.");
  if (result.stopped) text += QStringLiteral("\r\nStopped: the rest of the file was not read.");
  ui::msgBox(text, QString(), ui::Icon::Information);
  return result;
}

}  // namespace modExportFavs

namespace modExportFavs {

bool confirmAndRestore() {
  const ui::Answer a = ui::dialogs().message(
      QStringLiteral("This will attempt to Restore your Music Library's User Setting such as "
                     "Favourites,Mood,Ratings and Playcount."),
      QString(), ui::Buttons::YesNo, ui::Icon::None);
  if (a != ui::Answer::Yes) return false;
  return Restore_UserSettings().ran;
}

}  // namespace modExportFavs

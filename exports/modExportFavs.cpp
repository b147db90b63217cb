#include "exports/modExportFavs.h"

#include "exports/modExport.h"

#include "core/AppGlobals.h"
#include "core/EscWatch.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modGeneral.h"
#include "core/modFileFunctions.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Disks.h"
#include "library/modDB_Tracks.h"
#include "library/RowStandings.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace modExportFavs {

namespace {

const QLatin1String kModule("modExportFavs");

std::function<QStringList()>& mountSource() {
  static std::function<QStringList()> s;
  return s;
}

std::function<void(qint64)>& eventsWatcher() {
  static std::function<void(qint64)> w;
  return w;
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
  // The text between the quotes goes in a run at a time; a doubled quote is one quote.
  qsizetype from = pos + 1;
  for (qsizetype i = line.indexOf(QLatin1Char('"'), from); i >= 0; i = line.indexOf(QLatin1Char('"'), from)) {
    out += QStringView(line).mid(from, i - from);
    if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
      out += QLatin1Char('"');
      from = i + 2;
      continue;
    }
    pos = i + 1;
    return true;
  }
  return false;
}

bool readComma(const QString& line, qsizetype& pos) {
  if (pos >= line.size() || line[pos] != QLatin1Char(',')) return false;
  ++pos;
  return true;
}

// The restore's writes in one transaction, begun once the file is read and matched, with no
// window events inside it: committed when the writes are done, rolled back when a failure ends
// them, so that it holds only the restore's own writes.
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

// One statement prepared for the whole restore; each run binds its values and steps it once.
// A failure raises (and so rolls the restore back).
class Statement {
public:
  Statement(sqlite3* h, const QString& sql) : h_(h) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(h_, utf8.constData(), int(utf8.size()), &st_, nullptr) != SQLITE_OK)
      vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h_)));
  }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return st_; }
  // Runs the statement with the integers bound to ?firstIndex, and on (those before bound by the caller).
  void run(std::initializer_list<int> values, int firstIndex = 1) {
    int index = firstIndex - 1;
    for (int v : values) sqlite3_bind_int(st_, ++index, v);
    const int rc = sqlite3_step(st_);
    sqlite3_reset(st_);
    if (rc != SQLITE_DONE) vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h_)));
  }

private:
  sqlite3* h_;
  sqlite3_stmt* st_ = nullptr;
};

QByteArrayView columnBytes(sqlite3_stmt* st, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  return text ? QByteArrayView(text, sqlite3_column_bytes(st, column)) : QByteArrayView();
}

// A table name as one SQL identifier.
QString quotedName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Every track's statistics as they stood when the restore began (a track without a statistics
// row of this user counting as all 0), kept in a table of the library's connection for as long as
// the restore runs. When the restore writes, what differs from them now was changed meanwhile, by
// whatever program or window wrote it, and is not the restore's to undo.
class ValuesBefore {
public:
  ValuesBefore(sqlite3* h, const QString& statsTable) : h_(h) {
    const QString sql =
        QStringLiteral("DROP TABLE IF EXISTS temp.vexo_restore_before;"
                       "CREATE TEMP TABLE vexo_restore_before (id INTEGER PRIMARY KEY, fav INTEGER, playcount INTEGER, "
                       "rating INTEGER, mood INTEGER);"
                       "INSERT OR IGNORE INTO temp.vexo_restore_before SELECT m.id, coalesce(s.fav, 0), "
                       "coalesce(s.playcount, 0), coalesce(s.rating, 0), coalesce(m.mood, 0) FROM main.mytable m "
                       "LEFT JOIN main.") +
        quotedName(statsTable) + QStringLiteral(" s ON s.id = m.id;");
    made_ = true;
    if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      const QString why = QString::fromUtf8(sqlite3_errmsg(h_));
      drop();
      vb::raise(3218, why);
    }
  }
  ~ValuesBefore() { drop(); }
  ValuesBefore(const ValuesBefore&) = delete;
  ValuesBefore& operator=(const ValuesBefore&) = delete;

private:
  void drop() {
    if (!made_) return;
    made_ = false;
    sqlite3_exec(h_, "DROP TABLE IF EXISTS temp.vexo_restore_before", nullptr, nullptr, nullptr);
  }

  sqlite3* h_;
  bool made_ = false;
};

// The library's rows and their statistics read at one moment: the values before the restore and
// the rows its lines are matched against are of the same library.
class OneReading {
public:
  explicit OneReading(sqlite3* h) : h_(h) {
    if (sqlite3_exec(h_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
      vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h_)));
  }
  ~OneReading() { sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr); }
  OneReading(const OneReading&) = delete;
  OneReading& operator=(const OneReading&) = delete;

private:
  sqlite3* h_;
};

// The mapping the restore compares names by, done here for plain ASCII (the usual text) and by
// Qt for any other text, so that the results are Qt's own case folding (the Kelvin sign folds to
// an ASCII k, "ß" stays "ß").
struct Folding {
  static char16_t ascii(char16_t c) { return char16_t(c + (char16_t(c - u'A') < 26 ? 32 : 0)); }
  static QString other(QStringView text) { return text.toString().toCaseFolded(); }
};

// The text mapped into buffer (which text must not lie in).
template <typename Case>
QStringView mapped(QStringView text, QString& buffer) {
  buffer.resize(text.size());
  auto* out = reinterpret_cast<char16_t*>(buffer.data());
  const char16_t* in = text.utf16();
  char16_t any = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    any |= in[i];
    out[i] = Case::ascii(in[i]);
  }
  if (any >= 0x80) buffer = Case::other(text);
  return buffer;
}

bool isAscii(QByteArrayView bytes) {
  unsigned char any = 0;
  for (char b : bytes) any |= static_cast<unsigned char>(b);
  return any < 0x80;
}

// UTF-8 text into a buffer kept between calls (plain ASCII without a new allocation).
void decodeInto(QByteArrayView utf8, QString& out) {
  if (!isAscii(utf8)) {
    out = QString::fromUtf8(utf8);
    return;
  }
  out.resize(utf8.size());
  auto* d = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < utf8.size(); ++i) d[i] = char16_t(static_cast<unsigned char>(utf8[i]));
}

// Keys are kept as hashes of their UTF-16 code units (FNV-1a), so that the hash of UTF-8 bytes
// of plain ASCII can be taken straight from the bytes.
constexpr quint64 kHashStart = 14695981039346656037ull;
constexpr quint64 kHashStep = 1099511628211ull;

quint64 hashOf(QStringView text) {
  quint64 h = kHashStart;
  for (QChar c : text) h = (h ^ c.unicode()) * kHashStep;
  return h;
}

// The hash of the UTF-8 text mapped; scratch holds its text when it is not plain ASCII.
template <typename Case>
quint64 mappedHash(QByteArrayView utf8, QString& scratch) {
  quint64 h = kHashStart;
  unsigned char any = 0;
  for (char b : utf8) {
    const auto c = static_cast<unsigned char>(b);
    any |= c;
    h = (h ^ Case::ascii(c)) * kHashStep;
  }
  return any < 0x80 ? h : hashOf(mapped<Case>(QString::fromUtf8(utf8), scratch));
}

QByteArrayView nameOf(QByteArrayView path) {
  const auto* slash = static_cast<const char*>(::memrchr(path.data(), '/', size_t(path.size())));
  return slash ? path.sliced(slash - path.data() + 1) : path;
}
qsizetype lastSlash(QStringView path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (path[i] == u'/') return i;
  return -1;
}
QStringView nameOf(QStringView path) { return path.sliced(lastSlash(path) + 1); }

// Paths below their volume, for many paths against one list of mount points: the points are
// kept longest first, so the first that holds a path is the one.
class VolumeTails {
public:
  explicit VolumeTails(const QStringList& mounts) {
    for (const QString& m : mounts) {
      QString point = m.endsWith(QLatin1Char('/')) ? m : m + QLatin1Char('/');
      if (point != QLatin1String("/")) points_.push_back(std::move(point));
    }
    std::stable_sort(points_.begin(), points_.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& point : points_) utf8Points_.push_back(point.toUtf8());
  }

  // Whether the folder (UTF-8, ending with "/") is where its volume starts, so that the part below
  // the volume of a path in it is a bare name: as tail() tells, without decoding the path.
  bool isVolumeStart(QByteArrayView folder) const {
    if (folder.isEmpty() || folder == "/") return true;
    for (const QByteArray& point : utf8Points_)
      if (folder.startsWith(point)) return folder.size() == point.size();
    const auto removableStart = [&](QByteArrayView place, int parts) {
      if (!folder.startsWith(place)) return false;
      qsizetype from = place.size();
      for (; parts > 0; --parts) {
        const qsizetype slash = folder.indexOf('/', from);
        if (slash <= from) return false;
        from = slash + 1;
      }
      return from == folder.size();
    };
    return removableStart("/media/", 2) || removableStart("/run/media/", 2) || removableStart("/mnt/", 1);
  }

  // The part of path below its volume (a view into path).
  QStringView tail(const QString& path) const {
    for (const QString& point : points_)
      if (path.size() >= point.size() && path[point.size() - 1] == QLatin1Char('/') && path.startsWith(point))
        return QStringView(path).sliced(point.size() - 1);
    // Where removable disks are mounted: /media/<user>/<label>/, /run/media/<user>/<label>/ and
    // /mnt/<name>/, each part not empty.
    qsizetype from = 0;
    int parts = 0;
    if (path.startsWith(QLatin1String("/media/"))) {
      from = 7;
      parts = 2;
    } else if (path.startsWith(QLatin1String("/run/media/"))) {
      from = 11;
      parts = 2;
    } else if (path.startsWith(QLatin1String("/mnt/"))) {
      from = 5;
      parts = 1;
    } else {
      return path;
    }
    for (; parts > 0; --parts) {
      const qsizetype slash = path.indexOf(u'/', from);
      if (slash <= from) return path;
      from = slash + 1;
    }
    return QStringView(path).sliced(from - 1);
  }

private:
  std::vector<QString> points_;
  std::vector<QByteArray> utf8Points_;  // the same, as UTF-8
};

// A CRC as the library and the statistics file write it (hexadecimal, in either case, with or
// without leading zeros); none for an empty text or any other.
std::optional<quint32> crcValue(QByteArrayView text) {
  if (text.isEmpty()) return std::nullopt;
  quint64 value = 0;
  for (char c : text) {
    const auto digit = static_cast<unsigned char>(c - '0');
    const auto letter = static_cast<unsigned char>((c | 0x20) - 'a');
    if (digit < 10) value = value * 16 + digit;
    else if (letter < 6) value = value * 16 + 10 + letter;
    else return std::nullopt;
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return quint32(value);
}

// How well a line names a track: by the very path, by the path below its volume (the disk
// mounted elsewhere, or the music moved below another folder), or by the CRC of the track's
// bytes. A track takes the values of the best line that names it; of equal ones, the last.
enum class Rank { Path = 0, BelowVolume = 1, Crc = 2 };

// The library's rows as the restore matches them. Paths stay in one block of UTF-8; the rows
// of one name (of one folder's name and name, of one CRC) are chained through `next` (no list
// per key), under the hash of the folded text (the CRC itself). A line whose name no track has
// costs two hash probes.
class LibraryIndex {
public:
  explicit LibraryIndex(const VolumeTails& volumes)
      : volumes_(volumes),
        h_(modDB::MusicDB.handle()),
        fileNow_(h_, QStringLiteral("select file from main.mytable where id = ?1")) {
    sqlite3* h = h_;
    Statement rs(h, QStringLiteral("select id, file, crc from mytable"));
    int rc;
    while ((rc = sqlite3_step(rs.get())) == SQLITE_ROW) {
      Row row;
      row.id = sqlite3_column_int(rs.get(), 0);
      row.file = keep(columnBytes(rs.get(), 1));
      row.crc = crcValue(columnBytes(rs.get(), 2));
      rows_.push_back(row);
    }
    if (rc != SQLITE_DONE) vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h)));
    QStringList files;
    files.reserve(qsizetype(rows_.size()));
    for (const Row& row : rows_) files << file(row);
    standings_.emplace(std::move(files));
    byName_.reserve(qsizetype(rows_.size()));
    byFolderName_.reserve(qsizetype(rows_.size()));
    for (int index = 0; index < int(rows_.size()); ++index) {
      const QByteArrayView path = bytes(rows_[size_t(index)].file);
      chain(byName_, mappedHash<Folding>(nameOf(path), scratch_), index, &Row::nextSameName);
      chain(byFolderName_, mappedHash<Folding>(folderAndName(path), scratch_), index, &Row::nextSameFolderName);
    }
  }

  // Tracks whose file is there and whose CRC the library lacks get it (stored with store), so
  // that a line can find its track by CRC; the files this user may not read go to notRead.
  // goOn runs between two files; false stops it (and answers false).
  bool fillMissingCrcs(const std::function<void(int id, const QString& crc)>& store, QStringList& notRead,
                       const std::function<bool()>& goOn) {
    for (int index = 0; index < int(rows_.size()); ++index) {
      Row& row = rows_[size_t(index)];
      if (row.crc) continue;
      if (!goOn()) return false;
      // The file where its track is now (renamed or moved meanwhile, it is the same track); a
      // track that left the library meanwhile needs no CRC.
      if (!followTrack(index)) continue;
      const QString path = standings_->file(index);
      // One file this user may not read leaves its track without a CRC, not the restore
      // undone: lines still find it by its path.
      QString crc;
      try {
        crc = modCRC::fileCRCText(path);
      } catch (const vb::VbError& e) {
        notRead << path;
        modGeneral::logError(QStringLiteral("Restore User Settings: could not read ") + path + QStringLiteral(" (") +
                             e.description() + QStringLiteral(")."));
      }
      if (crc.isEmpty()) continue;
      row.crc = crcValue(crc.toLatin1());
      row.standing = Standing::Present;
      store(row.id, crc);
    }
    return true;
  }

  struct Found {
    int row = -1;  // the index of the row, or -1 for none
    Rank rank = Rank::Path;
    bool kept = false;  // the row's file is not there now (the row is kept for its return)
    int twin = -1;      // with a kept row: the one track the user can play that has the line's bytes
  };

  // The track a line names, by its path (UTF-8) and the CRC it carries: by its path, unless that
  // track's file is known to be gone; else the one track that is not gone whose bytes have the
  // line's CRC. A file name alone never decides. Where the track of the path is kept (its file is
  // not there now), the one track whose file is there with the line's bytes is its twin: the same
  // song moved, which the line reaches too.
  Found find(QByteArrayView path, std::optional<quint32> crc) {
    const int first = byName_.value(mappedHash<Folding>(nameOf(path), scratch_)) - 1;
    if (first >= 0) {  // some track has the line's name
      Found byPath = pathFit(path, first);
      const Standing standingByPath = byPath.row >= 0 ? standing(byPath.row) : Standing::Unknown;
      if (standingByPath == Standing::Present) return byPath;
      if (standingByPath == Standing::Kept) {
        byPath.kept = true;
        if (crc) byPath.twin = oneWithBytes(*crc, [](Standing s) { return s == Standing::Present; });
        return byPath;
      }
    }
    if (!crc) return {};
    const int row = oneWithBytes(*crc, [](Standing s) { return s != Standing::Gone; });
    return row >= 0 ? Found{row, Rank::Crc} : Found{};
  }

  int id(int row) const { return rows_[size_t(row)].id; }

private:
  static constexpr int kNone = -1;
  static constexpr int kSeveral = -2;
  // Whether a track's file is there, out of reach for now (its row kept: its disk away, not
  // known, or not readable), or known to be gone.
  enum class Standing : qint8 { Unknown, Present, Kept, Gone };
  using Span = std::pair<qsizetype, qsizetype>;  // start and length in text_
  struct Row {
    int id = 0;
    int nextSameName = -1;
    int nextSameFolderName = -1;
    int nextSameCrc = -1;
    Span file;
    std::optional<quint32> crc;
    Standing standing = Standing::Unknown;
  };

  Span keep(QByteArrayView utf8) {
    const Span span{text_.size(), utf8.size()};
    text_.append(utf8);
    return span;
  }
  QByteArrayView bytes(Span span) const { return QByteArrayView(text_).sliced(span.first, span.second); }
  QString file(const Row& row) const { return QString::fromUtf8(bytes(row.file)); }

  // The one track whose bytes have the CRC and whose standing counts; -1 for none or several.
  template <typename Counts>
  int oneWithBytes(quint32 crc, Counts counts) {
    if (!crcIndexed_) {
      crcIndexed_ = true;
      byCrc_.reserve(qsizetype(rows_.size()));
      for (int index = 0; index < int(rows_.size()); ++index)
        if (rows_[size_t(index)].crc) chain(byCrc_, *rows_[size_t(index)].crc, index, &Row::nextSameCrc);
    }
    int found = -1;
    for (int index = byCrc_.value(crc) - 1; index >= 0; index = rows_[size_t(index)].nextSameCrc) {
      if (*rows_[size_t(index)].crc != crc || !counts(standing(index))) continue;
      if (found >= 0) return -1;  // several tracks have these bytes
      found = index;
    }
    return found;
  }

  // Points the track's judgement at the path its row has now: a track renamed or moved since the
  // rows were read is the same track where it is now. False when the row left the library.
  bool followTrack(int index) {
    sqlite3_stmt* st = fileNow_.get();
    sqlite3_bind_int(st, 1, rows_[size_t(index)].id);
    int rc = sqlite3_step(st);
    std::optional<QByteArray> now;
    if (rc == SQLITE_ROW) {
      now = columnBytes(st, 0).toByteArray();
      rc = sqlite3_step(st);
    }
    // Reset at once: the restore holds no read of the library between its steps.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h_)));
    if (!now) return false;
    if (*now != bytes(rows_[size_t(index)].file)) {
      const QString file = QString::fromUtf8(*now);
      standings_->repoint(index, file, modDB::Get_FileDisk(file));
    }
    return true;
  }

  // Looked at once for each track a line names, whatever the number of lines, and judged as
  // the library judges it everywhere else (its music folder offline keeps it too): the track as
  // it is when it is looked at, wherever its path went since the restore began. A track that
  // left the library meanwhile is gone.
  Standing standing(int index) {
    Row& row = rows_[size_t(index)];
    if (row.standing == Standing::Unknown) {
      if (!followTrack(index)) return row.standing = Standing::Gone;
      switch (standings_->standing(index)) {
        case modDB::RowStandings::Standing::Present: row.standing = Standing::Present; break;
        case modDB::RowStandings::Standing::Gone: row.standing = Standing::Gone; break;
        case modDB::RowStandings::Standing::Kept: row.standing = Standing::Kept; break;
      }
    }
    return row.standing;
  }

  // The row the path names: the row of that very path, else the one row whose path ends with the
  // part of the path below its volume. A part below the volume that is a bare name names only a
  // row that is a bare name below its own volume. Only rows of the line's name are looked at, and
  // of those, unless the part is a bare name, only the rows of its folder's name too: a line
  // costs a lookup or two, however many tracks share its name.
  Found pathFit(QByteArrayView path, int firstOfName) {
    const QByteArrayView folder = path.first(path.size() - nameOf(path).size());
    const bool bareName = volumes_.isVolumeStart(folder);
    int Row::*next = &Row::nextSameName;
    int first = firstOfName;
    if (!bareName) {
      next = &Row::nextSameFolderName;
      first = byFolderName_.value(mappedHash<Folding>(folderAndName(path), scratch_)) - 1;
      if (first < 0) return {};  // no track has the line's folder and name
    }
    // Lines of one folder follow one another: where its volume ends is worked out once.
    decodeInto(path, line_);
    if (folder != QByteArrayView(lastFolder_)) {
      lastFolder_ = folder.toByteArray();
      lastTailStart_ = volumes_.tail(line_).data() - line_.constData();
    }
    const QStringView tail = QStringView(line_).sliced(lastTailStart_);
    Found fit;
    for (int index = first; index >= 0; index = rows_[size_t(index)].*next) {
      if (bytes(rows_[size_t(index)].file) != path) continue;
      fit = fit.row == kNone ? Found{index, Rank::Path} : Found{kSeveral, Rank::Path};
    }
    if (fit.row != kNone) return fit;
    const qsizetype nameLength = nameOf(tail).size();
    for (int index = first; index >= 0; index = rows_[size_t(index)].*next) {
      const QString row = file(rows_[size_t(index)]);
      if (nameOf(QStringView(row)).size() != nameLength || !row.endsWith(tail, Qt::CaseInsensitive)) continue;
      if (bareName && volumes_.tail(row).compare(tail, Qt::CaseInsensitive) != 0) continue;
      fit = fit.row == kNone ? Found{index, Rank::BelowVolume} : Found{kSeveral, Rank::BelowVolume};
      if (fit.row == kSeveral) break;
    }
    return fit;
  }

  // The last folder's name and the file's name ("Album/01.mp3"); the path when it has no folder.
  static QByteArrayView folderAndName(QByteArrayView path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? path : path.sliced(path.lastIndexOf('/', slash - 1) + 1);
  }

  // Puts row index in front of the rows of key.
  template <typename Key>
  void chain(QHash<Key, int>& index, Key key, int row, int Row::*next) {
    int& first = index[key];
    rows_[size_t(row)].*next = first - 1;  // -1 for the first row of the key
    first = row + 1;
  }

  const VolumeTails& volumes_;
  sqlite3* h_;
  Statement fileNow_;  // the path a row has now
  std::vector<Row> rows_;
  std::optional<modDB::RowStandings> standings_;  // by the rows' indexes
  QByteArray text_;             // every row's path, UTF-8
  QString scratch_;             // a name folded, when it is not plain ASCII
  QHash<quint64, int> byName_;        // hash of the folded name -> first row + 1
  QHash<quint64, int> byFolderName_;  // hash of the folded folder and name -> first row + 1
  QHash<quint32, int> byCrc_;         // CRC -> first row + 1
  bool crcIndexed_ = false;
  QString line_;            // the path of the line looked up
  QByteArray lastFolder_;   // the folder of the last line looked up by its path
  qsizetype lastTailStart_ = 0;  // where the part below its volume starts in its paths
};

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A line in its usual form, taken straight from its bytes without a copy.
struct PlainLine {
  QByteArrayView path, crc;
  int values[4];  // fav, mood, rating, playcount
};

// A text in double quotes at pos, with no quote inside it (a doubled quote is left to
// parseStatsLine).
bool readQuotedPlain(QByteArrayView line, qsizetype& pos, QByteArrayView& out) {
  const qsizetype n = line.size();
  if (pos >= n || line[pos] != '"') return false;
  const auto* quote = static_cast<const char*>(std::memchr(line.data() + pos + 1, '"', size_t(n - pos - 1)));
  if (!quote) return false;
  const qsizetype i = quote - line.data();
  if (i + 1 < n && line[i + 1] == '"') return false;
  out = line.sliced(pos + 1, i - pos - 1);
  pos = i + 1;
  return true;
}

// A line in its usual form read straight from its bytes: the two texts in quotes (the path in
// UTF-8), then four unsigned whole numbers. False for anything else, which parseStatsLine then reads from
// the line's text (with the same result for the lines read here).
bool readPlainStatsLine(QByteArrayView line, PlainLine& s) {
  const qsizetype n = line.size();
  qsizetype pos = 0;
  if (!readQuotedPlain(line, pos, s.path) || pos >= n || line[pos++] != ',' || !readQuotedPlain(line, pos, s.crc) ||
      pos >= n || line[pos++] != ',')
    return false;
  for (int i = 0; i < 4; ++i) {
    while (pos < n && isBlank(line[pos])) ++pos;
    const qsizetype digits = pos;
    qint64 value = 0;
    for (; pos < n && line[pos] >= '0' && line[pos] <= '9'; ++pos)
      if ((value = value * 10 + (line[pos] - '0')) > std::numeric_limits<int>::max()) return false;
    if (pos == digits) return false;
    while (pos < n && isBlank(line[pos])) ++pos;
    if (i < 3 ? pos >= n || line[pos++] != ',' : pos != n) return false;
    s.values[i] = int(value);
  }
  // The path as UTF-8; a path in another encoding (an older installation's Windows-1252) is left
  // to the line's text.
  return s.values[1] <= 6 && s.values[2] <= 6 && !s.path.isEmpty() && (isAscii(s.path) || s.path.isValidUtf8());
}

bool restoreBusy = false;

// Said when a restore is asked for while one runs.
void tellAlreadyRunning() {
  const QString text =
      QStringLiteral("Restore User Settings is already running: wait for it to end, or press Esc to stop it.");
  modGeneral::Set_StatusText(text);
  ui::msgBox(text, QString(), ui::Icon::Information);
}

// The count of paths with what they are and the first few of them, for the closing box.
constexpr int kShown = 10;
QString namedPaths(qsizetype n, const QStringList& paths, const QString& one, const QString& several) {
  if (n == 0) return QString();
  QString text = QStringLiteral("\r\n\r\n") + QString::number(n) + (n == 1 ? one : several);
  for (qsizetype i = 0; i < std::min<qsizetype>(paths.size(), kShown); ++i) text += QStringLiteral("\r\n") + paths[i];
  if (n > kShown) text += QStringLiteral("\r\n... and ") + QString::number(n - kShown) + QStringLiteral(" more.");
  return text;
}

// The values a line gives its track, and how well it names it.
struct Claim {
  Rank rank;
  int fav, mood, rating, playcount;
};

}  // namespace

void setMountPointSource(std::function<QStringList()> source) { mountSource() = std::move(source); }

void setEventsWatcher(std::function<void(qint64)> watcher) { eventsWatcher() = std::move(watcher); }

bool parseStatsLine(const QString& line, StatsLine& out) {
  qsizetype pos = 0;
  StatsLine s;
  if (!readQuoted(line, pos, s.path) || !readComma(line, pos) || !readQuoted(line, pos, s.crc) || !readComma(line, pos))
    return false;
  const QList<QStringView> numbers = QStringView(line).mid(pos).split(QLatin1Char(','));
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
  return VolumeTails(mounts).tail(path).toString();
}

RestoreResult Restore_UserSettings() {
  RestoreResult result;
  base::ScopedFlag busy(restoreBusy);
  if (!busy.taken()) {
    tellAlreadyRunning();
    return result;
  }
  const QString file = modExport::statsFilePath();
  textfile::LineStream lines;
  if (!QFileInfo(file).isFile()) {
    modGeneral::tellJobFailure(QStringLiteral("No User Settings to Restore: the file\r\n") + file +
                                   QStringLiteral("\r\nwas not found. Back up the Music Library first."),
                               QStringLiteral("No User Settings to Restore."), ui::Icon::Warning);
    return result;
  }
  const auto notRead = [&] {
    const QString lead = notRestored();
    modGeneral::tellJobFailure(lead + QStringLiteral("\r\n\r\nThe file\r\n") + file + QStringLiteral("\r\ncould not be read."),
                               lead);
  };
  if (!lines.open(file)) {
    notRead();
    return result;
  }
  result.ran = true;
  bool readFailed = false;
  try {
    const QString user = modDB::userTableStem(app::UserName);
    sqlite3* h = modDB::MusicDB.handle();
    // While the file is read and matched the window answers, and what the user does meanwhile is
    // stored at once, outside the restore: the restore holds no transaction then and keeps its
    // writes in memory. They go into the library at the end in one transaction of their own,
    // with no window events inside it; a failure before or during it writes nothing of the
    // restore's.
    // A library that cannot take the writes now (read-only, or locked past waiting) is told at
    // once, before the file is read.
    { Transaction probe(h); }
    // What anyone changes while the restore runs lands on top of it: every track's values as
    // they stand now are kept to tell, when the restore writes, what changed meanwhile. The rows
    // the lines are matched against are read in the same moment.
    const VolumeTails volumes(mountPoints());
    std::optional<ValuesBefore> before;
    std::optional<LibraryIndex> index;
    {
      OneReading reading(h);
      before.emplace(h, user + QStringLiteral("_statstable"));
      index.emplace(volumes);
    }
    LibraryIndex& library = *index;

    app::EscWatch esc;
    QElapsedTimer shown;
    shown.start();
    QHash<int, Claim> claims;  // row -> the values of the best line that names it
    qint64 linesDone = 0;
    // Between two steps of the restore: the window answers, the status bar shows how far it got,
    // and Esc stops it.
    const auto goOn = [&] {
      if (shown.elapsed() >= 100) {
        modGeneral::Set_StatusText(QStringLiteral("Updating User Stats..") + QString::number(result.appliedLines));
        shown.restart();
      }
      app::handlePendingEvents();
      if (eventsWatcher()) eventsWatcher()(linesDone);
      if (esc.stopped()) result.stopped = true;
      return !result.stopped;
    };
    std::vector<std::pair<int, QByteArray>> crcs;  // id -> the CRC worked out for it
    const auto keepCrc = [&](int id, const QString& crc) { crcs.emplace_back(id, crc.toLatin1()); };
    // A track of a kept row's line whose file is there (the same song moved) -> the lines that
    // reached it that way.
    QHash<int, int> twinLines;
    int keptOnly = 0;  // lines that went only to tracks whose files are not there now
    const auto give = [&](int row, const Claim& claim) {
      // A track keeps the values of the line that names it best (its own path before a guess).
      const auto held = claims.constFind(row);
      if (held == claims.constEnd() || held->rank >= claim.rank) claims.insert(row, claim);
    };
    if (library.fillMissingCrcs(keepCrc, result.filesNotRead, goOn)) {
      PlainLine plain;
      StatsLine s;
      QByteArray utf8;
      QByteArrayView line;
      // The file is read a block at a time, and the window answers every few lines whatever
      // became of them: a file of any size, of lines that match nothing, holds it no longer
      // than a few lines take.
      constexpr int kLinesBetweenEvents = 64;
      for (int sinceEvents = 0; lines.next(line); ++linesDone) {
        if (++sinceEvents == kLinesBetweenEvents) {
          sinceEvents = 0;
          if (!goOn()) break;
        }
        QByteArrayView path;
        std::optional<quint32> crc;
        Claim claim{};
        if (readPlainStatsLine(line, plain)) {
          path = plain.path;
          crc = crcValue(plain.crc);
          claim = {Rank::Path, plain.values[0], plain.values[1], plain.values[2], plain.values[3]};
        } else {
          const QString text = textfile::LineStream::text(line);
          if (text.trimmed().isEmpty()) continue;
          if (!parseStatsLine(text, s)) {
            ++result.unreadable;
            continue;
          }
          utf8 = s.path.toUtf8();
          path = utf8;
          crc = crcValue(s.crc.trimmed().toLatin1());
          claim = {Rank::Path, s.fav, s.mood, s.rating, s.playcount};
        }
        const LibraryIndex::Found found = library.find(path, crc);
        if (found.row < 0) {
          if (result.unmatched.size() < kShown) result.unmatched << QString::fromUtf8(path);
          ++result.unmatchedLines;
          continue;
        }
        ++result.appliedLines;
        claim.rank = found.rank;
        give(found.row, claim);
        // A kept row keeps the line for its disk's return; the same song where the user can play
        // it now takes it too, unless a line of its own names it.
        if (found.twin >= 0) {
          claim.rank = Rank::Crc;
          give(found.twin, claim);
          ++twinLines[found.twin];
        } else if (found.kept) {
          ++keptOnly;
        }
      }
      readFailed = lines.failed();
    }
    if (readFailed) vb::raise(3218, QStringLiteral("the file could not be read"));
    for (auto it = twinLines.cbegin(); it != twinLines.cend(); ++it)
      if (claims.value(it.key()).rank != Rank::Crc) keptOnly += it.value();
    result.keptOnlyLines = keptOnly;

    Transaction transaction(h);
    // A CRC the library got meanwhile (a track added to a playlist stores it) is not replaced.
    Statement crcUpdate(h, QStringLiteral("update mytable set crc = ?1 where id = ?2 and coalesce(crc, '') = ''"));
    for (const auto& [id, crc] : crcs) {
      sqlite3_bind_text(crcUpdate.get(), 1, crc.constData(), int(crc.size()), SQLITE_TRANSIENT);
      crcUpdate.run({id}, 2);
    }
    // Each statistic against its value when the restore began: unchanged, it takes the line's
    // value; a rating, favourite or mood changed meanwhile keeps what it was set to; plays
    // counted meanwhile (the count grew) are added to the line's count, and a count set lower
    // stays as set. Whoever changed it: this window, another program, another vexo2. A change
    // that left a value as it was is no change.
    const QString stats = quotedName(user + QStringLiteral("_statstable"));
    Statement moodUpdate(h, QStringLiteral("update main.mytable set mood = ?1 from temp.vexo_restore_before b "
                                           "where mytable.id = ?2 and b.id = ?2 and coalesce(mytable.mood, 0) = b.mood"));
    Statement statsUpdate(
        h, QStringLiteral("update main.") + stats +
               QStringLiteral(" as s set "
                              "fav = case when coalesce(s.fav, 0) = b.fav then ?1 else s.fav end, "
                              "playcount = case when coalesce(s.playcount, 0) >= b.playcount "
                              "then ?2 + coalesce(s.playcount, 0) - b.playcount else s.playcount end, "
                              "rating = case when coalesce(s.rating, 0) = b.rating then ?3 else s.rating end "
                              "from temp.vexo_restore_before b where s.id = ?4 and b.id = ?4"));
    // A track without a statistics row for this user gets one (its values 0, as it counted when
    // the restore began), unless the track left the library meanwhile.
    Statement statsRow(h, QStringLiteral("insert into main.") + stats +
                              QStringLiteral(" (id, playcount, rating, fav) select id, 0, 0, 0 from main.mytable where id = ?1 "
                                             "and not exists (select 1 from main.") +
                              stats + QStringLiteral(" where id = ?1)"));
    int tracks = 0;
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
      const int id = library.id(it.key());
      const Claim& c = it.value();
      moodUpdate.run({c.mood, id});
      statsRow.run({id});
      statsUpdate.run({c.fav, c.playcount, c.rating, id});
      // A track that left the library meanwhile took nothing.
      if (sqlite3_changes(h) > 0) ++tracks;
    }
    transaction.commit();
    result.applied = tracks;
  } catch (...) {
    if (readFailed) {
      vb::Err().Clear();
      notRead();
    } else {
      const QString lead = notRestored();
      modGeneral::tellJobFailure(lead, lead, QStringLiteral("Restore_UserSettings"), kModule);
    }
    result.applied = 0;
    result.appliedLines = 0;
    result.keptOnlyLines = 0;
    return result;
  }
  // Lines are counted as lines; where the tracks that took them are another number (a track
  // named by several lines, a kept row and the playable track of the same song both taking one
  // line), how many tracks took them is said too.
  QString count = QString::number(result.appliedLines) + QStringLiteral(" User Settings Imported");
  if (result.applied != result.appliedLines)
    count += QStringLiteral(" into ") + QString::number(result.applied) +
             (result.applied == 1 ? QStringLiteral(" track") : QStringLiteral(" tracks"));
  modGeneral::Set_StatusText(QStringLiteral("User Stats Updated.") + count);
  QString text = QStringLiteral("User Stats Updated: ") + count;
  if (result.unreadable > 0)
    text += QStringLiteral("\r\n") + QString::number(result.unreadable) +
            QStringLiteral(" lines could not be read and were skipped.");
  text += namedPaths(result.unmatchedLines, result.unmatched,
                     QStringLiteral(" line matched no track of the library, or several:"),
                     QStringLiteral(" lines matched no track of the library, or several:"));
  text += namedPaths(result.filesNotRead.size(), result.filesNotRead,
                     QStringLiteral(" file could not be read (its CRC is unknown):"),
                     QStringLiteral(" files could not be read (their CRCs are unknown):"));
  if (result.keptOnlyLines > 0)
    text += QStringLiteral("\r\n\r\n") + QString::number(result.keptOnlyLines) +
            (result.keptOnlyLines == 1
                 ? QStringLiteral(" line went only to a track whose file is not there now: the track keeps it for when "
                                  "the file is back.")
                 : QStringLiteral(" lines went only to tracks whose files are not there now: the tracks keep them for "
                                  "when the files are back."));
  if (result.stopped) text += QStringLiteral("\r\nStopped: the rest of the file was not read.");
  ui::msgBox(text, QString(), ui::Icon::Information);
  return result;
}

}  // namespace modExportFavs

namespace modExportFavs {

bool confirmAndRestore() {
  // A second restore asked while one runs asks nothing: the one running is told of.
  if (restoreBusy) {
    tellAlreadyRunning();
    return false;
  }
  const ui::Answer a = ui::dialogs().message(
      QStringLiteral("This will attempt to Restore your Music Library's User Setting such as "
                     "Favourites,Mood,Ratings and Playcount."),
      QString(), ui::Buttons::YesNo, ui::Icon::None);
  if (a != ui::Answer::Yes) return false;
  return Restore_UserSettings().ran;
}

QString notRestored() { return QStringLiteral("The User Settings could not be restored: the library is as it was."); }

}  // namespace modExportFavs

#include "exports/modExportFavs.h"

#include "exports/modExport.h"

#include "core/AppGlobals.h"
#include "core/EscWatch.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modGeneral.h"
#include "core/modFileFunctions.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"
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
#include <cstring>
#include <limits>
#include <vector>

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
  // Runs the statement with the integers bound to ?1, ?2, ...
  void run(std::initializer_list<int> values) {
    int index = 0;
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

// Text in a buffer kept between calls, as a QString a hash can look up without a copy.
QString lookupKey(QStringView text) { return QString::fromRawData(text.data(), text.size()); }

// The two mappings the restore compares keys by, done here for plain ASCII (the usual text) and
// by Qt for any other text, so that the results are Qt's own: case folding (the Kelvin sign
// folds to an ASCII k, "ß" stays "ß") and capitals ("ß" becomes "SS").
struct Folding {
  static char16_t ascii(char16_t c) { return char16_t(c + (char16_t(c - u'A') < 26 ? 32 : 0)); }
  static QString other(QStringView text) { return text.toString().toCaseFolded(); }
};
struct Capitals {
  static char16_t ascii(char16_t c) { return char16_t(c - (char16_t(c - u'a') < 26 ? 32 : 0)); }
  static QString other(QStringView text) { return text.toString().toUpper(); }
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

// Whether the UTF-8 text mapped is the text already mapped.
template <typename Case>
bool mappedEquals(QByteArrayView utf8, QStringView done, QString& scratch) {
  if (!isAscii(utf8)) return mapped<Case>(QString::fromUtf8(utf8), scratch) == done;
  if (utf8.size() != done.size()) return false;
  for (qsizetype i = 0; i < utf8.size(); ++i)
    if (Case::ascii(static_cast<unsigned char>(utf8[i])) != done[i].unicode()) return false;
  return true;
}

QByteArrayView nameOf(QByteArrayView path) { return path.sliced(path.lastIndexOf('/') + 1); }
QStringView nameOf(QStringView path) { return path.sliced(path.lastIndexOf(u'/') + 1); }

// The library's rows as the restore matches them: by the path's tail, then by CRC. Paths and
// CRCs stay in one block of UTF-8; the rows of one name (or CRC) are chained through `next`
// (no list per key), under the hash of the folded name (the CRC in capitals). A row that ends
// with the tail and has a name as long as the tail's has the tail's name, so the chain of a
// name needs no other check.
class LibraryIndex {
public:
  // The paths of tracks without a CRC whose file cannot be read go to notRead.
  explicit LibraryIndex(QStringList& notRead) {
    sqlite3* h = modDB::MusicDB.handle();
    {
      Statement rs(h, QStringLiteral("select id, file, crc from mytable"));
      int rc;
      while ((rc = sqlite3_step(rs.get())) == SQLITE_ROW) {
        Row row{sqlite3_column_int(rs.get(), 0), -1, -1, keep(columnBytes(rs.get(), 1)), {}};
        row.crc = keep(columnBytes(rs.get(), 2));
        rows_.push_back(row);
      }
      if (rc != SQLITE_DONE) vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(h)));
    }
    byName_.reserve(qsizetype(rows_.size()));
    for (int index = 0; index < int(rows_.size()); ++index) {
      Row& row = rows_[size_t(index)];
      // A track without its CRC gets it now, so that a line can still find it by CRC.
      if (row.crc.second == 0) {
        // One file this user may not read leaves its track without a CRC, not the restore
        // undone: lines still find it by its path.
        QString crc;
        try {
          crc = modCRC::fileCRCText(file(row));
        } catch (const vb::VbError& e) {
          notRead << file(row);
          modGeneral::logError(QStringLiteral("Restore User Settings: could not read ") + file(row) +
                               QStringLiteral(" (") + e.description() + QStringLiteral(")."));
        }
        if (!crc.isEmpty()) {
          modDB::Update_Record(row.id, QStringLiteral("crc"), crc);
          row.crc = keep(crc.toUtf8());
        }
      }
      chain(byName_, mappedHash<Folding>(nameOf(bytes(row.file)), scratch_), index, &Row::nextSameName);
    }
  }

  // The id of the one row the line names; 0 when it names none or several.
  int match(QStringView tail, const QString& crc) {
    // Lines of one file (a path restored twice, copies in several folders) ask for the same
    // tail again: the rows it fits are looked for once.
    const QStringView key = mapped<Folding>(tail, key_);
    auto known = byTail_.constFind(lookupKey(key));
    if (known == byTail_.constEnd()) {
      int fit = kNone;
      const qsizetype nameLength = nameOf(tail).size();
      for (int index = byName_.value(hashOf(nameOf(key))) - 1; index >= 0; index = rows_[size_t(index)].nextSameName) {
        const QString path = file(rows_[size_t(index)]);
        if (nameOf(QStringView(path)).size() != nameLength || !path.endsWith(tail, Qt::CaseInsensitive)) continue;
        fit = fit == kNone ? index : kSeveral;
        if (fit == kSeveral) break;
      }
      known = byTail_.insert(key.toString(), fit);
    }
    if (*known >= 0) return rows_[size_t(*known)].id;
    if (crc.isEmpty()) return 0;
    // Only lines that their tail does not tell apart need the CRCs: indexed on first use.
    if (!crcIndexed_) {
      crcIndexed_ = true;
      byCrc_.reserve(qsizetype(rows_.size()));
      for (int index = 0; index < int(rows_.size()); ++index)
        if (rows_[size_t(index)].crc.second > 0)
          chain(byCrc_, mappedHash<Capitals>(bytes(rows_[size_t(index)].crc), scratch_), index, &Row::nextSameCrc);
    }
    const QStringView capitals = mapped<Capitals>(crc, key_);
    int found = -1;
    for (int index = byCrc_.value(hashOf(capitals)) - 1; index >= 0; index = rows_[size_t(index)].nextSameCrc) {
      if (!mappedEquals<Capitals>(bytes(rows_[size_t(index)].crc), capitals, scratch_)) continue;
      if (found >= 0) return 0;  // several tracks have this CRC
      found = index;
    }
    return found >= 0 ? rows_[size_t(found)].id : 0;
  }

  // Whether the track's file is there.
  bool present(int id) const {
    for (const Row& row : rows_)
      if (row.id == id) return modFileFunctions::FileExists(file(row));
    return false;
  }

  // The id of the one track named name (its case aside) whose file is there; 0 when none or
  // several are. For a line whose folder is gone: the music moved since the backup.
  int matchPresentByName(QStringView name) {
    const QStringView key = mapped<Folding>(name, key_);
    int found = 0;
    for (int index = byName_.value(hashOf(key)) - 1; index >= 0; index = rows_[size_t(index)].nextSameName) {
      const QString path = file(rows_[size_t(index)]);
      if (nameOf(QStringView(path)).compare(name, Qt::CaseInsensitive) != 0 || !modFileFunctions::FileExists(path)) continue;
      if (found != 0) return 0;
      found = rows_[size_t(index)].id;
    }
    return found;
  }

private:
  static constexpr int kNone = -1;
  static constexpr int kSeveral = -2;
  using Span = std::pair<qsizetype, qsizetype>;  // start and length in text_
  struct Row {
    int id;
    int nextSameName;
    int nextSameCrc;
    Span file;
    Span crc;
  };

  Span keep(QByteArrayView utf8) {
    const Span span{text_.size(), utf8.size()};
    text_.append(utf8);
    return span;
  }
  QByteArrayView bytes(Span span) const { return QByteArrayView(text_).sliced(span.first, span.second); }
  QString file(const Row& row) const { return QString::fromUtf8(bytes(row.file)); }

  // Puts row index in front of the rows of key.
  void chain(QHash<quint64, int>& index, quint64 key, int row, int Row::*next) {
    int& first = index[key];
    rows_[size_t(row)].*next = first - 1;  // -1 for the first row of the key
    first = row + 1;
  }

  std::vector<Row> rows_;
  QByteArray text_;            // every row's path and CRC, UTF-8
  QString key_;                // the folded tail (the CRC in capitals) being looked up
  QString scratch_;            // a row's text mapped, when it is not plain ASCII
  QHash<quint64, int> byName_;  // hash of the folded name -> first row + 1
  QHash<quint64, int> byCrc_;   // hash of the CRC in capitals -> first row + 1
  bool crcIndexed_ = false;
  QHash<QString, int> byTail_;  // folded tail -> the one row that fits, kNone or kSeveral
};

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
  }

  // The part of path below its volume (a view into path).
  QStringView tail(const QString& path) const {
    for (const QString& point : points_)
      if (path.size() >= point.size() && path[point.size() - 1] == QLatin1Char('/') && path.startsWith(point))
        return QStringView(path).sliced(point.size() - 1);
    if (!path.startsWith(QLatin1String("/media/")) && !path.startsWith(QLatin1String("/run/media/")) &&
        !path.startsWith(QLatin1String("/mnt/")))
      return path;
    static const QRegularExpression removable(
        QStringLiteral("^(/media/[^/]+/[^/]+|/run/media/[^/]+/[^/]+|/mnt/[^/]+)/"));
    const QRegularExpressionMatch m = removable.match(path);
    if (m.hasMatch()) return QStringView(path).sliced(m.capturedLength(1));
    return path;
  }

private:
  std::vector<QString> points_;
};

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A text in double quotes at pos of an ASCII line into out (its buffer reused); a doubled quote
// inside stands for one.
bool readQuotedAscii(QByteArrayView line, qsizetype& pos, QString& out) {
  const qsizetype n = line.size();
  if (pos >= n || line[pos] != '"') return false;
  out.resize(0);
  for (qsizetype from = pos + 1;;) {
    const auto* quote = static_cast<const char*>(std::memchr(line.data() + from, '"', size_t(n - from)));
    if (!quote) return false;
    const qsizetype i = quote - line.data();
    out.append(QLatin1StringView(line.data() + from, i - from));
    if (i + 1 < n && line[i + 1] == '"') {
      out.append(QLatin1Char('"'));
      from = i + 2;
      continue;
    }
    pos = i + 1;
    return true;
  }
}

// A line in its usual form read straight from its bytes, reusing the buffers of s: plain ASCII,
// the two texts in quotes, then four unsigned whole numbers. False for anything else, which
// parseStatsLine then reads from the line's text (with the same result for the lines read here).
bool readPlainStatsLine(QByteArrayView line, StatsLine& s) {
  if (!isAscii(line)) return false;
  const qsizetype n = line.size();
  qsizetype pos = 0;
  if (!readQuotedAscii(line, pos, s.path) || pos >= n || line[pos++] != ',' || !readQuotedAscii(line, pos, s.crc) ||
      pos >= n || line[pos++] != ',')
    return false;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    while (pos < n && isBlank(line[pos])) ++pos;
    const qsizetype digits = pos;
    qint64 value = 0;
    for (; pos < n && line[pos] >= '0' && line[pos] <= '9'; ++pos)
      if ((value = value * 10 + (line[pos] - '0')) > std::numeric_limits<int>::max()) return false;
    if (pos == digits) return false;
    while (pos < n && isBlank(line[pos])) ++pos;
    if (i < 3 ? pos >= n || line[pos++] != ',' : pos != n) return false;
    values[i] = int(value);
  }
  s.fav = values[0];
  s.mood = values[1];
  s.rating = values[2];
  s.playcount = values[3];
  return s.mood <= 6 && s.rating <= 6 && !s.path.isEmpty();
}

bool restoreBusy = false;

// The count of paths with what they are and the first few of them, for the closing box.
QString namedPaths(const QStringList& paths, const QString& one, const QString& several) {
  if (paths.isEmpty()) return QString();
  constexpr int kShown = 10;
  const qsizetype n = paths.size();
  QString text = QStringLiteral("\r\n\r\n") + QString::number(n) + (n == 1 ? one : several);
  for (qsizetype i = 0; i < std::min<qsizetype>(n, kShown); ++i) text += QStringLiteral("\r\n") + paths[i];
  if (n > kShown) text += QStringLiteral("\r\n... and ") + QString::number(n - kShown) + QStringLiteral(" more.");
  return text;
}

}  // namespace

void setMountPointSource(std::function<QStringList()> source) { mountSource() = std::move(source); }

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
  if (!busy.taken()) return result;
  const QString file = modExport::statsFilePath();
  textfile::ByteLines lines;
  if (!QFileInfo(file).isFile()) {
    modGeneral::tellJobFailure(QStringLiteral("No User Settings to Restore: the file\r\n") + file +
                                   QStringLiteral("\r\nwas not found. Back up the Music Library first."),
                               QStringLiteral("No User Settings to Restore."), ui::Icon::Warning);
    return result;
  }
  if (!lines.read(file)) {
    const QString lead = notRestored();
    modGeneral::tellJobFailure(lead + QStringLiteral("\r\n\r\nThe file\r\n") + file +
                                   QStringLiteral("\r\ncould not be read."),
                               lead);
    return result;
  }
  result.ran = true;
  try {
    const QString user = modDB::userTableStem(app::UserName);
    LibraryIndex library(result.filesNotRead);
    QSet<int> given;  // tracks given their statistics row by this restore
    const VolumeTails volumes(mountPoints());

    app::EscWatch esc;
    QElapsedTimer shown;
    shown.start();
    sqlite3* h = modDB::MusicDB.handle();
    Transaction transaction(h);
    Statement moodUpdate(h, QStringLiteral("update mytable set mood = ?1 where id = ?2"));
    Statement statsUpdate(h, QStringLiteral("update ") + quotedName(user + QStringLiteral("_statstable")) +
                                 QStringLiteral(" set fav = ?1, playcount = ?2, rating = ?3 where id = ?4"));
    QSet<int> restored;  // a track named by several lines counts once
    StatsLine s;
    // One line into the library; lines that cannot be read or match no track are noted.
    auto restoreLine = [&](qsizetype i) {
      if (!readPlainStatsLine(lines.bytes(i), s)) {
        const QString line = lines.text(i);
        if (line.trimmed().isEmpty()) return;
        if (!parseStatsLine(line, s)) {
          ++result.unreadable;
          return;
        }
      }
      int id = library.match(volumes.tail(s.path), s.crc);
      // The line's folder gone (the music moved), a track whose file is not there is not the
      // one: the one playable track of its name is.
      if ((id == 0 || !library.present(id)) && !QFileInfo(s.path.left(s.path.lastIndexOf(u'/') + 1)).isDir())
        if (const int playable = library.matchPresentByName(nameOf(QStringView(s.path)))) id = playable;
      if (id == 0) {
        result.unmatched << s.path;
        return;
      }
      moodUpdate.run({s.mood, id});
      statsUpdate.run({s.fav, s.playcount, s.rating, id});
      // A track without a statistics row for this user (the update found none) gets one.
      if (sqlite3_changes(h) == 0 && !given.contains(id)) {
        modDB::Init_UserStat(user, id);
        given.insert(id);
        statsUpdate.run({s.fav, s.playcount, s.rating, id});
      }
      restored.insert(id);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
      restoreLine(i);
      if (shown.elapsed() >= 100) {
        modGeneral::Set_StatusText(QStringLiteral("Updating User Stats..") + QString::number(restored.size()));
        shown.restart();
      }
      // After every line, whatever became of it: a file of lines that match nothing must not
      // hold the window, nor keep Esc from stopping the restore.
      app::handlePendingEvents();
      if (esc.stopped()) {
        result.stopped = true;
        break;
      }
    }
    result.applied = int(restored.size());
    transaction.commit();
  } catch (...) {
    const QString lead = notRestored();
    modGeneral::tellJobFailure(lead, lead, QStringLiteral("Restore_UserSettings"), kModule);
    result.applied = 0;
    return result;
  }
  const QString count = QString::number(result.applied);
  modGeneral::Set_StatusText(QStringLiteral("User Stats Updated.") + count + QStringLiteral(" User Settings Imported"));
  QString text = QStringLiteral("User Stats Updated: ") + count + QStringLiteral(" User Settings Imported");
  if (result.unreadable > 0)
    text += QStringLiteral("\r\n") + QString::number(result.unreadable) +
            QStringLiteral(" lines could not be read and were skipped.");
  text += namedPaths(result.unmatched, QStringLiteral(" line matched no track of the library, or several:"),
                     QStringLiteral(" lines matched no track of the library, or several:"));
  text += namedPaths(result.filesNotRead, QStringLiteral(" file could not be read (its CRC is unknown):"),
                     QStringLiteral(" files could not be read (their CRCs are unknown):"));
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

QString notRestored() { return QStringLiteral("The User Settings could not be restored: the library is as it was."); }

}  // namespace modExportFavs

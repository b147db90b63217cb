// The XML list, the library backup with the statistics file, and the VirtualDJ file.

#include "exports/ExportFile.h"
#include "exports/XmlText.h"
#include "exports/modExport.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/db/BatchWrites.h"
#include "library/ScanProgress.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"
#include "platform/base/VbError.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace modExport {

namespace {

const QLatin1String kModule("modExport");

using exports::dropNonXmlChars;

// Escaped once, and nothing in it that XML cannot hold.
QString xmlText(const QString& value) { return Escape_XML(dropNonXmlChars(value), true); }

// Looks the cell up in app::RatingNames by its number. A blank cell counts as 0 and takes the
// first name; text that is no number, a negative number or one past the end of the list gives the
// empty string, for which Export_XML writes the cell as it stands. The result is a reference into
// the list or to a static, not a copy.
const QString& ratingName(const QString& cell) {
  static const QString none;
  bool ok = false;
  const int n = cell.trimmed().isEmpty() ? 0 : cell.trimmed().toInt(&ok);
  if (!cell.trimmed().isEmpty() && !ok) return none;
  if (n < 0 || n >= app::RatingNames.size()) return none;
  return app::RatingNames[n];
}

// Takes raw text and escapes it here, so callers must not escape it first. The last argument is
// false for the list, which is declared as UTF-8; appendLatin1Element passes true for the backup,
// declared as ISO-8859-1.
void appendElement(QByteArray& out, const char* name, const QString& value) {
  exports::appendElement(out, name, xmlText(value), false);
}

// Export_XMLBackup handles pending events between rows, so a second start can arrive while one
// runs; this flag makes that start return false at once.
bool backupBusy = false;

QString backupNotWritten() { return QStringLiteral("The XML backup was not written."); }

}  // namespace

// Works in both directions: with toEntities the five special characters become entities, without
// it entities and numeric references become characters. Escaping does not remove characters that
// XML cannot hold; xmlText or Clean_BackupRecord must have done that before.
QString Escape_XML(const QString& text, bool toEntities) {
  if (toEntities) {
    // Text without any of the five characters is returned as it is, without building a new string.
    bool plain = true;
    for (QChar c : text) {
      const char16_t u = c.unicode();
      if (u == '&' || u == '\'' || u == '"' || u == '<' || u == '>') {
        plain = false;
        break;
      }
    }
    if (plain) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
      switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
      }
    }
    return out;
  }
  // One pass: what an entity turns into is never read again.
  static const struct {
    // Every entry starts with "&" and ends with ";", so none is the beginning of another and their
    // order does not matter. Because the output is not scanned again, "&amp;lt;" becomes "&lt;"
    // and not "<".
    QLatin1String entity;
    QChar ch;
  } entities[] = {{QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&apos;"), QLatin1Char('\'')},
                  {QLatin1String("&quot;"), QLatin1Char('"')}, {QLatin1String("&lt;"), QLatin1Char('<')},
                  {QLatin1String("&gt;"), QLatin1Char('>')}};
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    if (text[i] != QLatin1Char('&')) {
      out += text[i++];
      continue;
    }
    bool done = false;
    for (const auto& e : entities) {
      if (QStringView(text).mid(i).startsWith(e.entity)) {
        out += e.ch;
        i += e.entity.size();
        done = true;
        break;
      }
    }
    // A numeric reference needs at least one character between "#" and ";", and the ";" at most 10
    // places after the "&". For "&#65;" at i = 0, semi is 4, the digits are "65", "A" is added and
    // reading goes on at 5. The longest code point in hexadecimal, "&#x10FFFF;", has its ";" at 9
    // and still fits.
    if (!done && i + 2 < n && text[i + 1] == QLatin1Char('#')) {
      const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 2);
      if (semi > i + 2 && semi - i <= 10) {
        QStringView digits = QStringView(text).mid(i + 2, semi - i - 2);
        bool ok = false;
        uint code = 0;
        if (digits.startsWith(QLatin1Char('x')) || digits.startsWith(QLatin1Char('X')))
          code = digits.mid(1).toUInt(&ok, 16);
        else
          code = digits.toUInt(&ok, 10);
        // A number that does not parse, or that names a character XML does not allow, leaves done
        // false, so the reference stays in the text as written.
        if (ok && exports::isXmlChar(code)) {
          // Goes through UCS-4 because a code point above U+FFFF takes two QChars.
          const char32_t c = code;
          out += QString::fromUcs4(&c, 1);
          i = semi + 1;
          done = true;
        }
      }
    }
    // An "&" that starts nothing known is copied alone and the scan moves on by one character, so
    // each pass of the loop advances.
    if (!done) out += text[i++];
  }
  return out;
}

// Changes the record in place. Trimming comes after the dropping, so that blanks laid bare at the
// ends go too. File, crc and lastplay are not cleaned here, which is why the backup passes those
// three through xmlText and the fields listed here through Escape_XML alone.
void Clean_BackupRecord(RecordInfo& r) {
  for (QString* field : {&r.artist, &r.track, &r.album, &r.genre, &r.comment, &r.bitrate})
    *field = dropNonXmlChars(*field).trimmed();
}

// The statistics file is separate for each user name, while the XML backup below has one fixed
// path for all users.
QString statsFilePath() { return app::RootFolder + QStringLiteral("db/") + app::UserName + QStringLiteral("_stats.txt"); }
QString backupFilePath() { return app::RootFolder + QStringLiteral("db/vexoxmlbackup.xml"); }
// The inner join leaves out tracks without a row in the user's statistics table. With "select *"
// the columns of mytable come first; BackupColumns relies on that when it takes the id from column
// 0.
QString backupSql() {
  const QString u = modDB::userTableStem(app::UserName);
  return QStringLiteral("select * from mytable INNER JOIN ") + u + QStringLiteral("_StatsTable ON mytable.ID = ") + u +
         QStringLiteral("_StatsTable.ID ");
}

// Writes the rows of the result list as UTF-8 XML, with rating names in place of numbers where a
// name exists. The result is that of files.commit(), also when the file could not be opened.
bool Export_XML(const QString& path) {
  try {
    const QVector<exports::ListRow> rows = exports::listRows();
    // Written as it is made, a chunk at a time.
    exports::FileSet files;
    const int f = files.open(path);
    if (f < 0) return files.commit();
    exports::ChunkedFile file(files, f);
    // A reference to the chunk buffer itself: the elements are appended to it, filled() is called
    // after each whole record, and flush() must follow the closing tag before the commit, or the
    // rest of the buffer would be missing from the file.
    QByteArray& out = file.bytes;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<mytable>\r\n";
    for (const exports::ListRow& row : rows) {
      out += "\r\n\r\n<record>\r\n";
      appendElement(out, "Filename", row.path);
      appendElement(out, "artist", row.artist);
      appendElement(out, "track", row.track);
      appendElement(out, "album", row.album);
      appendElement(out, "year", row.year);
      appendElement(out, "genre", row.genre);
      appendElement(out, "playcount", row.playcount);
      const QString& name = ratingName(row.rating);
      // A cell without a rating name is written unchanged, so an unexpected value is not lost.
      appendElement(out, "rating", name.isEmpty() ? row.rating : name);
      out += "</record>\r\n\r\n\r\n";
      file.filled();
    }
    out += "</mytable>\r\n";
    file.flush();
    return files.commit();
  } catch (...) {
    exports::tellListNotExported(QStringLiteral("Export_XML"));
    return false;
  }
}

namespace {

// One backup row as read from the joined query.
struct BackupColumns {
  // Column positions, looked up by name once before the rows are stepped, so that reading a row
  // needs no name search. The id is fixed at 0 because the join yields two columns called ID.
  int id, file, artist, track, album, year, genre, comment, crc, rating, playcount, bitrate, mood, trackNumber,
      lastplay, fav;
  template <class Rows>
  explicit BackupColumns(const Rows& rs)
      : id(0),
        file(rs.fieldIndex(QStringLiteral("file"))),
        artist(rs.fieldIndex(QStringLiteral("artist"))),
        track(rs.fieldIndex(QStringLiteral("track"))),
        album(rs.fieldIndex(QStringLiteral("album"))),
        year(rs.fieldIndex(QStringLiteral("year"))),
        genre(rs.fieldIndex(QStringLiteral("genre"))),
        comment(rs.fieldIndex(QStringLiteral("comment"))),
        crc(rs.fieldIndex(QStringLiteral("crc"))),
        rating(rs.fieldIndex(QStringLiteral("rating"))),
        playcount(rs.fieldIndex(QStringLiteral("playcount"))),
        bitrate(rs.fieldIndex(QStringLiteral("bitrate"))),
        mood(rs.fieldIndex(QStringLiteral("mood"))),
        trackNumber(rs.fieldIndex(QStringLiteral("TrackNumber"))),
        lastplay(rs.fieldIndex(QStringLiteral("lastplay"))),
        fav(rs.fieldIndex(QStringLiteral("fav"))) {}

  // A Null leaves the field as it is; text and whole numbers come straight from the statement,
  // other cells as their value converts.
  RecordInfo read(const db::RowCursor& rs) const {
    // Each row starts from a fresh record, so a Null cell or a column with a negative index keeps
    // the default and never the value of the row before.
    RecordInfo r;
    auto text = [&](int c, QString& into) {
      if (c >= 0 && !rs.isNull(c)) into = rs.text(c);
    };
    auto number = [&](int c, int& into) {
      if (c < 0) return;
      qint64 n = 0;
      if (rs.integer(c, n)) {
        into = int(n);
      } else {
        // Reached when the cell does not come as a whole number; the conversion gives 0 for text
        // that is not a number.
        const QVariant v = rs.value(c);
        if (v.isValid()) into = v.toInt();
      }
    };
    number(id, r.id);
    text(file, r.file);
    text(artist, r.artist);
    text(track, r.track);
    text(album, r.album);
    number(year, r.year);
    text(genre, r.genre);
    text(comment, r.comment);
    text(crc, r.crc);
    number(rating, r.rating);
    number(playcount, r.playcount);
    text(bitrate, r.bitrate);
    number(mood, r.mood);
    number(trackNumber, r.TrackNumber);
    text(lastplay, r.lastplay);
    number(fav, r.fav);
    return r;
  }
};

// Unlike appendElement above, this expects text that is already escaped; escaping it again would
// turn "&amp;" into "&amp;amp;".
void appendLatin1Element(QByteArray& out, const char* name, const QString& escaped) {
  exports::appendElement(out, name, escaped, true);
}

void appendNumberElement(QByteArray& out, const char* name, int value) { exports::appendElement(out, name, value); }

// The text in double quotes, each quote in it doubled, as UTF-8.
void appendQuotedStatsField(QByteArray& out, const QString& text) {
  // The quotes let a path contain commas without splitting the field, and doubling keeps an inner
  // quote from ending it: a"b is written as "a""b". The text is copied only when it holds a quote,
  // since replace works in place.
  out += '"';
  if (text.contains(QLatin1Char('"'))) exports::appendUtf8(out, QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")));
  else exports::appendUtf8(out, text);
  out += '"';
}

}  // namespace

// Writes the rows of sql to the XML file at path and, for tracks with statistics, a line each to
// statsFilePath(). The query must be usable as a subquery, have the record id in column 0 and name
// the columns BackupColumns looks up. It also changes the library: missing CRCs it computes are
// stored there. Files that could not be read for their CRC do not make the result false.
bool Export_XMLBackup(const QString& path, const QString& sql) {
  base::ScopedFlag busy(backupBusy);
  if (!busy.taken()) return false;
  try {
    // A query of its own: the view on display, its records and the view history stay. The rows
    // are read once as they are stepped; the count first, for the progress bar.
    int n = 0;
    // Optional so that the cursor can be opened inside the inner try, with its own message for a
    // failed query, and still be used after it.
    std::optional<db::RowCursor> rows;
    try {
      db::Recordset count = modDB::MusicDB.openRecordset(QStringLiteral("select count(*) from (") + sql +
                                                         QStringLiteral(")"), db::RecordsetType::Snapshot);
      n = count.eof() ? 0 : count.value(0).toInt();
      rows.emplace(modDB::MusicDB.readRows(sql));
    } catch (const vb::VbError& e) {
      modGeneral::tellJobFailure(QStringLiteral("Could not read the Music Library:\r\n") + e.description(),
                                 backupNotWritten());
      return false;
    }
    // Returns before any file is opened, so an empty library does not replace an earlier backup.
    if (n == 0) {
      ui::msgBox(QStringLiteral("The Music Library has no tracks: nothing was exported."), QString(),
                 ui::Icon::Information);
      return false;
    }
    db::RowCursor& rs = *rows;
    const BackupColumns columns(rs);

    // Both files are written as they are made, a chunk at a time; they replace the old ones
    // together, once both are whole.
    exports::FileSet files;
    const int xmlIndex = files.open(path);
    const int statsIndex = files.open(statsFilePath());
    exports::ChunkedFile xmlFile(files, xmlIndex);
    exports::ChunkedFile statsFile(files, statsIndex);
    QByteArray& xml = xmlFile.bytes;
    QByteArray& stats = statsFile.bytes;
    xml += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<mytable>\r\n";
    modGeneral::Set_StatusText(QStringLiteral("Exporting to XML File"));
    // Collects the CRC updates made while the rows are read: beforeRow() comes ahead of each
    // update, and commit() after the loop ends the batch.
    library::BatchWrites crcWrites(modDB::MusicDB, QStringLiteral("Export_XMLBackup"), kModule);
    int unreadable = 0;
    library::ProgressJob job(library::scanBars().mainBar);
    for (int i = 1; rs.next(); ++i) {
      RecordInfo r = columns.read(rs);
      const QString file = r.file;
      Clean_BackupRecord(r);
      // Every row with any statistic, a play count alone too: the restore brings back what the
      // question before it promises.
      const bool hasStats = r.rating != 0 || r.mood != 0 || r.fav != 0 || r.playcount != 0;
      // Only tracks with statistics get a missing CRC computed, which spares reading every other
      // file; the rest appear in the XML alone, with the CRC they have.
      if (hasStats) {
        if (r.crc.isEmpty()) {
          // A file this user may not read keeps its empty CRC: its statistics line is written
          // all the same, and the closing box counts it.
          try {
            r.crc = modCRC::fileCRCText(file);
          } catch (const vb::VbError& e) {
            ++unreadable;
            modGeneral::logError(QStringLiteral("Back Up Music Library: could not read ") + file + QStringLiteral(" (") +
                                 e.description() + QStringLiteral("): its CRC is left empty."));
          }
          if (!r.crc.isEmpty()) {
            crcWrites.beforeRow();
            modDB::Update_Record(r.id, QStringLiteral("crc"), r.crc);
          }
        }
        appendQuotedStatsField(stats, file);
        stats += ',';
        appendQuotedStatsField(stats, r.crc);
        // The line has no headings, so its order is fixed: path, CRC, fav, mood, rating, play
        // count. A track merely played three times ends in ",0,0,0,3".
        for (const int number : {r.fav, r.mood, r.rating, r.playcount}) {
          stats += ',';
          exports::appendNumber(stats, number);
        }
        stats += "\r\n";
      }
      xml += "<record>\r\n";
      appendLatin1Element(xml, "filename", xmlText(file));
      appendLatin1Element(xml, "crc", xmlText(r.crc));
      appendLatin1Element(xml, "artist", Escape_XML(r.artist, true));
      appendLatin1Element(xml, "track", Escape_XML(r.track, true));
      appendLatin1Element(xml, "album", Escape_XML(r.album, true));
      appendNumberElement(xml, "year", r.year);
      appendLatin1Element(xml, "genre", Escape_XML(r.genre, true));
      appendNumberElement(xml, "playcount", r.playcount);
      appendNumberElement(xml, "rating", r.rating);
      appendNumberElement(xml, "tracknumber", r.TrackNumber);
      appendNumberElement(xml, "mood", r.mood);
      appendLatin1Element(xml, "bitrate", Escape_XML(r.bitrate, true));
      appendLatin1Element(xml, "comment", Escape_XML(r.comment, true));
      appendLatin1Element(xml, "lastplay", xmlText(r.lastplay));
      // Anything but 1 is written as 0 here, while the statistics line carries the stored number.
      appendNumberElement(xml, "fav", r.fav == 1 ? 1 : 0);
      xml += "</record>\r\n";
      xmlFile.filled();
      statsFile.filled();
      // The count was taken by a separate query before the rows were read, so i is held to n in
      // case more rows come than were counted.
      job.show(std::min(i, n), n);
      app::handlePendingEvents();
    }
    // Comes before the files are committed: the computed CRCs are in the library even if the files
    // then fail to be written.
    crcWrites.commit();
    xml += "</mytable>\r\n";
    xmlFile.flush();
    statsFile.flush();
    if (!files.commit()) {
      modGeneral::Set_StatusText(backupNotWritten());
      return false;
    }
    modGeneral::Set_StatusText(QStringLiteral("Exported to Xml Successfully."));
    QString text = QStringLiteral("Exported to Xml Successfully.\r\n") + path;
    if (unreadable > 0)
      text += QStringLiteral("\r\n\r\n") +
              (unreadable == 1 ? QStringLiteral("1 file could not be read: its CRC is left empty.")
                               : QString::number(unreadable) +
                                     QStringLiteral(" files could not be read: their CRCs are left empty.")) +
              QStringLiteral(" The error log names them.");
    ui::msgBox(text, QString(), unreadable > 0 ? ui::Icon::Warning : ui::Icon::Information);
    return true;
  } catch (...) {
    modGeneral::tellJobFailure(backupNotWritten(), backupNotWritten(), QStringLiteral("Export_XMLBackup"), kModule);
    return false;
  }
}

// Writes one "path,size" line in UTF-8 for each selected file that exists, the size in bytes, such
// as "D:/a.mp3,5000". The content is built in memory and handed over in one call at the end, so an
// exception in the loop leaves the file at path as it was.
bool Export_VirtualDJDatabase(const QString& path, bool append) {
  try {
    const QStringList selected = exports::selectedFiles();
    const int n = static_cast<int>(selected.size());
    if (n == 0) {
      ui::msgBox(QStringLiteral("No Files Selected."), QString(), ui::Icon::Information);
      return false;
    }
    QByteArray out;
    // Appending means reading the old content first and writing it back with the new lines behind
    // it; a file that does not exist yet simply starts empty. Lines already there are not
    // compared, so exporting a track again adds a second line.
    if (append) {
      QFile old(path);
      if (old.open(QIODevice::ReadOnly)) out = old.readAll();
    }
    for (int i = 1; i <= n; ++i) {
      // One QFileInfo serves both the existence test and the size.
      const QFileInfo info(selected[i - 1]);
      if (modFileFunctions::FileExists(info)) {
        out += (selected[i - 1] + QLatin1Char(',') + QString::number(info.size())).toUtf8();
        out += "\r\n";
        app::handlePendingEvents();
      }
      modGeneral::Set_StatusText(QStringLiteral("Exporting File to Virtual Dj Database ") + QString::number(i) +
                                 QLatin1Char('/') + QString::number(n));
    }
    if (!exports::writeExportFile(path, out)) return false;
    ui::msgBox(QStringLiteral("Exported ") + QString::number(n) + QStringLiteral(" Files."), QString(),
               ui::Icon::Information);
    return true;
  } catch (...) {
    const QString lead = QStringLiteral("The VirtualDJ database file was not written.");
    modGeneral::tellJobFailure(lead, lead, QStringLiteral("Export_VirtualDJDatabase"), kModule);
    return false;
  }
}

}  // namespace modExport

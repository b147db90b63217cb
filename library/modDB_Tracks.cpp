#include "library/modDB_Tracks.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "core/modLog.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Disks.h"
#include "platform/base/VbError.h"
#include "platform/db/JetError.h"
#include "platform/db/SqlQuote.h"

#include <QDate>

#include <utility>

namespace modDB {

namespace {

const QString kModule = QStringLiteral("modDB");

QString today() { return QDate::currentDate().toString(Qt::ISODate); }

// A column update that failed, inside its catch: "Error Updating Record:  N (...) in procedure P".
// Jet's number for a row that was deleted under the program.
constexpr int kRecordDeleted = 3167;

// The file of the track as the view on display lists it; empty when it lists no such track.
QString listedFile(int id) {
  for (const RecordInfo& r : std::as_const(ResultRecords))
    if (r.id == id && !r.file.isEmpty()) return r.file;
  return {};
}

bool trackInLibrary(int id) {
  db::RowCursor rows = MusicDB.readRows(QStringLiteral("select id from mytable where id = ?1"), {id});
  return rows.next();
}

void reportUpdateFailure(const QString& procedure) {
  vb::captureCurrentException();
  modGeneral::Report_Error(QStringLiteral("Error Updating Record:  ") + QString::number(vb::Err().Number) +
                           QStringLiteral(" (") + vb::Err().Description + QStringLiteral(") in procedure ") + procedure +
                           QStringLiteral(" of Module modDB"));
  vb::Err().Clear();
}

// A field as text or number where a Null stands for the empty text or 0.
QString textOrEmpty(const db::Recordset& rs, const QString& column) {
  const db::Field f = rs.field(column);
  return f.isNull() ? QString() : f.text();
}
int numberOrZero(const db::Recordset& rs, const QString& column) {
  const db::Field f = rs.field(column);
  return f.isNull() ? 0 : f.toInt();
}

// The columns every row copy of the track routines takes: the texts untrimmed, the year, and
// the id from the first column.
void copyTrackColumns(const db::Recordset& rs, RecordInfo& r) {
  r.addeddate = textOrEmpty(rs, QStringLiteral("addeddate"));
  r.album = textOrEmpty(rs, QStringLiteral("album"));
  r.artist = textOrEmpty(rs, QStringLiteral("artist"));
  r.comment = textOrEmpty(rs, QStringLiteral("comment"));
  r.file = textOrEmpty(rs, QStringLiteral("file"));
  r.genre = textOrEmpty(rs, QStringLiteral("genre"));
  r.track = textOrEmpty(rs, QStringLiteral("track"));
  r.year = numberOrZero(rs, QStringLiteral("year"));
  const db::Field id = rs.field(0);
  r.id = id.isNull() ? 0 : id.toInt();
}

// The numbers a view may deliver beside the track's own columns (the track number, the user's
// statistics): a reload lists them as the view listed them. A column the view lacks stays 0.
struct ViewNumbers {
  explicit ViewNumbers(const db::Recordset& rs)
      : trackNumber(rs.fieldIndex(QStringLiteral("TrackNumber"))), playcount(rs.fieldIndex(QStringLiteral("playcount"))),
        rating(rs.fieldIndex(QStringLiteral("rating"))), mood(rs.fieldIndex(QStringLiteral("mood"))),
        fav(rs.fieldIndex(QStringLiteral("fav"))) {}
  void copy(const db::Recordset& rs, RecordInfo& r) const {
    const auto number = [&rs](int column) { return column < 0 || rs.isNull(column) ? 0 : rs.field(column).toInt(); };
    r.TrackNumber = number(trackNumber);
    r.playcount = number(playcount);
    r.rating = number(rating);
    r.mood = number(mood);
    r.fav = number(fav);
  }
  int trackNumber, playcount, rating, mood, fav;
};

}  // namespace

db::Recordset openCounted(const QString& sql) {
  db::Recordset rs = MusicDB.openRecordset(sql, db::RecordsetType::Dynaset);
  // A read that finds no row has its answer: none. Moving in it would raise "No current
  // record", which every loop over the rows, every count and every list of a library with no
  // rows (a first start, every row removed) would then tell as its failure.
  if (rs.bof() && rs.eof()) return rs;
  rs.moveLast();
  rs.moveFirst();
  return rs;
}

bool IsFileinDB(const QString& file) {
  const QString sql = QStringLiteral("select * from mytable where file = ") + db::sqlQuote(file);
  try {
    db::Recordset rs = MusicDB.openRecordset(sql, db::RecordsetType::Dynaset);
    rs.moveFirst();
    rs.moveLast();
    return true;
  } catch (...) {
    modLog::Write_ErrorLog(today() + QStringLiteral("| IsFileinDB() ") + file + QStringLiteral("\r\n\r\n") + sql);
    return false;
  }
}

int Write_TrackRow(db::Recordset& rs, const TrackRow& row) {
  const QDate now = app::today();
  // The day as its text, the form a date is stored in, made once a day instead of twice a row: a
  // scan adds thousands of files on the same day.
  static QDate textDay;
  static QVariant dayText;
  if (now != textDay || !dayText.isValid()) {
    textDay = now;
    dayText = now.isValid() ? QVariant(now.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(now);
  }
  const std::pair<const char*, QVariant> columns[] = {
      {"file", row.file},   {"artist", row.artist}, {"track", row.track},       {"album", row.album},
      {"year", row.year},   {"genre", row.genre},   {"addeddate", dayText},     {"stime", row.stime},
      {"TrackNumber", row.TrackNumber},             {"modifieddate", dayText}};
  rs.addNew();
  for (const auto& [name, value] : columns) rs.setValue(QLatin1String(name), value);
  if (row.comment) rs.setValue(QStringLiteral("Comment"), *row.comment);
  if (row.crc) rs.setValue(QStringLiteral("CRC"), *row.crc);
  return static_cast<int>(rs.update());
}

int Add_File(RecordInfo& record) {
  try {
    TrackRow row{record.file, record.artist, record.track, record.album, record.year, record.genre};
    // The column held 254 characters at most; a longer comment is left out, not cut.
    if (record.comment.size() < 255) row.comment = record.comment;
    row.stime = record.stime;
    row.TrackNumber = record.TrackNumber;
    const int id = Write_TrackRow(MyTableRecordset, row);
    Init_UserStat(app::UserName, id);
    return id;
  } catch (...) {
    vb::captureCurrentException();
    try {
      MyTableRecordset.cancelUpdate();
    } catch (...) {
    }
    modGeneral::Report_Error(QStringLiteral("Error Adding File to Database()\r\n") + record.file +
                                 QStringLiteral("\r\nmodDB.Add_File()\r\n\r\nError: ") + vb::Err().Description,
                             true);
    vb::Err().Clear();
    return 0;
  }
}

void Init_UserStat(const QString& user, int id) {
  try {
    // The id bound as the text it always was; one prepared statement serves a whole scan.
    MusicDB.execute(QStringLiteral("insert into ") + userTableStem(user) + QStringLiteral("_statstable values(?1,'0','0','0')"),
                    {QString::number(id)});
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Init_UserStat"), kModule);
  }
}

bool trackGone(int id) { return id != 0 && !trackInLibrary(id); }

void raiseTrackGone(int id) {
  const QString file = listedFile(id);
  vb::raise(kRecordDeleted, (file.isEmpty() ? QStringLiteral("The track") : file) +
                                QStringLiteral(" is no longer in the library: another program removed it"));
}

Stored Update_Record(int id, const QString& column, const QString& value) {
  static const QStringList textColumns{QStringLiteral("file"),   QStringLiteral("artist"),  QStringLiteral("track"),
                                       QStringLiteral("album"),  QStringLiteral("genre"),   QStringLiteral("stime"),
                                       QStringLiteral("bitrate"), QStringLiteral("lyricfile"), QStringLiteral("crc")};
  static const QStringList numberColumns{QStringLiteral("mood"), QStringLiteral("tracknumber"), QStringLiteral("year")};
  bool gone = false;
  try {
    const QString where = QStringLiteral(" where id = ") + QString::number(id);
    int changed = 0;
    if (textColumns.contains(column)) {
      MusicDB.execute(QStringLiteral("UPDATE mytable set ") + column + QStringLiteral(" = ") + db::sqlQuote(value) + where);
      changed = MusicDB.recordsAffected();
      // A track moved onto a disk: should the disk be unmounted before the next scan, its
      // track is still known to be away, not gone.
      if (column == QLatin1String("file")) {
        try {
          Remember_FileDisks({value});
        } catch (...) {
          vb::Err().Clear();  // the row is changed; its disk is learnt at the next scan
        }
      }
    } else if (numberColumns.contains(column)) {
      MusicDB.execute(QStringLiteral("UPDATE mytable set ") + column + QStringLiteral(" = ") + db::sqlInteger(value) +
                      where);
      changed = MusicDB.recordsAffected();
    } else if (column == QLatin1String("modifieddate")) {
      MusicDB.execute(QStringLiteral("UPDATE mytable set modifieddate = ") + Format_SQLDate(value) + where);
      changed = MusicDB.recordsAffected();
    } else {
      // Not a column of this routine: the text is a statement of the caller's own.
      MusicDB.execute(column);
      MusicDB.execute(QStringLiteral("update mytable set modifieddate = ") + db::sqlQuote(today()) + where);
      return Stored::Yes;
    }
    // A row that took no change is a track another program removed since it was listed.
    if (changed == 0 && trackGone(id)) {
      gone = true;
      raiseTrackGone(id);
    }
    return Stored::Yes;
  } catch (...) {
    reportUpdateFailure(QStringLiteral("Update_Record"));
    return gone ? Stored::TrackGone : Stored::Failed;
  }
}

void Update_TagColumns(int id, const RecordInfo& fields) {
  try {
    // As the add pass stores them: a comment the column cannot hold whole is left out, not cut.
    const QVariant comment = fields.comment.size() < 255 ? QVariant(fields.comment) : QVariant();
    MusicDB.execute(QStringLiteral("update mytable set artist = ?1, track = ?2, album = ?3, year = ?4, genre = ?5, "
                                   "tracknumber = ?6, comment = ?7 where id = ?8"),
                    {fields.artist, fields.track, fields.album, fields.year, fields.genre, fields.TrackNumber, comment,
                     id});
  } catch (...) {
    reportUpdateFailure(QStringLiteral("Update_TagColumns"));
  }
}

void Delete_Record(int id) {
  try {
    MusicDB.execute(QStringLiteral("delete * from mytable where id= ") + QString::number(id));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Delete_Record"), kModule);
  }
}

void Get_RecordInfo(const QString& sql, bool append) {
  try {
    db::Recordset rs = openCounted(sql);
    if (rs.recordCount() == 0) return;  // no row: nothing is added
    int n = rs.recordCount();
    if (append) {
      n = (ResultRecords.isEmpty() ? 0 : int(ResultRecords.size()) - 1) + 1;
      ResultRecords.resize(n + 1);
      ResultRecords[n] = RecordInfo();
    } else {
      ResultRecords = QVector<RecordInfo>(n + 1);
    }
    RecordInfo& r = ResultRecords[n];
    copyTrackColumns(rs, r);
    r.playcount = numberOrZero(rs, QStringLiteral("playcount"));
    r.rating = numberOrZero(rs, QStringLiteral("rating"));
    r.TrackNumber = numberOrZero(rs, QStringLiteral("TrackNumber"));
    r.mood = numberOrZero(rs, QStringLiteral("mood"));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_RecordInfo"), kModule);
  }
}

int Get_IDFromFile(const QString& file) {
  try {
    db::Recordset rs = openCounted(QStringLiteral("select * from mytable where file=") + db::sqlQuote(file));
    return rs.recordCount() == 1 ? rs.field(0).toInt() : 0;
  } catch (...) {
    return 0;
  }
}

namespace {
// The text of one column of the row with the id; empty unless exactly one row has it.
QString columnOfId(int id, const QString& column) {
  try {
    db::Recordset rs = openCounted(QStringLiteral("select * from mytable where id =") + QString::number(id));
    return rs.recordCount() == 1 ? rs.field(column).text() : QString();
  } catch (...) {
    return QString();
  }
}
}  // namespace

QString Get_FileFromID(int id) { return columnOfId(id, QStringLiteral("file")); }
QString Get_GenreFromID(int id) { return columnOfId(id, QStringLiteral("genre")); }

void Get_Data(const QString& sql) {
  try {
    db::Recordset rs = openCounted(sql);
    if (rs.recordCount() == 0) {
      modGeneral::Set_StatusText(QStringLiteral("No Records Found."));
      library::browserHooks().clearListItems();
      ResultRecords.clear();
      library::browserHooks().beep();
      return;
    }
    const int n = rs.recordCount();
    ResultRecords = QVector<RecordInfo>(n + 1);
    const bool withFolder = app::settings.ShowFoldersEnabled;
    const ViewNumbers numbers(rs);
    for (int i = 1; i <= n; ++i) {
      copyTrackColumns(rs, ResultRecords[i]);
      numbers.copy(rs, ResultRecords[i]);
      library::browserHooks().addListViewItem(ResultRecords[i], withFolder);
      rs.moveNext();
    }
    CurrentViewSQL = sql;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_Data"), kModule);
  }
}

void Reload_DisplayedFiles() {
  try {
    library::browserHooks().clearListItems();
    Get_Data(CurrentViewSQL);
    modGeneral::Set_StatusText(QStringLiteral("Reloaded Files"), 2);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Reload_DisplayedFiles"), kModule);
  }
}

}  // namespace modDB

#pragma once
// Single rows of the library: the membership test and the insert of the folder scan, the
// statistics row of a new track, column updates, deletes, look-ups by path and id, and the
// loader that puts the rows of any query straight into the result list.

#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>

#include <optional>

struct RecordInfo;

namespace modDB {

// The columns a new track row is given.
struct TrackRow {
  QString file;
  QString artist;
  QString track;
  QString album;
  QVariant year;  // a whole number, or the text a backup held
  QString genre;
  std::optional<QString> comment;  // left out when absent
  QString stime;
  int TrackNumber = 0;
  std::optional<QString> crc;  // left out when absent
};

// Adds the row to rs (mytable opened as a table), its added and modified date today, and
// answers its id; a row the database refuses raises.
int Write_TrackRow(db::Recordset& rs, const TrackRow& row);

// Opens sql as a dynaset with the whole result counted (recordCount is the row count) and the
// first row current. A result with no row is an answer, not a failure: recordCount 0, eof().
// Every read of the library's rows passes through here.
db::Recordset openCounted(const QString& sql);

// True when mytable holds a row with exactly this path. A miss (or a failing query) answers
// false and appends its query to the error log.
bool IsFileinDB(const QString& file);

// Adds the record as a new row (comment only when shorter than 255 characters, added and
// modified date today) with a statistics row for the current user; answers the new id, 0 on
// failure (reported with the counting argument).
int Add_File(RecordInfo& record);

// Inserts the statistics row (0 plays, rating 0, not favourite) of the track for the user.
void Init_UserStat(const QString& user, int id);

// What a write of one value of one track did: stored; not stored because the library no longer
// holds the track (another program removed it since it was listed), which is reported as "<file>
// is no longer in the library: another program removed it" with the file as the list shows it;
// or not stored for any other failure, which is reported as it came.
enum class Stored { Yes, TrackGone, Failed };

// Whether the library no longer holds the track of that id; false for id 0 (a listed file the
// library never held, for which a write stores nothing and is no failure).
bool trackGone(int id);
// Raises the failure of a write to a track the library no longer holds: "<file> is no longer in
// the library: another program removed it", the file as the view on display lists it.
[[noreturn]] void raiseTrackGone(int id);

// Writes one column of the row: "file", "artist", "track", "album", "genre", "stime",
// "bitrate", "lyricfile", "crc" as text; "mood", "tracknumber", "year" as whole numbers (a value
// that is no whole number is refused like a failed statement); "modifieddate" as a date text.
// Any other column text is run as a statement of its own, followed by setting the modified date
// to today. Failures are reported as "Error Updating Record:  ...". A row that is no longer
// there (a column of this routine) is such a failure: nothing is stored, and TrackGone says so.
Stored Update_Record(int id, const QString& column, const QString& value);

// Writes the tag columns of the row (artist, track, album, year, genre, tracknumber, comment)
// from the record as the add pass stores them: a comment of 255 characters or more leaves the
// column empty (Null). Failures are reported as Update_Record's are.
void Update_TagColumns(int id, const RecordInfo& fields);

// Deletes the row; its statistics row goes with it, its play-history rows stay.
void Delete_Record(int id);

// Copies the first row of sql into ResultRecords: into the last slot of a re-made array, or,
// with append, into a new slot at its end. A query without rows changes nothing; a Null gives
// the empty text or 0.
void Get_RecordInfo(const QString& sql, bool append = false);

// The id of the one row with exactly this path; 0 when not exactly one row has it.
int Get_IDFromFile(const QString& file);
// The path of the row with that id; empty when not exactly one row has it.
QString Get_FileFromID(int id);
// The genre of the row with that id; empty when not exactly one row has it or it is Null.
QString Get_GenreFromID(int id);

// Fills ResultRecords from sql and adds every row to the result list (which is not cleared
// first); sql becomes CurrentViewSQL. No rows: "No Records Found.", the list cleared,
// ResultRecords erased, a beep. A Null gives the empty text or 0.
void Get_Data(const QString& sql);

// Shows the view on display again: the list cleared, Get_Data(CurrentViewSQL), "Reloaded Files".
void Reload_DisplayedFiles();

}  // namespace modDB

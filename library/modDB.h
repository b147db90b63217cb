#pragma once
// The library database of vexo2: opening, closing and first-run creation of "db/vexodb.mdb",
// the per-user statistics table and its relation to the tracks, the track record and the
// common query every view runs through.
//
// All SQL texts here and in the modules built on this one are Jet SQL run by platform/db.
// Values go into SQL text only through db::sqlQuote / db::sqlLikeLiteral / db::sqlInteger
// (platform/db/SqlQuote.h).

#include "platform/db/Database.h"

#include <QString>
#include <QTypeInfo>
#include <QVector>
#include <functional>

// One library row in memory. A fresh record has 0 in every number and "" in every text.
struct RecordInfo {
  int id = 0;
  QString file;
  QString artist;
  QString track;  // the title
  QString album;
  int year = 0;
  QString genre;
  QString comment;
  QString addeddate;  // "yyyy-MM-dd"
  QString crc;
  int rating = 0;
  int playcount = 0;
  QString bitrate;
  QString stime;
  int mood = 0;
  int TrackNumber = 0;
  QString lastplay;
  int fav = 0;
};
// Texts and numbers only, so a record may be moved as its bytes: a long result grows and is
// reordered without touching each field.
Q_DECLARE_TYPEINFO(RecordInfo, Q_RELOCATABLE_TYPE);

// One entry of the back/forward history; only the second text (the view's SQL) is used.
struct ViewHistoryEntry {
  QString first;
  QString sql;
  QString third;
};

namespace modDB {

// The open library database; every query, insert, update and delete of the library runs on it.
extern db::Database MusicDB;
// Table recordset on "mytable", open while MusicDB is open; used to add track rows.
extern db::Recordset MyTableRecordset;
// The path of the open library database.
extern QString DatabasePath;

// The rows of the last query in slots 1..n; slot 0 stays empty.
extern QVector<RecordInfo> ResultRecords;
// The file column of rows 1..n of the last common query, as stored; slot 0 empty.
extern QVector<QString> ResultFiles;
// The SQL of the view on display.
extern QString CurrentViewSQL;
// The views shown, in slots 1..m (slot 0 empty, the array empty until the first view).
extern QVector<ViewHistoryEntry> ViewHistory;
// The position of the view on display in ViewHistory.
extern int ViewHistoryIndex;
// True while the back or forward button re-runs an entry: nothing is appended then.
extern bool ViewHistoryReplay;
// The record of the file the add pass is adding.
extern RecordInfo NewFileRecord;

// Opens the database at path into MusicDB and MyTableRecordset; sets DatabasePath. A failure
// is reported ("Error open DB") and answers false.
bool Open_Database(const QString& path);
// Closes MusicDB and its recordsets; never fails. Also a shutdown step of the program.
void Close_Database();
// The number of rows of mytable; 0 (reported) on failure.
int Get_RecordCount();
// Makes user & "_statstable"; false when that failed (the table exists), not reported.
bool Create_UserTable(const QString& user);
// The relation user & "_Relation" from mytable.ID to the statistics table's id (unique,
// cascading updates and deletes), made on a second connection while MusicDB is closed.
void Create_Relationship(const QString& user);
void Relation_Create(const QString& name, const QString& table, const QString& foreignTable, const QString& field,
                     const QString& foreignField, int attributes);
// The backup hook: does nothing and answers false.
bool Backup_Database(const QString& path);
// Gives every track a statistics row of the current user (0 plays, rating 0, not favourite);
// false when that failed.
bool Init_UserTable();
// The same for every user who has a statistics table in the library: the lists join a user's
// statistics, so a track added by one user is listed for every other only with a row of theirs.
bool Init_EveryUserTable();

// Runs a select (its first column must be mytable.ID) and fills ResultRecords, ResultFiles,
// CurrentViewSQL and, after start-up and outside a replay, the view history. Never fails: a
// query that fails or finds nothing answers 0.
int Get_SQLResults(const QString& sql);

// Appends sql to the view history when the main window has loaded and no replay runs.
void appendViewHistory(const QString& sql);

// The name the user's own tables begin with (followed by "_statstable", "_Relation",
// "_playhistory"): the user name, with "_" in front when it begins with a digit, which an SQL
// name may not. Only table names change: files and settings sections keep the user name.
QString userTableStem(const QString& user);

// True for a name of ASCII letters, digits and "_" only: a table or column name that may be
// put into SQL text as it is.
bool isPlainName(const QString& name);

// The start-up's database steps. Opens the library named under [options] "database" when it
// exists. When the settings name a library elsewhere that is not there, it is made from the
// template "db/backup/vexonewdb.mdb" only when its folder exists and firstRun.makeNamedLibrary
// answers true; otherwise nothing is changed and 53 is raised, naming it. With no library named,
// opens "db/vexodb.mdb" under RootFolder, copying the template there only when no library is
// there (an existing one is never overwritten). The path is written to the settings only when
// they hold none. A user seen for the first time gets the statistics table, the relation and
// rows; a non-empty library gets missing statistics rows.
// When the library was made from the template, firstRun.deleteValueCaches runs before the
// user's table is made and firstRun.showMusicFolderSetup after its rows (both may be empty).
// The template is taken from the program's folder when RootFolder has none.
// Raises when the library cannot be made, opened or counted (53 when no template is found,
// the database's error for a file that is not a library or is damaged); the start-up stops
// there and its failure block tells the user.
struct FirstRunSteps {
  std::function<void()> deleteValueCaches;
  std::function<void()> showMusicFolderSetup;
  // Asked about a named library that is not there: true makes a new one there (only where its
  // folder exists).
  std::function<bool(const QString& library)> makeNamedLibrary;
};
void openLibraryAtStartup(const FirstRunSteps& firstRun = {});

}  // namespace modDB

#pragma once
// The library database: a small DAO-like layer over SQLite.
//
//   db::Database lib;
//   lib.open(path);                                   // read-write; a missing file is 3024,
//                                                     // a file that is no database 3343
//   lib.execute("delete * from mytable where id= " + db::sqlInteger(id));   // one statement
//   db::Recordset rs = lib.openRecordset("select * from mytable where artist = " +
//                                        db::sqlQuote(artist));            // dynaset
//   for (rs.moveFirst(); !rs.eof(); rs.moveNext()) use(rs.field("track").text());
//
// Every SQL text is Jet SQL (see JetSql.h) and runs with Jet's Like and case-insensitive text
// compares (JetFunctions.h). Every failure raises vb::VbError with Jet's number and
// description (JetError.h); nothing here shows a box. Values in SQL text go through
// SqlQuote.h.
//
// The file runs in WAL mode with a busy timeout, so a second connection in this process
// (type-ahead, play-history table) and a second program (disctally) can read and write it
// while vexo2 holds it open. Each statement is its own transaction. A statement waits up to 5 s
// for another connection's write lock (then 3218), looking for it every millisecond and saying
// so (writerWaiting).
//
// Nothing in the suite may open a database file outside SQLite (QFile, streams, open(2): to
// check, copy or checksum it) while any connection of the process is open on it: closing such a
// descriptor drops every POSIX lock the process holds on the file, and another program could
// then delete the WAL and have its writes overwritten.

#include "platform/db/Recordset.h"
#include "platform/db/RowCursor.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>

struct sqlite3;

namespace db {

// A field of a table definition (Database::createTable).
enum class FieldType { Long, Double, Text, Date, Memo };

struct FieldDef {
  QString name;
  FieldType type = FieldType::Text;
  bool autoIncrement = false;  // Long only: numbered by the database, never reused
  bool caseInsensitive = true;  // Text and Memo: compare without regard to case (COLLATE NOCASE)
};

struct TableDef {
  QString name;
  QVector<FieldDef> fields;
  QString primaryKey;  // the field of the primary index, or empty
};

// Relation attributes, DAO's values.
enum RelationAttribute : int {
  RelationUnique = 1,
  RelationDontEnforce = 2,
  RelationUpdateCascade = 256,
  RelationDeleteCascade = 4096,
};

// A relation between a primary table's field and a foreign table's field.
struct Relation {
  QString name;
  QString table;         // the primary table ("mytable")
  QString foreignTable;  // the table whose rows belong to a primary row
  QString field;
  QString foreignField;
  int attributes = 0;
};

// A "-wal" or "-shm" file beside a library that this user can neither write nor give write
// permission to, because another user owns it (vexo2 once run as root leaves such files). They
// may hold changes not yet written into the library, so they are given back, never deleted.
struct ForeignCompanion {
  QString path;
  QString owner;  // the owner's login name, else "uid <n>"
};
QVector<ForeignCompanion> foreignCompanions(const QString& library);
// The same for the library's folder, the library file and its companions: all of them that another
// user owns and this user cannot write, in that order.
QVector<ForeignCompanion> foreignLibraryFiles(const QString& library);

class Database {
public:
  Database();
  ~Database();
  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing database file read-write (never creates one). Closes what was open.
  // A library of an older version is brought up to this program's first, one of a newer
  // version is refused untouched (LibrarySchema.h).
  void open(const QString& path);
  // Closes the file; recordsets opened on it become invalid (3420). Never fails.
  void close() noexcept;
  bool isOpen() const;
  QString path() const;

  // True while a connection of the suite (of this program or another) is waiting for the write
  // lock: every look for it touches the file's "-wait" companion. A long job that holds the lock
  // in batches checks this between two batches and steps aside, so the waiting write gets in.
  bool writerWaiting() const;
  // How recent the last look must be to count as waiting.
  static constexpr int kWaitSignalMilliseconds = 20;

  // Runs exactly one action statement (Jet SQL). A second statement in the text raises 3142,
  // a select 3065.
  void execute(const QString& sql);
  // The same with values bound to the statement's parameters ?1, ?2, ... (as Recordset::setValue
  // stores them). The statement is prepared once and kept for the next run of the same text,
  // so a loop running it row after row prepares nothing again.
  void execute(const QString& sql, const QVariantList& values);
  // The rows the last execute changed (rows changed by a relation's cascade not counted).
  int recordsAffected() const;

  // A table name with RecordsetType::Table; an SQL text (or a table name) with Dynaset or
  // Snapshot. A text with more than one statement raises 3142.
  Recordset openRecordset(const QString& source, RecordsetType type = RecordsetType::Dynaset);
  // The rows of an SQL text read once, front to back, as they are stepped (see RowCursor.h).
  RowCursor readRows(const QString& sql);
  // The same with values bound to ?1, ?2, ...; the statement is kept for the next run of the text.
  RowCursor readRows(const QString& sql, const QVariantList& values);

  // True when a table (or view) of that name exists, whatever its case.
  bool tableExists(const QString& name);
  // The column names of a table in their order; 3078 when there is no such table.
  QStringList columnNames(const QString& table);

  // Makes a table from a definition; 3010 when it exists.
  void createTable(const TableDef& definition);
  // Makes a relation on existing tables: referential integrity unless RelationDontEnforce,
  // cascading updates and deletes as the attributes say. 3012 when a relation of that name
  // exists, 3078 for a missing table, 3265 for a missing field.
  void createRelation(const Relation& relation);

  // The SQLite connection, for code that measures the layer against SQLite itself.
  sqlite3* handle() const;

private:
  std::shared_ptr<detail::Connection> conn_;
  int changes_ = 0;
};

}  // namespace db

/*
 * Turns engine failures into Jet numbers and descriptions and raises them as vb::VbError. A failed
 * SQLite call goes through a chain of tests that runs from the most telling evidence to the least:
 * a Jet number carried in the message, the extended result code, the system's errno, the primary
 * result code, and last the wording of SQLite's message. The first test that fits raises and so
 * ends the chain, which makes the order of the tests part of the result. No state is kept between
 * calls.
 */
#include "platform/db/JetError.h"

#include "platform/base/VbError.h"

#include <QRegularExpression>
#include <cerrno>
#include <sqlite3.h>

namespace db {

// A number without a case here, such as ErrOtherEngineFailure or ErrNewerLibrary, gives back name
// itself, so for those the caller passes the whole description as name. Where a description has no
// %1, name is dropped.
QString jetDescription(int number, const QString& name) {
  switch (number) {
    case ErrInvalidPattern: return QStringLiteral("Invalid pattern string");
    case ErrTableExists: return QStringLiteral("Table '%1' already exists.").arg(name);
    case ErrObjectExists: return QStringLiteral("Object '%1' already exists.").arg(name);
    case ErrUpdateWithoutAddNew: return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
    case ErrNoCurrentRecord: return QStringLiteral("No current record.");
    case ErrDuplicateKey:
      return QStringLiteral(
          "The changes you requested to the table were not successful because they would create duplicate values "
          "in the index, primary key, or relationship.  Change the data in the field or fields that contain "
          "duplicate data, remove the index, or redefine the index to permit duplicate entries and try again.");
    case ErrFileNotFound: return QStringLiteral("Could not find file '%1'.").arg(name);
    case ErrDiskFull: return QStringLiteral("Not enough space on disk.");
    case ErrReadOnly: return QStringLiteral("Cannot update. Database or object is read-only.");
    case ErrTooFewParameters: return QStringLiteral("Too few parameters. Expected 1.");
    case ErrCannotExecuteSelect: return QStringLiteral("Cannot execute a select query.");
    case ErrSyntaxInExpression:
      return QStringLiteral("Syntax error (missing operator) in query expression '%1'.").arg(name);
    case ErrNoSuchTable:
      return QStringLiteral(
                 "The Microsoft Jet database engine cannot find the input table or query '%1'.  Make sure it exists "
                 "and that its name is spelled correctly.")
          .arg(name);
    case ErrAmbiguousField:
      return QStringLiteral(
                 "The specified field '%1' could refer to more than one table listed in the FROM clause of your SQL "
                 "statement.")
          .arg(name);
    case ErrInvalidSql:
      return QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
    case ErrSyntaxInsert: return QStringLiteral("Syntax error in INSERT INTO statement.");
    case ErrCharactersAfterEnd: return QStringLiteral("Characters found after end of SQL statement.");
    case ErrSyntaxUpdate: return QStringLiteral("Syntax error in UPDATE statement.");
    case ErrRelatedRecordsExist:
      return QStringLiteral("The record cannot be deleted or changed because table '%1' includes related records.")
          .arg(name);
    case ErrRelatedRecordRequired:
      return QStringLiteral("You cannot add or change a record because a related record is required in table '%1'.")
          .arg(name);
    case ErrLocked: return QStringLiteral("Could not update; currently locked.");
    case ErrOperationNotSupported: return QStringLiteral("Operation is not supported for this type of object.");
    case ErrItemNotFound: return QStringLiteral("Item not found in this collection.");
    case ErrSyntaxCreateTable: return QStringLiteral("Syntax error in CREATE TABLE statement.");
    case ErrNullNotAllowed:
      return QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field "
                            "is set to True.  Enter a value in this field.")
          .arg(name);
    case ErrUnrecognizedFormat: return QStringLiteral("Unrecognized database format '%1'.").arg(name);
    case ErrObjectInvalid: return QStringLiteral("Object invalid or no longer set.");
    default: return name;
  }
}

void raiseJet(int number, const QString& name) { vb::raise(number, jetDescription(number, name)); }

// A user's exhausted quota (EDQUOT) counts as a full disk. The 0 for other errors lets raiseSqlite
// go on to its next test.
int jetNumberOfSystemError(int system) {
  if (system == ENOSPC || system == EDQUOT) return ErrDiskFull;
  if (system == EROFS) return ErrReadOnly;
  return 0;
}

namespace {

// Picks the number by the statement's first word, in any case and after leading blanks: "  delete
// from mytable where" gives DELETE and so 3075, which it shares with SELECT. An empty text or an
// unlisted word gives 3129.
int syntaxErrorFor(const QString& sql) {
  const QString first = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
  if (first == u"SELECT") return ErrSyntaxInExpression;
  if (first == u"INSERT") return ErrSyntaxInsert;
  if (first == u"UPDATE") return ErrSyntaxUpdate;
  if (first == u"DELETE") return ErrSyntaxInExpression;
  if (first == u"CREATE") return ErrSyntaxCreateTable;
  return ErrInvalidSql;
}

// Cuts by length alone, so the caller must have tested that message starts with prefix.
QString after(const QString& message, const QString& prefix) { return message.mid(prefix.size()).trimmed(); }

}  // namespace

void raiseSqlite(sqlite3* handle, int rc, const QString& sql) {
  // Text and extended code belong to the connection's latest failed call, so they are read before
  // anything else is asked of the handle. Without a handle only rc's general text is left.
  const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
  const int extended = handle ? sqlite3_extended_errcode(handle) : rc;

  // A trigger or function that speaks Jet: "jet:NNNN:description".
  const int tagged = message.indexOf(QLatin1String(kJetRaisePrefix));
  // This must come first: a trigger's RAISE is otherwise just a constraint failure and would end
  // as 3000. For "jet:11:Division by zero" rest is "11:Division by zero", colon is 2, and 11 is
  // raised with "Division by zero". If no number can be read, the later tests decide.
  if (tagged >= 0) {
    const QString rest = message.mid(tagged + int(qstrlen(kJetRaisePrefix)));
    const int colon = rest.indexOf(u':');
    bool ok = false;
    const int number = rest.left(colon).toInt(&ok);
    if (ok) vb::raise(number, rest.mid(colon + 1));
  }
  // The like function reports a bad pattern by its description alone, without the tag, so this
  // text must stay the same as the one in jetDescription.
  if (message.contains(QLatin1String("Invalid pattern string"))) raiseJet(ErrInvalidPattern);

  // The cases need no break because raiseJet never returns.
  switch (extended) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
      raiseJet(ErrDuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL:
      // SQLite names the field as table.field, so "NOT NULL constraint failed: mytable.artist"
      // gives "artist".
      raiseJet(ErrNullNotAllowed, message.section(u'.', -1));
    default:
      break;
  }
  // A full disk shows as an I/O error when the WAL or its index cannot grow.
  if (handle && ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_CANTOPEN)) {
    // An errno without a Jet number falls through to the result code below, where SQLITE_FULL
    // still becomes 3026.
    if (const int number = jetNumberOfSystemError(sqlite3_system_errno(handle))) raiseJet(number);
  }
  // The low byte is the primary code; an extended rc carries its detail in the higher bits.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: raiseJet(ErrLocked);
    case SQLITE_READONLY: raiseJet(ErrReadOnly);
    case SQLITE_FULL: raiseJet(ErrDiskFull);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: raiseJet(ErrUnrecognizedFormat, handle ? QString::fromUtf8(sqlite3_db_filename(handle, "main")) : QString());
    default: break;
  }

  if (message.startsWith(QLatin1String("no such table:"))) raiseJet(ErrNoSuchTable, after(message, QStringLiteral("no such table:")));
  // Jet takes an unknown name for a parameter without a value, hence this number for a missing
  // column.
  if (message.startsWith(QLatin1String("no such column:"))) raiseJet(ErrTooFewParameters);
  if (message.startsWith(QLatin1String("ambiguous column name:")))
    raiseJet(ErrAmbiguousField, after(message, QStringLiteral("ambiguous column name:")));
  static const QRegularExpression exists(QStringLiteral("^(table|index|trigger|view) (\\S+) already exists"));
  // The name can appear in the message as it was quoted in the statement, so the quotes are
  // removed.
  if (const auto m = exists.match(message); m.hasMatch())
    raiseJet(m.captured(1) == u"table" ? ErrTableExists : ErrObjectExists, m.captured(2).remove(u'"'));
  if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("incomplete input")) ||
      message.startsWith(QLatin1String("unrecognized token")))
    vb::raise(syntaxErrorFor(sql), jetDescription(syntaxErrorFor(sql), sql));
  // Whatever no test recognised keeps SQLite's own message under 3000.
  vb::raise(ErrOtherEngineFailure, message);
}

}  // namespace db

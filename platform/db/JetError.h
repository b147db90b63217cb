#pragma once
// The database engine's failures as the library code tests them: Jet's error numbers and
// descriptions, raised as vb::VbError.

#include <QString>

struct sqlite3;

namespace db {

enum JetErr : int {
  ErrInvalidPattern = 93,         // "Invalid pattern string"
  ErrTableExists = 3010,          // "Table 'x' already exists."
  ErrObjectExists = 3012,         // "Object 'x' already exists."
  ErrUpdateWithoutAddNew = 3020,  // "Update or CancelUpdate without AddNew or Edit."
  ErrNoCurrentRecord = 3021,      // "No current record."
  ErrDuplicateKey = 3022,         // duplicate values in the index, primary key or relationship
  ErrFileNotFound = 3024,         // "Could not find file 'x'."
  ErrDiskFull = 3026,
  ErrReadOnly = 3027,
  ErrTooFewParameters = 3061,     // an unknown column name
  ErrCannotExecuteSelect = 3065,
  ErrSyntaxInExpression = 3075,
  ErrNoSuchTable = 3078,
  ErrAmbiguousField = 3079,
  ErrInvalidSql = 3129,
  ErrSyntaxInsert = 3134,
  ErrCharactersAfterEnd = 3142,   // a second statement in one text
  ErrSyntaxUpdate = 3144,
  ErrRelatedRecordsExist = 3200,
  ErrRelatedRecordRequired = 3201,
  ErrLocked = 3218,
  ErrOperationNotSupported = 3251,
  ErrItemNotFound = 3265,         // "Item not found in this collection."
  ErrSyntaxCreateTable = 3290,
  ErrNullNotAllowed = 3314,
  ErrUnrecognizedFormat = 3343,   // "Unrecognized database format 'x'."
  ErrObjectInvalid = 3420,        // the database or recordset was closed
  ErrOtherEngineFailure = 3000,
  ErrNewerLibrary = 3900,         // the suite's own: a library written by a newer version (LibrarySchema.h)
};

// Jet's standard description of a number; names are put in where Jet names an object.
QString jetDescription(int number, const QString& name = QString());

[[noreturn]] void raiseJet(int number, const QString& name = QString());

// Jet's number for a system error (errno) met on the library's file or its folder, whoever met
// it (the engine, or the program making the library): a full disk 3026, a read-only disk 3027;
// 0 for any other error.
int jetNumberOfSystemError(int system);

// Turns the failure of an SQLite call (rc) into Jet's number and description and raises it.
// sql is the statement's text as the caller wrote it (for the syntax errors).
[[noreturn]] void raiseSqlite(sqlite3* handle, int rc, const QString& sql = QString());

// The prefix of a trigger's RAISE message that carries a Jet number: "jet:3201:text".
inline constexpr const char* kJetRaisePrefix = "jet:";

}  // namespace db

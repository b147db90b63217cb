#pragma once
// The values a type-ahead box completes from: the distinct values of one column of a table,
// read once through a connection of their own and searched in memory at each keystroke.

#include "platform/db/Database.h"

#include <QString>

namespace library {

class TypeAheadValues {
public:
  // Opens the database file for "Select Distinct " & field & " from " & table (no ordering:
  // the engine's order decides which of several candidates comes first), which is read at the
  // first findFirst: a start need not wait for values nobody has typed for yet. Raises the
  // database's failure, and 5 (changing nothing) when table or field is not a plain name; a
  // later open replaces an earlier one.
  void open(const QString& databasePath, const QString& table, const QString& field);
  bool isOpen() const { return !statement_.isEmpty(); }

  // The first value, in the order read, that begins with typed (letter case ignored; every
  // character typed is taken literally, "*" and "[" included). False when none does. A Null
  // value gives the empty text. Raises 91 when nothing was opened, and the database's failure
  // when the values cannot be read.
  bool findFirst(const QString& typed, QString& value);

private:
  db::Database database_;
  db::Recordset values_;
  QString statement_;  // empty until an open succeeds
  QString field_;
};

}  // namespace library

/*
 * Opens a database for one column's distinct values, loads them as a snapshot at the first search
 * and answers later searches from that snapshot.
 */
#include "library/TypeAheadValues.h"

#include "library/modDB.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"

namespace library {

void TypeAheadValues::open(const QString& databasePath, const QString& table, const QString& field) {
  // The names go into the statement as they are: only plain names may.
  if (!modDB::isPlainName(table) || !modDB::isPlainName(field)) vb::raise(vb::ErrIllegalCall);
  values_.close();
  // Emptied before the database is opened, so a failure there leaves isOpen() false.
  statement_.clear();
  database_.open(databasePath);
  statement_ = QStringLiteral("Select Distinct ") + field + QStringLiteral(" from ") + table;
  field_ = field;
}

bool TypeAheadValues::findFirst(const QString& typed, QString& value) {
  if (statement_.isEmpty()) vb::raise(vb::ErrObjectNotSet);
  if (!values_.isOpen()) values_ = database_.openRecordset(statement_, db::RecordsetType::Snapshot);
  // The * is added after the typed text is made literal, so it alone acts as a wildcard: ab
  // searches for ab*.
  values_.findFirst(field_ + QStringLiteral(" like ") + db::sqlQuote(db::sqlLikeLiteral(typed) + u'*'));
  if (values_.noMatch()) return false;
  const db::Field f = values_.field(0);
  value = f.isNull() ? QString() : f.text();
  return true;
}

}  // namespace library

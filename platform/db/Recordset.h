#pragma once
// Recordsets of the library database (opened by db::Database::openRecordset).
//
// Dynaset and snapshot: the rows of a select, read once when opened, so moving is free and
// the row count is known. After opening, the first row is current; an empty result has
// bof() and eof() both true. Moving off either end sets eof()/bof(); moving on from there,
// moving first/last in an empty result, or reading a field without a current row raises 3021
// "No current record.". recordCount() counts the rows visited so far, so it is the full count
// after moveLast(), as in DAO.
//
// Table type: opened on a table name, for adding rows: addNew(), setValue(...) for the fields
// wanted, update(), which answers the new row's auto-number id.

#include <QString>
#include <QVariant>
#include <QVector>
#include <QHash>
#include <memory>

struct sqlite3;

namespace db {

enum class RecordsetType { Table, Dynaset, Snapshot };

namespace detail {
struct Connection;
}

// One field of the current row. Null is an invalid QVariant and differs from the empty text.
class Field {
public:
  Field(const QString& name, const QVariant& value) : name_(name), value_(value) {}
  const QString& name() const { return name_; }
  const QVariant& value() const { return value_; }
  bool isNull() const { return !value_.isValid(); }
  // The value as text; a Null raises 94 "Invalid use of Null".
  QString text() const;
  // The value as a whole number (texts are read as VB reads them); Null raises 94, a text that
  // is no number 13, a value beyond 32 bits 6.
  int toInt() const;
  qint64 toLong() const;
  double toDouble() const;

private:
  QString name_;
  QVariant value_;
};

class Recordset {
public:
  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  bool isOpen() const;
  void close() noexcept;
  RecordsetType type() const;

  // Dynaset and snapshot.
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  bool bof() const;
  bool eof() const;
  int recordCount() const;
  // The position of the current row from 0 (-1 at BOF; the count at EOF).
  int absolutePosition() const;

  int fieldCount() const;
  QString fieldName(int index) const;
  // The first field of that name, whatever its case; -1 when there is none.
  int fieldIndex(const QString& name) const;
  // Raise 3021 without a current row, 3265 for an unknown name or position.
  Field field(const QString& name) const;
  Field field(int index) const;
  QVariant value(int index) const;
  QVariant value(const QString& name) const;
  // True when the field of the current row is Null (without making its value).
  bool isNull(int index) const;

  // Makes the first row for which the Jet condition holds current ("artist like 'ab*'");
  // noMatch() tells when none does (the current row then stays).
  bool findFirst(const QString& condition);
  bool noMatch() const;

  // Table type.
  void addNew();
  void setValue(const QString& fieldName, const QVariant& value);
  // Stores the new row; answers its auto-number id (the rowid). 3020 without addNew().
  qint64 update();
  void cancelUpdate();

  struct Impl;  // the rows (private to the implementation)

private:
  friend class Database;
  std::unique_ptr<Impl> d;
  static Recordset openTable(std::shared_ptr<detail::Connection> conn, const QString& table);
  static Recordset openQuery(std::shared_ptr<detail::Connection> conn, const QString& sql, RecordsetType type);
  QVariant currentValue(int index) const;
};

}  // namespace db

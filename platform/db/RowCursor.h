#pragma once
// A forward-only pass over a query's rows, each read straight from the statement as it is
// stepped. For bulk reads that never move back, search or edit (a whole view listed once), where
// a recordset would first copy every cell of every row.
//
//   db::RowCursor rows = lib.readRows("select * from mytable");
//   const int cArtist = rows.fieldIndex("artist");
//   while (rows.next()) use(rows.value(cArtist));

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3_stmt;

namespace db {

namespace detail {
struct Connection;
class CachedStatement;
}

class RowCursor {
public:
  RowCursor(std::shared_ptr<detail::Connection> conn, const QString& jetSql);
  // The same with values bound to ?1, ?2, ...; the statement is kept by the connection for the
  // next read of the same text (a look-up run at every click prepares nothing again).
  RowCursor(std::shared_ptr<detail::Connection> conn, const QString& jetSql, const QVariantList& values);
  ~RowCursor();
  RowCursor(RowCursor&&) noexcept;
  RowCursor& operator=(RowCursor&&) noexcept;

  // Steps to the next row (the first at the first call); false after the last. An error of the
  // database raises as a recordset's would.
  bool next();
  int columnCount() const { return columns_; }
  // The column of that name without regard to case (the first of a name), or -1.
  int fieldIndex(const QString& name) const { return byName_.value(name.toLower(), -1); }
  // The current row's value as Recordset::value gives it: null as an invalid QVariant, whole
  // numbers as qlonglong, texts as QString.
  QVariant value(int column) const;
  // The current row's value without a QVariant between, for readers of many rows. isNull: the
  // value is Null. text: a text value as stored, with the blanks at both ends cut when trim is
  // asked (a number or a blob reads as value() would turn it into text). integer: a whole
  // number stored as one; false for anything else, which the caller then reads through value().
  bool isNull(int column) const;
  QString text(int column, bool trim = false) const;
  bool integer(int column, qint64& into) const;
  // The bytes of a value stored as text, valid until the next step; false for anything else.
  bool utf8(int column, QByteArrayView& into) const;

private:
  std::shared_ptr<detail::Connection> conn_;
  sqlite3_stmt* stmt_ = nullptr;
  std::unique_ptr<detail::CachedStatement> cached_;  // the kept statement stmt_ is, if it is one
  QString sql_;
  int columns_ = 0;
  QHash<QString, int> byName_;
};

}  // namespace db

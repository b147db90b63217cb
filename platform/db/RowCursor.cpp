/*
 * Runs one query and hands out its rows in place: a constructor prepares the statement and maps
 * column names to positions, next() steps it, and the readers look at the row it stands on. The
 * statement is either the cursor's own, finalized here, or one borrowed through cached_, which
 * gives it back when it goes. stmt_ becomes null as soon as the rows end or a step fails, and from
 * then on next() answers false and the readers raise.
 */
#include "platform/db/RowCursor.h"

#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/db/JetSql.h"
#include "platform/db/StatementCache.h"
#include "platform/base/VbConv.h"

namespace db {

RowCursor::RowCursor(std::shared_ptr<detail::Connection> conn, const QString& jetSql)
    : conn_(std::move(conn)), sql_(jetSql) {
  detail::Statement st(conn_->live(), translateJetSql(jetSql), jetSql);
  // From here the cursor owns the statement, as cached_ stays empty; the destructor or the end of
  // the read finalizes it.
  stmt_ = st.release();
  columns_ = sqlite3_column_count(stmt_);
  for (int c = 0; c < columns_; ++c) {
    const QString key = QString::fromUtf8(sqlite3_column_name(stmt_, c)).toLower();
    // The first column of a name wins: ID, Title, id gives id 0 and title 1, and the third column
    // is reached by position only.
    if (!byName_.contains(key)) byName_.insert(key, c);
  }
}

RowCursor::RowCursor(std::shared_ptr<detail::Connection> conn, const QString& jetSql, const QVariantList& values)
    : conn_(std::move(conn)), sql_(jetSql) {
  cached_ = std::make_unique<detail::CachedStatement>(conn_, jetSql, detail::CachedStatement::Dialect::Jet);
  stmt_ = cached_->get();
  // SQLite numbers parameters from 1, so values.at(0) goes to ?1.
  for (int i = 0; i < values.size(); ++i) detail::bindValue(stmt_, i + 1, values.at(i));
  columns_ = sqlite3_column_count(stmt_);
  for (int c = 0; c < columns_; ++c) {
    const QString key = QString::fromUtf8(sqlite3_column_name(stmt_, c)).toLower();
    if (!byName_.contains(key)) byName_.insert(key, c);
  }
}

RowCursor::~RowCursor() {
  // Finalizing a kept statement here would leave cached_ giving back a dead one; after a finished
  // read stmt_ is null, which SQLite ignores.
  if (!cached_) sqlite3_finalize(stmt_);
}

RowCursor::RowCursor(RowCursor&& o) noexcept
    : conn_(std::move(o.conn_)), stmt_(o.stmt_), cached_(std::move(o.cached_)), sql_(std::move(o.sql_)),
      columns_(o.columns_), byName_(std::move(o.byName_)) {
  o.stmt_ = nullptr;
}

RowCursor& RowCursor::operator=(RowCursor&& o) noexcept {
  if (this != &o) {
    // The old statement goes before conn_ is replaced, while its connection is still held.
    if (!cached_) sqlite3_finalize(stmt_);
    cached_ = std::move(o.cached_);
    conn_ = std::move(o.conn_);
    stmt_ = o.stmt_;
    o.stmt_ = nullptr;
    sql_ = std::move(o.sql_);
    columns_ = o.columns_;
    byName_ = std::move(o.byName_);
  }
  return *this;
}

bool RowCursor::next() {
  // Without this a call after the end would step a statement that is gone.
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (cached_) {
    // A kept statement goes back to the connection (reset) once its rows are read.
    sqlite3* h = sqlite3_db_handle(stmt_);
    stmt_ = nullptr;
    if (rc != SQLITE_DONE) {
      const QString sql = sql_;
      cached_.reset();
      raiseSqlite(h, rc, sql);
    }
    cached_.reset();
    return false;
  }
  // The read ends here, not when the cursor goes; an error is described before the statement goes.
  struct Finalize {
    sqlite3_stmt* s;
    ~Finalize() { sqlite3_finalize(s); }
  } done{stmt_};
  // Cleared before the error can raise, so the destructor does not finalize a second time what
  // done finalizes on the way out.
  stmt_ = nullptr;
  if (rc != SQLITE_DONE) raiseSqlite(sqlite3_db_handle(done.s), rc, sql_);
  return false;
}

QVariant RowCursor::value(int column) const {
  if (!stmt_ || column < 0 || column >= columns_) raiseJet(ErrItemNotFound);
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                        sqlite3_column_bytes(stmt_, column)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column)));
    default: return QVariant();
  }
}

bool RowCursor::isNull(int column) const {
  if (!stmt_ || column < 0 || column >= columns_) raiseJet(ErrItemNotFound);
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// A Null reads as an empty text here; isNull() tells the two apart.
QString RowCursor::text(int column, bool trim) const {
  if (!stmt_ || column < 0 || column >= columns_) raiseJet(ErrItemNotFound);
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) {
    QString t = value(column).toString();
    return trim ? vb::Trim(t) : t;
  }
  // Straight from the statement's UTF-8 bytes; the blanks are cut before the text is made.
  const char* begin = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const char* end = begin + sqlite3_column_bytes(stmt_, column);
  // In UTF-8 the byte of a blank is never part of a longer character, so cutting bytes is sound:
  // two blanks, "ab" and one blank shrink from 5 bytes to 2.
  if (trim) {
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
  }
  return QString::fromUtf8(begin, end - begin);
}

// The view points into the statement's own memory and copies nothing; on false, into keeps its old
// content.
bool RowCursor::utf8(int column, QByteArrayView& into) const {
  if (!stmt_ || column < 0 || column >= columns_) raiseJet(ErrItemNotFound);
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return false;
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  into = QByteArrayView(text, sqlite3_column_bytes(stmt_, column));
  return true;
}

// Goes by the stored type without converting: a text "5" or a float 5.0 answers false and leaves
// into alone.
bool RowCursor::integer(int column, qint64& into) const {
  if (!stmt_ || column < 0 || column >= columns_) raiseJet(ErrItemNotFound);
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return false;
  into = sqlite3_column_int64(stmt_, column);
  return true;
}

}  // namespace db

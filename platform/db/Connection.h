#pragma once
// The SQLite connection shared by a database object and the recordsets opened on it; closing
// the database empties it, so a recordset used afterwards raises 3420.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

#include "platform/db/StatementCache.h"

#include <chrono>

namespace db::detail {

struct Connection {
  sqlite3* handle = nullptr;
  QString path;
  StatementCache statements;
  // When the present wait for another connection's lock began (the busy handler's clock).
  std::chrono::steady_clock::time_point lockWaitStarted;
  // The wait file (Database::writerWaiting), opened at the first wait.
  int waitFile = -1;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // The handle, or 3420 when the database was closed.
  sqlite3* live() const;
  // Marks the wait file: this connection is looking for the write lock now.
  void sayWaiting();
  // Removes the wait file this connection made, if it made one.
  void dropWaitMark();
};

// The name of a database's wait file: the database's own name and "-wait".
QByteArray waitFileName(const QString& databasePath);

// A prepared statement that finalizes itself.
class Statement {
public:
  Statement() = default;
  // Prepares exactly one statement of sqlite (already translated) text; 3142 when more
  // follows. jetText is the caller's text, for error descriptions.
  Statement(sqlite3* handle, const QString& sqliteText, const QString& jetText);
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    if (this != &o) { sqlite3_finalize(stmt_); stmt_ = o.stmt_; o.stmt_ = nullptr; }
    return *this;
  }
  sqlite3_stmt* get() const { return stmt_; }
  // The statement, no longer finalized by this object.
  sqlite3_stmt* release() {
    sqlite3_stmt* s = stmt_;
    stmt_ = nullptr;
    return s;
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A name as an SQLite identifier: in double quotes, a double quote inside it doubled.
QString quoteName(const QString& name);

// The column names of a table in their order; 3078 when there is no such table.
QStringList tableColumns(sqlite3* handle, const QString& table);

// Binds a Qt value the way the database stores it (dates as "yyyy-MM-dd" text).
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

}  // namespace db::detail

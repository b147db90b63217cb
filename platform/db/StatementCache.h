#pragma once
// Prepared statements a connection runs again and again (a folder scan's inserts), kept
// between runs so each text is prepared once. A statement in use is out of the cache, so the
// same text run inside itself (a nested run) prepares a statement of its own.

#include <QHash>
#include <QString>
#include <memory>
#include <sqlite3.h>

namespace db::detail {

struct Connection;

class StatementCache {
public:
  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() { clear(); }

  // The kept statement of the text, taken out of the cache, or nullptr.
  sqlite3_stmt* take(const QString& text);
  // Puts a statement back after its run: reset, its bindings cleared. When the cache is full
  // another statement makes room.
  void give(const QString& text, sqlite3_stmt* statement);
  // Finalizes every kept statement (before the connection closes).
  void clear();
  int size() const { return int(kept_.size()); }

  static constexpr int kLimit = 32;

private:
  QHash<QString, sqlite3_stmt*> kept_;
};

// A statement of the connection's cache for one run: the kept statement of the text or a new
// one (3142 when the text holds more than one statement), given back when it goes out of
// scope. A Jet text is translated only when it is prepared.
class CachedStatement {
public:
  enum class Dialect { Jet, Sqlite };
  CachedStatement(std::shared_ptr<Connection> conn, const QString& text, Dialect dialect);
  ~CachedStatement();
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

private:
  std::shared_ptr<Connection> conn_;
  QString text_;
  sqlite3* handle_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace db::detail

#include "platform/db/StatementCache.h"

#include "platform/db/Connection.h"
#include "platform/db/JetSql.h"

namespace db::detail {

sqlite3_stmt* StatementCache::take(const QString& text) { return kept_.take(text); }

void StatementCache::give(const QString& text, sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (kept_.contains(text)) {  // a nested run's statement: one of a text is enough
    sqlite3_finalize(statement);
    return;
  }
  if (kept_.size() >= kLimit) {
    const auto any = kept_.begin();
    sqlite3_finalize(any.value());
    kept_.erase(any);
  }
  kept_.insert(text, statement);
}

void StatementCache::clear() {
  for (sqlite3_stmt* statement : std::as_const(kept_)) sqlite3_finalize(statement);
  kept_.clear();
}

CachedStatement::CachedStatement(std::shared_ptr<Connection> conn, const QString& text, Dialect dialect)
    : conn_(std::move(conn)), text_(text) {
  handle_ = conn_->live();
  stmt_ = conn_->statements.take(text_);
  if (!stmt_) stmt_ = Statement(handle_, dialect == Dialect::Jet ? translateJetSql(text_) : text_, text_).release();
}

CachedStatement::~CachedStatement() {
  // A statement of a connection closed (or opened again) meanwhile is not kept.
  if (conn_->handle == handle_)
    conn_->statements.give(text_, stmt_);
  else
    sqlite3_finalize(stmt_);
}

}  // namespace db::detail

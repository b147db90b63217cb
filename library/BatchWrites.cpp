/*
 * Wraps runs of row writes in SQLite transactions: beforeRow ends a full batch and starts the
 * next, and the destructor commits the rest.
 */
#include "library/BatchWrites.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

namespace library {

BatchWrites::BatchWrites(db::Database& database, int rowsPerBatch, int millisecondsPerBatch)
    : database_(database), rowsPerBatch_(rowsPerBatch), millisecondsPerBatch_(millisecondsPerBatch) {}

BatchWrites::~BatchWrites() { commit(); }

void BatchWrites::begin() {
  sqlite3* h = database_.isOpen() ? database_.handle() : nullptr;
  // Inside a transaction someone else opened, or without a database, the rows go as they are.
  if (!h || !sqlite3_get_autocommit(h)) return;
  if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
    open_ = true;
    rows_ = 0;
    started_.start();
  }
}

void BatchWrites::beforeRow() {
  // The limits are tested only when another row arrives: with 500 rows per batch, the commit comes
  // before row 501.
  if (open_ && (rows_ >= rowsPerBatch_ || started_.elapsed() >= millisecondsPerBatch_)) commit();
  if (!open_) begin();
  ++rows_;
}

void BatchWrites::commit() {
  if (!open_) return;
  open_ = false;
  sqlite3* h = database_.isOpen() ? database_.handle() : nullptr;
  // SQLite may already have ended the transaction by itself, as some errors roll it back; COMMIT
  // would then fail.
  if (h && !sqlite3_get_autocommit(h)) sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace library

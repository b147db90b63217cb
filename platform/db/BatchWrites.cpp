#include "platform/db/BatchWrites.h"

#include "platform/base/VbError.h"
#include "platform/db/Database.h"
#include "platform/db/JetError.h"

#include <QThread>
#include <sqlite3.h>

namespace library {

namespace {
std::function<void(const QString&)>& rowWatcher() {
  static std::function<void(const QString&)> watcher;
  return watcher;
}
}  // namespace

void BatchWrites::setRowWatcher(std::function<void(const QString& procedure)> watcher) {
  rowWatcher() = std::move(watcher);
}

BatchWrites::BatchWrites(db::Database& database, QString procedure, QString module, int rowsPerBatch,
                         int millisecondsPerBatch)
    : database_(database),
      procedure_(std::move(procedure)),
      module_(std::move(module)),
      rowsPerBatch_(rowsPerBatch),
      millisecondsPerBatch_(millisecondsPerBatch) {}

BatchWrites::~BatchWrites() { commit(); }

void BatchWrites::begin() {
  sqlite3* h = database_.isOpen() ? database_.handle() : nullptr;
  // Inside a transaction someone else opened, or without a database, the rows go as they are.
  if (!h || !sqlite3_get_autocommit(h)) return;
  // A writer of the suite that waits for the lock says so: step aside until it holds the lock
  // (it stops saying so then), and take the lock at once, so that its transaction is waited for
  // here instead of failing a write in the middle of a batch. Without a waiter this costs one
  // stat() per batch.
  if (batchDone_) {
    QElapsedTimer aside;
    aside.start();
    while (database_.writerWaiting() && aside.elapsed() < kLongestHandOverMilliseconds) QThread::msleep(1);
  }
  if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    open_ = true;
    handle_ = h;
    rows_ = 0;
    started_.start();
  }
}

void BatchWrites::beforeRow() {
  if (rowWatcher()) rowWatcher()(procedure_);
  if (open_ && (rows_ >= rowsPerBatch_ || started_.elapsed() >= millisecondsPerBatch_)) commit();
  if (!open_) begin();
  ++rows_;
}

bool BatchWrites::commit() {
  if (!open_) return true;
  open_ = false;
  batchDone_ = true;
  sqlite3* h = database_.isOpen() ? database_.handle() : nullptr;
  // A failed write that rolled the whole transaction back, or the library closed under the
  // batch, already lost its rows (the failing write reported itself).
  if (h != handle_ || sqlite3_get_autocommit(h)) {
    lostRows_ += rows_;
    return false;
  }
  const int rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  try {
    db::raiseSqlite(h, rc, QStringLiteral("COMMIT"));
  } catch (...) {
    vb::reportFailure(procedure_, module_);
  }
  // A COMMIT that failed may leave the transaction open (a busy lock): its rows go, all of them.
  if (!sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  lostRows_ += rows_;
  return false;
}

}  // namespace library

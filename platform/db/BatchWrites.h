#pragma once
// Groups the many single-row writes of a long library job into a few transactions, so the disk
// is synchronised once per batch instead of once per row. Each batch is committed when it is
// full, when the object ends (also when a failure ends the job: what was written stays), and
// never spans more than a quarter of a second. A writer of the suite that waits for the lock
// (disctally shares the library) says so (db::Database::writerWaiting): after the batch the
// job steps aside until that writer holds the lock, so it waits about one batch at most
// instead of the whole job.
//
// A COMMIT that fails is reported in the standard error text of the procedure that runs the
// job and rolled back; the rows of that batch are not in the library and are counted in
// lostRows().

#include <QElapsedTimer>
#include <QString>
#include <functional>

struct sqlite3;

namespace db {
class Database;
}

namespace library {

class BatchWrites {
public:
  // procedure and module name the job in a failure's text.
  BatchWrites(db::Database& database, QString procedure, QString module, int rowsPerBatch = 5000,
              int millisecondsPerBatch = 250);
  ~BatchWrites();
  BatchWrites(const BatchWrites&) = delete;
  BatchWrites& operator=(const BatchWrites&) = delete;

  // Call before each row is written: commits the batch when it is full and begins one when
  // none is open.
  void beforeRow();
  // Commits the open batch (a new one begins with the next row); false when its rows were lost.
  bool commit();
  // The rows of every batch that did not reach the library.
  int lostRows() const { return lostRows_; }

  // Tests that must interrupt a long job at a known point watch its rows: the watcher is called
  // at the start of every beforeRow, with the procedure that runs the job. Empty to stop watching.
  static void setRowWatcher(std::function<void(const QString& procedure)> watcher);

  // The longest a batch waits for a waiting writer to take the lock.
  static constexpr int kLongestHandOverMilliseconds = 500;

private:
  void begin();

  db::Database& database_;
  QString procedure_;
  QString module_;
  int rowsPerBatch_;
  int millisecondsPerBatch_;
  int rows_ = 0;
  int lostRows_ = 0;
  bool open_ = false;
  bool batchDone_ = false;  // a batch of this job has ended
  sqlite3* handle_ = nullptr;  // the connection the open batch runs on
  QElapsedTimer started_;
};

}  // namespace library

#pragma once
// Groups the many single-row writes of a long library job into a few transactions, so the disk
// is synchronised once per batch instead of once per row. Each batch is committed when it is
// full, when the object ends (also when a failure ends the job: what was written stays), and
// never spans more than a fraction of a second, so another program sharing the library (and
// its lock) is not kept waiting.

#include <QElapsedTimer>

namespace db {
class Database;
}

namespace library {

class BatchWrites {
public:
  explicit BatchWrites(db::Database& database, int rowsPerBatch = 500, int millisecondsPerBatch = 500);
  ~BatchWrites();
  BatchWrites(const BatchWrites&) = delete;
  BatchWrites& operator=(const BatchWrites&) = delete;

  // Call before each row is written: commits the batch when it is full and begins one when
  // none is open.
  void beforeRow();
  // Commits the open batch (a new one begins with the next row).
  void commit();

private:
  void begin();

  db::Database& database_;
  int rowsPerBatch_;
  int millisecondsPerBatch_;
  int rows_ = 0;
  bool open_ = false;
  QElapsedTimer started_;
};

}  // namespace library

/*
 * Brings a library file up to a wanted version by comparing the number stored in it with that
 * version and running the steps between them in one write transaction. A library numbered above
 * the wanted version is refused by an error. The helpers raise when SQLite reports a failure, so
 * the upgrade's one catch block can undo the work and pass the error on.
 */
#include "platform/db/LibrarySchema.h"

#include "platform/base/VbError.h"
#include "platform/db/Connection.h"
#include "platform/db/JetError.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

namespace db {

namespace {

int storedVersion(sqlite3* handle) {
  // A file that never set the number still answers with one row holding 0, so no row means a real
  // failure.
  detail::Statement st(handle, QStringLiteral("PRAGMA user_version"), QString());
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) raiseSqlite(handle, rc);
  return sqlite3_column_int(st.get(), 0);
}

void exec(sqlite3* handle, const QByteArray& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &error);
  // Freed before the raise, which would skip it; sqlite3_free accepts the null left by a
  // successful run.
  sqlite3_free(error);
  if (rc != SQLITE_OK) raiseSqlite(handle, rc, QString::fromUtf8(sql));
}

[[noreturn]] void refuseNewer(sqlite3* handle, int stored, int version) {
  const QString path = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
  vb::raise(ErrNewerLibrary, QStringLiteral("The library %1 is version %2, written by a newer version of the program; "
                                            "this version reads libraries up to version %3. Nothing was changed: open "
                                            "it with the newer version, or use another library.")
                                 .arg(path)
                                 .arg(stored)
                                 .arg(version));
}

}  // namespace

void upgradeLibrary(sqlite3* handle, std::span<const SchemaStep> steps, int version) {
  // Looked at before any write, so that a newer library is left exactly as it was.
  int stored = storedVersion(handle);
  if (stored > version) refuseNewer(handle, stored, version);
  if (stored == version) return;
  // IMMEDIATE takes the write lock now, so the version read next cannot change before the commit.
  exec(handle, "BEGIN IMMEDIATE");
  try {
    // Another program may have brought it up while this one waited for the lock.
    stored = storedVersion(handle);
    if (stored > version) refuseNewer(handle, stored, version);
    // A stored 0 counts as 1, so the first step run is version 2.
    const int from = std::max(stored, kLibraryBaseVersion);
    for (const SchemaStep& step : steps)
      if (step.version > from && step.version <= version) exec(handle, step.sql);
    // The number is part of the transaction, so it and the tables change together.
    exec(handle, "PRAGMA user_version = " + QByteArray::number(version));
    exec(handle, "COMMIT");
  } catch (...) {
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace db

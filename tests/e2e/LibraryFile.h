#pragma once
// Reading a library file and a text file from outside the program, for the tests that start
// the built vexo2 as its own process.

#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace testing_support {

// The first column of the first row of sql on the library file, read-only; -1 when it cannot be
// read.
inline int libraryCount(const QString& file, const char* sql = "select count(*) from mytable") {
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

inline QString fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace testing_support

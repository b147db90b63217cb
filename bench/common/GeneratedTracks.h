#pragma once
// The libraries the benchmarks run on, made from the template and filled straight through SQLite,
// and the stand-in files their rows name.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>

namespace bench {

// A writable copy of the library template at path; false (with a message) when it is missing.
inline bool copyTemplate(const QString& path) {
  if (!QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), path)) {
    std::fprintf(stderr, "template missing: %s\n", VEXO_DB_TEMPLATE);
    return false;
  }
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
  return true;
}

// count stand-in files "<n> Some Title.mp3" in folder (which ends in '/'), n bytes over 4 KB
// each, so every file has its own size.
inline bool writeStandInFiles(const QString& folder, int count) {
  for (int f = 0; f < count; ++f) {
    QFile file(folder + QStringLiteral("%1 Some Title.mp3").arg(f));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QByteArray(4096 + f, 'x'));
  }
  return true;
}

// rows tracks of 997 artists and 4001 albums, inserted in one transaction; fileOf(i) names row
// i's file.
inline void insertTracks(sqlite3* h, int rows, const std::function<std::string(int)>& fileOf) {
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(h,
                     "insert into mytable (File, Artist, Track, Album, Year, Genre, AddedDate, TrackNumber) "
                     "values (?1, ?2, ?3, ?4, ?5, 'Rock', '2007-03-05', ?6)",
                     -1, &ins, nullptr);
  for (int i = 0; i < rows; ++i) {
    const std::string file = fileOf(i);
    const std::string artist = "Artist " + std::to_string(i % 997);
    const std::string track = "Some Title " + std::to_string(i);
    const std::string album = "Album " + std::to_string(i % 4001);
    sqlite3_bind_text(ins, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, artist.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, track.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 4, album.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 5, 1960 + i % 60);
    sqlite3_bind_int(ins, 6, i % 20);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace bench

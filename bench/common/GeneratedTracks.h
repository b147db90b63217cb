#pragma once
// Library rows for the benchmarks: rows tracks of 997 artists and 4001 albums, inserted in one
// transaction straight through SQLite. fileOf(i) names row i's file.

#include <sqlite3.h>

#include <functional>
#include <string>

namespace bench {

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

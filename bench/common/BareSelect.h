#pragma once
// The baseline of every query benchmark: what a caller would write against SQLite itself to fill
// the same track records as the common query. The columns are found by name once, the arrays are
// reserved for the rows expected, and each row is read straight from the statement.

#include "library/modDB.h"

#include <QString>
#include <QVector>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace bench {

// Runs sql on h into records and files (slot 0 left empty, as the common query does); returns the
// number of rows read, or -1 when the statement does not prepare.
inline int bareSelect(sqlite3* h, const char* sql, QVector<RecordInfo>& records, QVector<QString>& files,
                      int expectedRows) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
  auto column = [st](const char* wanted) {
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      if (sqlite3_stricmp(sqlite3_column_name(st, c), wanted) == 0) return c;
    return -1;
  };
  const int cFile = column("file"), cArtist = column("artist"), cTrack = column("track"), cAlbum = column("album"),
            cGenre = column("genre"), cComment = column("comment"), cAdded = column("addeddate"),
            cCrc = column("crc"), cLastplay = column("lastplay"), cYear = column("year"), cMood = column("mood"),
            cTrackNumber = column("tracknumber"), cPlaycount = column("playcount"), cRating = column("rating"),
            cFav = column("fav");
  auto text = [st](int c) {
    if (c < 0) return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
  };
  auto number = [st](int c, int& into) {
    if (c >= 0 && sqlite3_column_type(st, c) != SQLITE_NULL) into = sqlite3_column_int(st, c);
  };

  records.clear();
  files.clear();
  records.reserve(expectedRows + 1);
  files.reserve(expectedRows + 1);
  records.resize(1);
  files.resize(1);
  while (sqlite3_step(st) == SQLITE_ROW) {
    RecordInfo& r = records.emplace_back();
    r.id = sqlite3_column_int(st, 0);
    files.append(text(cFile));
    r.file = files.last().trimmed();
    r.artist = text(cArtist).trimmed();
    r.track = text(cTrack).trimmed();
    r.album = text(cAlbum).trimmed();
    r.genre = text(cGenre).trimmed();
    r.comment = text(cComment).trimmed();
    r.addeddate = text(cAdded).trimmed();
    r.crc = text(cCrc);
    r.lastplay = text(cLastplay);
    number(cYear, r.year);
    number(cMood, r.mood);
    number(cTrackNumber, r.TrackNumber);
    number(cPlaycount, r.playcount);
    number(cRating, r.rating);
    number(cFav, r.fav);
  }
  sqlite3_finalize(st);
  return int(records.size()) - 1;
}

// The benchmark loop of the baseline: sql read into fresh arrays, expecting rows rows.
inline void timeBareSelect(benchmark::State& state, sqlite3* h, const char* sql, int rows) {
  QVector<RecordInfo> records;
  QVector<QString> files;
  int n = 0;
  for (auto _ : state) {
    n = bareSelect(h, sql, records, files, rows);
    benchmark::DoNotOptimize(records.data());
  }
  if (n != rows) state.SkipWithError("wrong row count");
  state.counters["rows"] = n;
}

}  // namespace bench

// The common query over the join view of a 100,000-track library, beside the same statement
// read through the bare SQLite API into the same records (columns found once, arrays reserved),
// the two interleaved over several repetitions. Closes with the ratio of their medians (goal: at
// most 1.2).

#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "bench/common/BareSelect.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Fills a library with synthetic tracks and times one join query read by two routes:
// Get_SQLResults, which leaves its rows in modDB::ResultRecords, and a bare SQLite loop on the
// same connection. makeLibrary must finish before either runs, since both need the open database.
// main then passes the two medians to the goal line.
constexpr int kRows = 100000;
// An inner join returns just the tracks that have a row in bench_StatsTable, so the row count
// reaches kRows only when no track lacks one.
const char* const kView =
    "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ";

QTemporaryDir* workDir = nullptr;

bool makeLibrary() {
  workDir = new QTemporaryDir;
  const QString path = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(path)) return false;
  modDB::Create_Relationship(app::UserName);

  sqlite3* h = modDB::MusicDB.handle();
  // One transaction around the inserts; otherwise SQLite would commit each of the 100,000 rows
  // separately.
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(h,
                     "insert into mytable (File, Artist, Track, Album, Year, Genre, Comment, AddedDate, ModifiedDate, "
                     "TrackNumber, mood, crc) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, '2007-03-05', '2007-03-05', ?8, ?9, ?10)",
                     -1, &ins, nullptr);
  for (int i = 0; i < kRows; ++i) {
    // For i = 1234 the row gets Artist 237, Album 1234, year 1994, track number 14 and mood 2; the
    // index in the file name keeps the paths distinct.
    const std::string file = "/music/Artist " + std::to_string(i % 997) + "/Album " + std::to_string(i % 4001) +
                             "/" + std::to_string(i) + " Some Title.mp3";
    const std::string artist = "Artist " + std::to_string(i % 997);
    const std::string track = "Some Title " + std::to_string(i);
    const std::string album = "Album " + std::to_string(i % 4001);
    // SQLITE_TRANSIENT makes SQLite copy the text, as these strings end with the loop pass; the
    // literals below live on and can be bound as static.
    sqlite3_bind_text(ins, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, artist.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, track.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 4, album.c_str(), -1, SQLITE_TRANSIENT);
    // Each tenth year is NULL, so the query also meets empty columns; the others run from 1961 to
    // 2019.
    if (i % 10 == 0) sqlite3_bind_null(ins, 5); else sqlite3_bind_int(ins, 5, 1960 + i % 60);
    sqlite3_bind_text(ins, 6, "Rock", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 7, "a comment", -1, SQLITE_STATIC);
    sqlite3_bind_int(ins, 8, i % 20);
    if (i % 3 == 0) sqlite3_bind_null(ins, 9); else sqlite3_bind_int(ins, 9, i % 7);
    sqlite3_bind_text(ins, 10, "1A2B3C4D", -1, SQLITE_STATIC);
    sqlite3_step(ins);
    // A stepped statement must be reset before it can take new bindings.
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  return modDB::Init_UserTable();
}

void BM_GetSQLResults(benchmark::State& state) {
  const QString sql = QString::fromLatin1(kView);
  int n = 0;
  for (auto _ : state) {
    n = modDB::Get_SQLResults(sql);
    benchmark::DoNotOptimize(modDB::ResultRecords.data());
  }
  // Checks the last iteration's count; a short result would make the time meaningless.
  if (n != kRows) state.SkipWithError("wrong row count");
}

// The same records filled through the bare SQLite API.
void BM_BareSQLite(benchmark::State& state) { bench::timeBareSelect(state, modDB::MusicDB.handle(), kView, kRows); }

BENCHMARK(BM_GetSQLResults)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_BareSQLite)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  bench_common::InterleavedArgs args(argc, argv, 9);
  benchmark::Initialize(&args.argc, args.argv);
  if (!makeLibrary()) return 1;
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Closed before the folder with its file is deleted; the medians are already in the reporter.
  modDB::Close_Database();
  bench_common::printGoal("Get_SQLResults over a bare SQLite loop", reporter.median("BM_GetSQLResults"),
                          reporter.median("BM_BareSQLite"), 1.2);
  delete workDir;
  return 0;
}

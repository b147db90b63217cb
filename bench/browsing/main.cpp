// The browsing tools on a 100,000-track library, each beside its baseline in one run:
// - the filter ("Rating " ">=" on the all-tracks view, up to the list fill) against the same SQL
//   stepped by bare SQLite (goal: at most 1.5x); the click with the list fill is printed too;
// - the shuffle's reordering against the view's common query (goal: below 0.2x).
// Create PlayLists is measured in bench/playlists.
// Each pair runs interleaved over several repetitions; the program closes with one line per goal,
// the ratio of the two medians.

#include "bench/common/BareSelect.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/WidgetBench.h"
#include "platform/ui/ReportListView.h"
#include "browser/Shuffle.h"
#include "browser/ViewFilter.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Builds one library in a temporary folder and times queries, the list fill and the shuffle on it.
// The benchmarks share the open database, modDB::ResultRecords and the list registered with
// modListview, and they run interleaved, so each one loads the results it needs and puts back what
// it changes. main() makes the library and the list before the run, takes both down after it, and
// prints the goals last from the medians the reporter still holds.
constexpr int kRows = 100000;
// Created by makeLibrary(); main() deletes it after closing the database, whose file lies inside.
QTemporaryDir* workDir = nullptr;

// The inner join drops a track that has no row in the user's statistics table, so the expected
// counts hold only while every track has one.
QString allTracks() {
  return QStringLiteral("select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ");
}

// The condition repeats the one in BM_Filter; change both together, or the pair no longer compares
// the same SQL.
QString filtered() {
  return viewfilter::filteredSql(allTracks(), {viewfilter::Rating, QStringLiteral(">="), QStringLiteral("Good"), 3},
                                 app::UserName)
      .sql;
}

// Writes one value per line in UTF-8. A file that does not open is skipped silently, so the dat
// folder has to exist before the first call.
void writeCache(const QString& name, const QStringList& values) {
  QFile f(app::RootFolder + QStringLiteral("dat/") + name);
  if (!f.open(QIODevice::WriteOnly)) return;
  for (const QString& v : values) f.write((v + QStringLiteral("\r\n")).toUtf8());
}

bool makeLibrary() {
  workDir = new QTemporaryDir;
  app::RootFolder = workDir->path() + u'/';
  app::UserName = QStringLiteral("bench");
  app::UserPlaylistFolder = app::RootFolder + QStringLiteral("playlists/bench/");
  const QString path = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(path)) return false;
  // The folder repeats the artist that insertTracks() stores for the row: i = 1000 gives
  // /music/Artist 3/1000 Some Title.mp3.
  bench::insertTracks(modDB::MusicDB.handle(), kRows, [](int i) {
    return "/music/Artist " + std::to_string(i % 997) + "/" + std::to_string(i) + " Some Title.mp3";
  });
  // Stands after the track inserts and before the update, which can only rate statistics rows that
  // already exist.
  if (!modDB::Init_UserTable()) return false;
  // Spreads the ratings 0 to 6 evenly by id, so id 10 gets 3. expectedFiltered() relies on this
  // same formula.
  sqlite3_exec(modDB::MusicDB.handle(), "update bench_statstable set rating = id % 7", nullptr, nullptr, nullptr);
  QDir().mkpath(app::RootFolder + QStringLiteral("dat"));
  // The same value sets that insertTracks() cycles through: 997 artists, 4001 albums and the years
  // 1960 to 2019.
  QStringList artists, albums, years;
  for (int i = 0; i < 997; ++i) artists << QStringLiteral("Artist %1").arg(i);
  for (int i = 0; i < 4001; ++i) albums << QStringLiteral("Album %1").arg(i);
  for (int y = 1960; y < 2020; ++y) years << QString::number(y);
  writeCache(QStringLiteral("artist.dat"), artists);
  writeCache(QStringLiteral("album.dat"), albums);
  writeCache(QStringLiteral("year.dat"), years);
  writeCache(QStringLiteral("genre.dat"), {QStringLiteral("Rock")});
  return true;
}

// Counts the ids from 1 to kRows whose rating is 4, 5 or 6. The 14,285 full cycles of seven give
// three each, and the last five ids add two more: 42,857.
int expectedFiltered() {
  int n = 0;
  for (int i = 1; i <= kRows; ++i) n += (i % 7) >= 4;
  return n;
}

// Building the filtered SQL is inside the timing, as is reading the rows into ResultRecords. The
// row count is checked once, after the loop, for the last iteration.
void BM_Filter(benchmark::State& state) {
  const QString view = allTracks();
  int n = 0;
  for (auto _ : state) {
    const auto result = viewfilter::filteredSql(view, {viewfilter::Rating, QStringLiteral(">="), QStringLiteral("Good"), 3},
                                                app::UserName);
    n = modDB::Get_SQLResults(result.sql);
    benchmark::DoNotOptimize(modDB::ResultRecords.data());
  }
  if (n != expectedFiltered()) state.SkipWithError("wrong row count");
}

// The SQL is built before the loop, so the baseline times only preparing, stepping and reading.
void BM_FilterBareSQLite(benchmark::State& state) {
  const QByteArray sql = filtered().toUtf8();
  bench::timeBareSelect(state, modDB::MusicDB.handle(), sql.constData(), expectedFiltered());
}

void BM_FilterClickWithFill(benchmark::State& state) {
  for (auto _ : state) {
    modDB::Get_SQLResults(filtered());
    modListview::Display_SQLResults();
  }
}

void BM_ShuffleReorder(benchmark::State& state) {
  // Loads the full view untimed, because an interleaved benchmark may have left the filtered rows
  // in ResultRecords.
  modDB::Get_SQLResults(allTracks());
  browser::ReportListView* list = modListview::listView();
  modListview::setListView(nullptr);  // the reordering alone; the fill is measured above
  for (auto _ : state) modGeneral::Shuffle_Results(modDB::ResultRecords);
  // Without this the list fill benchmark, which may run later in the random order, would find no
  // list.
  modListview::setListView(list);
}

void BM_ViewQuery(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(modDB::Get_SQLResults(allTracks()));
}

// With a minimum time the library chooses the iteration count itself, which suits both the short
// shuffle and the longer queries.
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_FilterBareSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_FilterClickWithFill)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ShuffleReorder)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ViewQuery)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
  bench::WidgetBench widgets(argc, argv, 5);
  if (!makeLibrary()) return 1;
  auto* list = new browser::ReportListView;
  modListview::setListView(list);
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto m = [&](const char* name) { return reporter.median(name); };
  std::printf("Filter click with the list fill: %.1f ms\n", m("BM_FilterClickWithFill"));
  // Unregistered before the delete, so modListview is not left pointing at a destroyed list.
  modListview::setListView(nullptr);
  delete list;
  // Closed before the folder that holds the database file is removed.
  modDB::Close_Database();
  delete workDir;
  bench_common::printGoal("filter over bare SQLite", m("BM_Filter"), m("BM_FilterBareSQLite"), 1.5);
  // The shuffle may take at most a fifth of the query's time: beside a 100 ms query, up to 20 ms.
  // If either benchmark did not run, the ratio is 0 and the goal counts as missed.
  bench_common::printGoal("shuffle reordering over the view's query", m("BM_ShuffleReorder"), m("BM_ViewQuery"), 0.2);
  return 0;
}

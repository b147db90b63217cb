// The result list filled with a 100,000-track library: from a result already in memory and
// from the common query, each beside the same rows read through the bare SQLite API in the same
// run, interleaved over several repetitions, and scrolling through the filled list page by page.
// Closes with the ratio of the medians of the query with its fill and the bare read (goal: at
// most 1.5).

#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "library/modDB.h"
#include "bench/common/BareSelect.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/ShownList.h"
#include "bench/common/WidgetBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kFiles = 1000;  // the rows share these files; their keys differ by id
const char* const kViewText = "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ";
const QString kView = QString::fromLatin1(kViewText);

QTemporaryDir* workDir = nullptr;
browser::ReportListView* list = nullptr;

bool makeLibrary() {
  workDir = new QTemporaryDir;
  const QString music = workDir->filePath(QStringLiteral("music/"));
  QDir().mkpath(music);
  if (!bench::writeStandInFiles(music, kFiles)) return false;
  const QString path = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(path)) return false;

  sqlite3* h = modDB::MusicDB.handle();
  const std::string folder = music.toStdString();
  bench::insertTracks(h, kRows, [&](int i) { return folder + std::to_string(i % kFiles) + " Some Title.mp3"; });
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_exec(h, "insert into bench_statstable (id, playcount, rating, fav) select ID, ID % 30, ID % 7, 0 from mytable",
               nullptr, nullptr, nullptr);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  return modDB::Get_RecordCount() == kRows;
}

// The baseline: the same rows read into the same records through the bare SQLite API.
void BM_BareSQLite(benchmark::State& state) { bench::timeBareSelect(state, modDB::MusicDB.handle(), kViewText, kRows); }

void BM_FillFromResultRecords(benchmark::State& state) {
  modDB::Get_SQLResults(kView);
  for (auto _ : state) modListview::Display_SQLResults();
  state.counters["items"] = list->itemCount();
}

void BM_FillFromQuery(benchmark::State& state) {
  for (auto _ : state) {
    modDB::Get_SQLResults(kView);
    modListview::Display_SQLResults();
  }
  state.counters["items"] = list->itemCount();
}

// One page down and its repaint, over the whole filled list.
void BM_ScrollOnePage(benchmark::State& state) {
  modDB::Get_SQLResults(kView);
  modListview::Display_SQLResults();
  QScrollBar* bar = list->verticalScrollBar();
  for (auto _ : state) {
    int next = bar->value() + bar->pageStep();
    if (next > bar->maximum()) next = 0;
    bar->setValue(next);
    list->viewport()->repaint();
  }
}

BENCHMARK(BM_BareSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillFromResultRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillFromQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  bench::WidgetBench widgets(argc, argv, 7);
  if (!makeLibrary()) return 1;
  app::MainWindowLoaded = true;
  list = bench::showResultList();

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double query = reporter.median("BM_BareSQLite");
  if (query > 0) {
    for (const char* name : {"BM_FillFromResultRecords", "BM_FillFromQuery"})
      std::printf("%-26s %8.1f ms = %.2f x bare SQLite reading the same rows (%.1f ms)\n", name, reporter.median(name),
                  reporter.median(name) / query, query);
  }
  modListview::setListView(nullptr);
  delete list;
  app::setHooks(nullptr);
  modDB::Close_Database();
  delete workDir;
  bench_common::printGoal("the common query with its list fill over bare SQLite", reporter.median("BM_FillFromQuery"),
                          query, 1.5);
  return 0;
}

// The search window's three-condition search (Artist contains "Artist 1" And Year >= 1990 And
// Genre "Rock") on a 100,000-track library with the user's statistics rows: from the rows'
// fields and values (statement built, translated, run) to the result records and the filled
// list, beside the same statement after translation prepared and stepped through the bare
// SQLite API into memory. Prints both and the ratio (goal: at most 1.5x).

#include "bench/common/BareSelect.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/ShownList.h"
#include "bench/common/WidgetBench.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "dialogs/frmFind.h"
#include "library/modDB.h"
#include "platform/db/JetSql.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kFiles = 1000;  // the rows share these files, so the list shows every row

QTemporaryDir* workDir = nullptr;
browser::ReportListView* list = nullptr;
int expectedRows = 0;
std::string translated;

bool makeLibrary() {
  workDir = new QTemporaryDir;
  const QString music = workDir->filePath(QStringLiteral("music/"));
  QDir().mkpath(music);
  if (!bench::writeStandInFiles(music, kFiles)) return false;
  app::RootFolder = workDir->path() + QStringLiteral("/");
  const QString path = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(path)) return false;
  sqlite3* h = modDB::MusicDB.handle();
  const std::string folder = music.toStdString();
  bench::insertTracks(h, kRows, [&](int i) { return folder + std::to_string(i % kFiles) + " Some Title.mp3"; });
  sqlite3_exec(h, "insert into bench_statstable (id, playcount, rating, fav) select ID, ID % 30, ID % 7, 0 from mytable",
               nullptr, nullptr, nullptr);
  return modDB::Get_RecordCount() == kRows;
}

void setRows(frmFind& w) {
  w.cboField[0]->setCurrentText(QStringLiteral("Artist"));
  w.cboSearch[0]->setEditText(QStringLiteral("Artist 1"));
  if (!w.AndCondition) w.cmdAndCondition_Click(0);
  w.cboField[1]->setCurrentText(QStringLiteral("Year"));
  w.cboOp[1]->setCurrentText(QStringLiteral(">="));
  w.cboSearch[1]->setEditText(QStringLiteral("1990"));
  if (!w.AndCondition2) w.cmdAndCondition_Click(1);
  w.cboField[2]->setCurrentText(QStringLiteral("Genre"));
  w.cboSearch[2]->setEditText(QStringLiteral("Rock"));
}

void BM_Search(benchmark::State& state) {
  frmFind& w = frmFind::Get();
  setRows(w);
  for (auto _ : state) w.cmdFind_Click();
  if (list->itemCount() != expectedRows) state.SkipWithError("wrong row count");
  state.counters["rows"] = list->itemCount();
}

// The part before the list: statement built, translated and run into the result records.
void BM_SearchQueryOnly(benchmark::State& state) {
  frmFind& w = frmFind::Get();
  setRows(w);
  int n = 0;
  for (auto _ : state) n = modDB::Get_SQLResults(w.SearchStatement());
  if (n != expectedRows) state.SkipWithError("wrong row count");
}

void BM_BareSQLite(benchmark::State& state) {
  bench::timeBareSelect(state, modDB::MusicDB.handle(), translated.c_str(), expectedRows);
}

BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_SearchQueryOnly)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_BareSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
  bench::WidgetBench widgets(argc, argv, 7);
  if (!makeLibrary()) return 1;
  app::settings.AutoSavePlaylistsEnabled = false;  // no playlist: no preset is listed either
  list = bench::showResultList();

  frmFind& w = frmFind::Get();
  setRows(w);
  translated = db::translateJetSql(w.SearchStatement()).toStdString();
  expectedRows = modDB::Get_SQLResults(w.SearchStatement());
  std::printf("%d matching rows\n", expectedRows);

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double search = reporter.median("BM_Search");
  const double bare = reporter.median("BM_BareSQLite");
  const double query = reporter.median("BM_SearchQueryOnly");
  if (query > 0 && bare > 0)
    std::printf("search %.2f ms, of which the query into the result records %.2f ms (%.2fx); bare SQLite %.2f ms\n",
                search, query, query / bare, bare);
  frmFind::Unload();
  modDB::Close_Database();
  delete workDir;
  bench_common::printGoal("library search with its list fill over bare SQLite", search, bare, 1.5);
  return 0;
}

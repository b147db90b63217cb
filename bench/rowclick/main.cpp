// One row click in the main window over a 100,000-track library, up to the filled tag and
// detail panel, beside its baseline in the same run: one tag read of the clicked file plus one
// bare-SQLite query of its statistics row, the two interleaved over several repetitions. Closes
// with the ratio of their medians (goal: at most 2).

#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/WidgetBench.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "tags/modID3v2Tags.h"
#include "tests/library/GeneratedMp3.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Rows the library table is filled with; main stops unless the list view shows exactly this many,
// so the click is timed against the full list.
constexpr int kRows = 100000;
// Serves both as track id and as list row, 50,000. The two agree because main lists the tracks in
// id order.
constexpr int kClicked = kRows / 2;  // the row whose file is a generated MP3
constexpr int kFiles = 1000;         // the other rows share these files; their keys differ by id
QTemporaryDir* workDir = nullptr;
frmMain* window = nullptr;
QString clickedFile;

// Builds the whole fixture under one temporary folder. The first checked step that fails returns
// false, and main then exits with 1 before any window exists.
bool makeLibrary() {
  workDir = new QTemporaryDir;
  // The closing slash matters: later paths are made by appending straight to this string.
  app::RootFolder = workDir->path() + u'/';
  app::UserName = QStringLiteral("bench");
  QDir().mkpath(app::RootFolder + QStringLiteral("skins"));
  for (const char* name : {"ratingicon1.gif", "ratingicon2.gif", "mood1.gif", "mood2.gif"})
    QFile::copy(QStringLiteral(VEXO_SKINS_DIR "/") + QLatin1String(name),
                app::RootFolder + QStringLiteral("skins/") + QLatin1String(name));
  testing_support::Mp3Tags t;
  t.title = QStringLiteral("Clicked Title");
  t.artist = QStringLiteral("Clicked Artist");
  t.album = QStringLiteral("Clicked Album");
  t.year = QStringLiteral("1999");
  t.genre = QStringLiteral("(17)");
  t.track = QStringLiteral("4/12");
  t.comment = QStringLiteral("generated");
  t.withV1 = true;
  t.frames = 40;
  clickedFile = app::RootFolder + QStringLiteral("music/Clicked Artist/clicked.mp3");
  if (!testing_support::writeMp3(clickedFile, t)) return false;

  const QString music = app::RootFolder + QStringLiteral("music/");
  if (!bench::writeStandInFiles(music, kFiles)) return false;
  const QString path = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(path)) return false;
  const std::string clicked = clickedFile.toStdString();
  const std::string folder = music.toStdString();
  // The callback counts from 0 while ids count from 1, so i = 49,999 gets the generated MP3. Other
  // rows wrap round the shared files: i = 1,234 gives "234 Some Title.mp3".
  bench::insertTracks(modDB::MusicDB.handle(), kRows, [&](int i) {
    return i + 1 == kClicked ? clicked : folder + std::to_string(i % kFiles) + " Some Title.mp3";
  });
  if (!modDB::Init_UserTable()) return false;
  // For the clicked id 50,000 this works out as rating 6 (50,000 % 7) and playcount 2 (50,000 %
  // 13).
  sqlite3_exec(modDB::MusicDB.handle(), "update bench_statstable set rating = id % 7, playcount = id % 13", nullptr,
               nullptr, nullptr);
  return true;
}

// Calls the click handler directly on the row main selected beforehand, so each pass handles the
// same row.
void BM_RowClick(benchmark::State& state) {
  for (auto _ : state) {
    window->ListView1_ItemClick();
    benchmark::DoNotOptimize(window->txtTitle->text().data());
  }
  // Checked once after the timed loop: the panel must name the clicked file and show the title
  // written into its tag, or the timing would count for a click that filled nothing.
  if (window->TagPanelFile() != clickedFile || window->txtTitle->text() != QStringLiteral("Clicked Title"))
    state.SkipWithError("the panel was not filled");
}

// The bare baseline: the file's tag read once and its statistics row read by plain SQLite.
void BM_TagReadAndStatsQuery(benchmark::State& state) {
  sqlite3* h = modDB::MusicDB.handle();
  for (auto _ : state) {
    modID3v2Tags::Read_ID3TagInfo(clickedFile);
    sqlite3_stmt* st = nullptr;
    // Prepared afresh in each pass, so the baseline includes SQLite's parsing and planning as well
    // as the look-up.
    sqlite3_prepare_v2(h, "select playcount, rating, fav from bench_statstable where id = ?1", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, kClicked);
    int sum = 0;
    // Without a matching row the sum stays 0; a NULL column also reads as 0.
    if (sqlite3_step(st) == SQLITE_ROW)
      sum = sqlite3_column_int(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_int(st, 2);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_RowClick)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_TagReadAndStatsQuery)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
  bench::WidgetBench widgets(argc, argv, 9);
  if (!makeLibrary()) return 1;
  window = new frmMain;
  MainWindowShell shell(window);
  app::setHooks(&shell);
  app::MainWindowLoaded = true;
  window->Setup_Ratings();
  window->Setup_moods();
  window->Clear_Labels();
  window->show();
  // Ordering by id is what puts track 50,000 at the row selected below.
  modDB::Get_SQLResults(modDB::ViewHead() + QStringLiteral("order by mytable.id"));
  modListview::Display_SQLResults();
  window->ListView1->flush();
  if (window->ListView1->itemCount() != kRows) {
    std::fprintf(stderr, "listed %d rows, not %d\n", window->ListView1->itemCount(), kRows);
    return 1;
  }
  // The handler takes no row argument, so the selection has to stand before the benchmarks run.
  window->ListView1->setSelected(kClicked, true);

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double click = reporter.median("BM_RowClick"), bare = reporter.median("BM_TagReadAndStatsQuery");
  std::printf("Row click: %.1f us; tag read + statistics query: %.1f us\n", click, bare);
  // Unhooked before the window is deleted, because the shell was built on that window.
  app::setHooks(nullptr);
  delete window;
  modDB::Close_Database();
  // Comes after the database is closed, since deleting the QTemporaryDir removes the folder
  // holding the database file.
  delete workDir;
  // A click of 150 us over a baseline of 100 us would be a ratio of 1.5, within the goal.
  bench_common::printGoal("row click over a tag read and a statistics query", click, bare, 2.0);
  return 0;
}

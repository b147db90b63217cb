// vexo2's start-up, from creating the main window to its first paint, warm, each beside its
// baseline in the same run (interleaved over several repetitions):
// - on a library of 100,000 tracks (no music folders to walk: "checkfornewfiles" is 0) whose last
//   view is all tracks, so the start lists every row, beside the same rows read through the bare
//   SQLite API (goal: at most 1.5);
// - on an empty library, beside an empty Qt main window created and painted in the same process:
//   the start's fixed cost inside the program (printed; the whole process beside a plain Qt
//   program's is a goal of bench_endtoend).

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "mainwindow/frmMain.h"
#include "bench/common/BareSelect.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/WholeStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kFiles = 1000;
QTemporaryDir* fullRoot = nullptr;
QTemporaryDir* emptyRoot = nullptr;

QString makeRoot(QTemporaryDir*& root, int rows) { return bench::makeStartFolder(root, rows, kFiles); }

QString fullBase, emptyBase;

using bench::startOnce;

void BM_StartupToMainWindowLoaded(benchmark::State& state) {
  for (auto _ : state) startOnce(state, fullBase, kRows);
}
BENCHMARK(BM_StartupToMainWindowLoaded)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StartupEmptyLibrary(benchmark::State& state) {
  for (auto _ : state) startOnce(state, emptyBase, 0);
}
BENCHMARK(BM_StartupEmptyLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline of the empty start: a plain main window with a menu bar and a status bar, shown
// and painted.
void BM_EmptyQtWindow(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.statusBar()->showMessage(QStringLiteral("bench"));
    window.resize(1000, 780);
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_EmptyQtWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The all-tracks view's rows read through the bare SQLite API (the statistics table is the one
// the start-up above made).
void BM_AllTracksView(benchmark::State& state) {
  sqlite3* h = nullptr;
  sqlite3_open((fullBase + QStringLiteral("db/vexodb.mdb")).toUtf8().constData(), &h);
  bench::timeBareSelect(state, h, "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ",
                        kRows);
  sqlite3_close(h);
}
BENCHMARK(BM_AllTracksView)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  fullBase = makeRoot(fullRoot, kRows);
  emptyBase = makeRoot(emptyRoot, 0);
  if (fullBase.isEmpty() || emptyBase.isEmpty()) return 1;
  for (const QString& base : {fullBase, emptyBase}) bench::firstStart(base);
  bench_common::InterleavedArgs args(argc, argv, 5);
  benchmark::Initialize(&args.argc, args.argv);
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full = reporter.median("BM_StartupToMainWindowLoaded"), select = reporter.median("BM_AllTracksView");
  std::printf("start-up on an empty library %.1f ms, an empty Qt window %.1f ms (same process)\n",
              reporter.median("BM_StartupEmptyLibrary"), reporter.median("BM_EmptyQtWindow"));
  delete fullRoot;
  delete emptyRoot;
  bench_common::printGoal("start-up on 100,000 tracks over the bare all-tracks select", full, select, 1.5);
  return 0;
}

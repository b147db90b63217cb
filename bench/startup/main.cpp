// vexo2's start-up on a library of 100,000 tracks (no music folders to walk: "checkfornewfiles"
// is 0), from creating the main window to the end of its start-up, warm; beside it the rows of
// the whole library read through the bare SQLite API, the largest single piece of work a
// start-up may do. Prints both and their ratio.

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "mainwindow/frmMain.h"
#include "bench/common/BareSelect.h"
#include "bench/common/GeneratedTracks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 100000;
QTemporaryDir* root = nullptr;

bool makeRoot() {
  root = new QTemporaryDir;
  const QString base = root->path() + u'/';
  QDir().mkpath(base + QStringLiteral("db/backup"));
  const QString db = base + QStringLiteral("db/vexodb.mdb");
  if (!bench::copyTemplate(base + QStringLiteral("db/backup/vexonewdb.mdb")) || !bench::copyTemplate(db)) return false;
  sqlite3* h = nullptr;
  if (sqlite3_open(db.toUtf8().constData(), &h) != SQLITE_OK) return false;
  bench::insertTracks(h, kRows, [](int i) { return "/music/Artist " + std::to_string(i % 997) + "/" + std::to_string(i) + ".mp3"; });
  sqlite3_close(h);

  QFile ini(base + QStringLiteral("vexo.ini"));
  if (!ini.open(QIODevice::WriteOnly)) return false;
  ini.write(("[options]\r\ncheckfornewfiles=0\r\ndatabase=" + db + "\r\n").toUtf8());
  ini.close();
  qputenv("VEXO_ROOT", base.toUtf8());
  return true;
}

double startupMs = 0, queryMs = 0;

void BM_StartupToMainWindowLoaded(benchmark::State& state) {
  for (auto _ : state) {
    app::MainWindowLoaded = false;
    frmMain window;
    window.CommandLineArguments = {QStringLiteral("bench")};
    window.Form_Load();
    if (!app::MainWindowLoaded) state.SkipWithError("start-up did not finish");
    window.Form_Unload();
  }
}
BENCHMARK(BM_StartupToMainWindowLoaded)->Unit(benchmark::kMillisecond)->Iterations(5);

// The all-tracks view's rows read through the bare SQLite API (the statistics table is the one
// the start-up above made).
void BM_AllTracksView(benchmark::State& state) {
  sqlite3* h = nullptr;
  sqlite3_open((app::RootFolder + QStringLiteral("db/vexodb.mdb")).toUtf8().constData(), &h);
  bench::timeBareSelect(state, h, "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ",
                        kRows);
  sqlite3_close(h);
}
BENCHMARK(BM_AllTracksView)->Unit(benchmark::kMillisecond)->Iterations(5);

// Collects the two means and prints their ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const double ms = r.GetAdjustedRealTime();
      if (r.benchmark_name().find("Startup") != std::string::npos) startupMs = ms;
      if (r.benchmark_name().find("AllTracks") != std::string::npos) queryMs = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!makeRoot()) return 1;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (queryMs > 0)
    std::printf("start-up %.1f ms, bare all-tracks select %.1f ms, ratio %.2f\n", startupMs, queryMs, startupMs / queryMs);
  return 0;
}

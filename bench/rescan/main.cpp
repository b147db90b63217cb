// The start-up scan on a second start with nothing changed: 20,000 generated MP3 files in nested
// folders, already in the library with their value-list caches. Beside it, in the same run, the
// two things such a start cannot do without: a bare walk of the music folder and a bare select
// of every track with its statistics, the three interleaved over several repetitions. Closes with
// the ratio of the scan's median to the two medians together (goal: at most 2).

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modFileSearch.h"
#include "bench/common/GeneratedMusic.h"
#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 20000;

struct Setup {
  QTemporaryDir dir;
  QString music;
  QString database;
  bool ready = false;

  Setup() {
    music = dir.path() + QStringLiteral("/music/");
    if (bench::writeGeneratedMusic(music, kFiles).size() != kFiles) return;
    app::RootFolder = dir.path() + QStringLiteral("/root/");
    app::UserName = QStringLiteral("bench");
    app::settings.CheckForNewFilesEnabled = true;
    modIni::InitINI();
    modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), music);
    QDir().mkpath(app::RootFolder + QStringLiteral("db/backup"));
    QDir().mkpath(app::RootFolder + QStringLiteral("dat"));
    if (!QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), app::RootFolder + QStringLiteral("db/backup/vexonewdb.mdb"))) return;
    modDB::openLibraryAtStartup();
    database = app::RootFolder + QStringLiteral("db/vexodb.mdb");
    // The first start: every file added, the caches built.
    const auto first = scan();
    ready = first.added == kFiles && modDB::Get_RecordCount() == kFiles;
  }

  modFileSearch::StartupScanResult scan() const {
    return modFileSearch::Run_StartupScan({[this] { app::MusicFolders = {music}; }, {}});
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Every ".mp3" under the folder, depth first, as the file system's bytes.
void bareWalk(const std::string& folder, std::vector<std::string>& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::size_t n = std::strlen(e->d_name);
    if (e->d_name[0] == '.' && (n == 1 || (n == 2 && e->d_name[1] == '.'))) continue;
    std::string path = folder + '/' + e->d_name;
    if (e->d_type == DT_DIR) {
      bareWalk(path, found);
    } else if (n > 4 && strcasecmp(e->d_name + n - 4, ".mp3") == 0) {
      found.push_back(std::move(path));
    }
  }
  ::closedir(dir);
}

void BM_BareWalk(benchmark::State& state) {
  const std::string music = QFile::encodeName(setup().music).toStdString();
  for (auto _ : state) {
    std::vector<std::string> found;
    found.reserve(kFiles);
    bareWalk(music, found);
    if (found.size() != kFiles) state.SkipWithError("the walk missed files");
    benchmark::DoNotOptimize(found.data());
  }
}

void BM_BareSelectOfAllTracks(benchmark::State& state) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(setup().database.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select * from mytable inner join bench_statstable on mytable.id = bench_statstable.id", -1,
                       &st, nullptr);
    const int columns = sqlite3_column_count(st);
    std::size_t bytes = 0;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
      }
    }
    sqlite3_finalize(st);
    if (rows != kFiles) state.SkipWithError("the select missed rows");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_close(h);
}

void BM_SecondStartScanNothingChanged(benchmark::State& state) {
  for (auto _ : state) {
    const auto result = setup().scan();
    if (result.found != kFiles || result.added != 0 || result.cachesRebuilt) state.SkipWithError("the scan changed something");
  }
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSelectOfAllTracks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SecondStartScanNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench_common::InterleavedArgs args(argc, argv, 7);
  benchmark::Initialize(&args.argc, args.argv);
  if (!setup().ready) {
    std::fprintf(stderr, "could not build the library of %d files\n", kFiles);
    return 1;
  }
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double walk = reporter.median("BM_BareWalk"), select = reporter.median("BM_BareSelectOfAllTracks"),
               scan = reporter.median("BM_SecondStartScanNothingChanged");
  std::printf("\nbare walk: %.1f ms   bare select: %.1f ms   second-start scan: %.1f ms\n", walk, select, scan);
  modDB::Close_Database();
  benchmark::Shutdown();
  bench_common::printGoal("second-start scan over a bare walk and select", scan, walk > 0 && select > 0 ? walk + select : 0,
                          2.0);
  return 0;
}

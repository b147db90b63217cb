// First scan of 10,000 generated MP3 files (nested folders, warm cache) into an empty library:
// walk, tag read, inserts and statistics rows. Beside it, in the same run, a loop that only reads
// the same files' tags with TagLib, the two interleaved over several repetitions. Closes with the
// ratio of their medians (goal: at most 1.5).

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modFileSearch.h"
#include "bench/common/GeneratedMusic.h"
#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Both benchmarks run over one shared collection of files, built once and only read afterwards.
// The TagLib loop gives the baseline, while the scan starts each iteration with its own data
// folder and database. The count also serves as the scan's pass mark.
constexpr int kFiles = 10000;

struct Collection {
  QTemporaryDir dir;
  QString music;
  QStringList files;

  Collection() {
    music = dir.path() + QStringLiteral("/music/");
    files = bench::writeGeneratedMusic(music, kFiles);
    // Warm the cache: every file read once.
    for (const QString& f : files) {
      QFile file(f);
      if (file.open(QIODevice::ReadOnly)) benchmark::DoNotOptimize(file.readAll().size());
    }
  }
};

// Built on the first call and kept until the program exits, when the temporary folder is removed
// with its files.
Collection& collection() {
  static Collection c;
  return c;
}

void BM_TagLibReadOnly(benchmark::State& state) {
  const QStringList& files = collection().files;
  for (auto _ : state) {
    size_t total = 0;
    for (const QString& f : files) {
      TagLib::FileRef ref(QFile::encodeName(f).constData());
      if (!ref.isNull() && ref.tag()) {
        const TagLib::Tag* tag = ref.tag();
        // Summing the fields makes the loop fetch each of them, and handing the total to
        // DoNotOptimize keeps the compiler from dropping the reads.
        total += tag->title().size() + tag->artist().size() + tag->album().size() + tag->comment().size() +
                 tag->genre().size() + tag->year() + tag->track();
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["files"] = files.size();
}

void BM_FirstScanIntoEmptyLibrary(benchmark::State& state) {
  Collection& c = collection();
  for (auto _ : state) {
    state.PauseTiming();
    // A new folder for each iteration, so no tracks from an earlier repetition are already in the
    // library.
    QTemporaryDir root;
    app::RootFolder = root.path() + u'/';
    app::UserName = QStringLiteral("bench");
    modIni::InitINI();
    QDir().mkpath(app::RootFolder + QStringLiteral("db/backup"));
    // The template has to be in place before the library is opened below.
    QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), app::RootFolder + QStringLiteral("db/backup/vexonewdb.mdb"));
    modDB::openLibraryAtStartup();
    state.ResumeTiming();

    const int found = modFileSearch::Get_ExistingFiles({c.music});
    const int added = modFileSearch::Add_NewFiles(0);

    state.PauseTiming();
    // A scan that missed files would look fast, so all three counts must be 10,000; with 9,999
    // added the run is reported as an error.
    if (found != kFiles || added != kFiles || modDB::Get_RecordCount() != kFiles)
      state.SkipWithError("the scan did not add every file");
    // Close the database before root goes out of scope and deletes the folder holding it.
    modDB::Close_Database();
    state.ResumeTiming();
  }
}

// One iteration is a full pass over the files; the medians come from repetitions.
BENCHMARK(BM_TagLibReadOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstScanIntoEmptyLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench_common::InterleavedArgs args(argc, argv, 5);
  benchmark::Initialize(&args.argc, args.argv);
  collection();
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These names must match the registered functions.
  const double tagLib = reporter.median("BM_TagLibReadOnly"), scan = reporter.median("BM_FirstScanIntoEmptyLibrary");
  std::printf("\nTagLib read only: %.1f ms   whole scan: %.1f ms\n", tagLib, scan);
  benchmark::Shutdown();
  // A 300 ms scan over a 200 ms loop gives 1.5, just at the limit.
  bench_common::printGoal("first scan into an empty library over a TagLib loop", scan, tagLib, 1.5);
  return 0;
}

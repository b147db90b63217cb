// First scan of 10,000 generated MP3 files (nested folders, warm cache) into an empty library:
// walk, tag read, inserts and statistics rows. Beside it, in the same run, a loop that only reads
// the same files' tags with TagLib. Prints both times and their ratio (goal: at most 1.5).

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modFileSearch.h"
#include "bench/common/GeneratedMusic.h"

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
    QTemporaryDir root;
    app::RootFolder = root.path() + u'/';
    app::UserName = QStringLiteral("bench");
    modIni::InitINI();
    QDir().mkpath(app::RootFolder + QStringLiteral("db/backup"));
    QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), app::RootFolder + QStringLiteral("db/backup/vexonewdb.mdb"));
    modDB::openLibraryAtStartup();
    state.ResumeTiming();

    const int found = modFileSearch::Get_ExistingFiles({c.music});
    const int added = modFileSearch::Add_NewFiles(0);

    state.PauseTiming();
    if (found != kFiles || added != kFiles || modDB::Get_RecordCount() != kFiles)
      state.SkipWithError("the scan did not add every file");
    modDB::Close_Database();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_TagLibReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstScanIntoEmptyLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  collection();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double tagLib = 0, scan = 0;
  for (const auto& [name, time] : reporter.times) {
    if (name.find("BM_TagLibReadOnly") == 0) tagLib = time;
    if (name.find("BM_FirstScanIntoEmptyLibrary") == 0) scan = time;
  }
  if (tagLib > 0 && scan > 0) {
    std::printf("\nTagLib read only: %.1f ms   whole scan: %.1f ms   ratio: %.2f (goal: at most 1.50)\n", tagLib, scan,
                scan / tagLib);
  }
  benchmark::Shutdown();
  return 0;
}

// Restore User Settings over a statistics file of 1.5 million lines that match no track of a
// library of 5,000 (the music of another collection, since moved or deleted), beside plainly
// reading the same file and splitting it into lines (goal: at most 3x). A line that matches
// nothing is read, its six fields taken apart and its name and CRC looked up: a small constant
// over the read itself, with no call to the file system and nothing kept for it. The old
// restore spent some 50 times the read on such a file. The repetitions are interleaved; the
// medians count.

#include "bench/common/BenchLibrary.h"
#include "bench/common/BriefRun.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SilentDialogs.h"
#include "core/AppGlobals.h"
#include "exports/modExport.h"
#include "exports/modExportFavs.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kLines = bench_common::sized(1500000, 20000);
constexpr int kTracks = 5000;

QTemporaryDir* workDir = nullptr;

bool makeLibraryAndFile() {
  workDir = new QTemporaryDir;
  const QString root = workDir->path() + QLatin1Char('/');
  app::RootFolder = root;
  QDir().mkpath(root + QStringLiteral("db"));
  if (!bench::openBenchLibrary(root + QStringLiteral("db/vexodb.mdb"))) return false;
  sqlite3* h = modDB::MusicDB.handle();
  const std::string music = (root + QStringLiteral("music/")).toStdString();
  bench::insertTracks(h, kTracks, [&](int i) {
    return music + "Artist " + std::to_string(i % 97) + "/Album " + std::to_string(i % 401) + "/" +
           std::to_string(i % 20 + 1) + " Some Title " + std::to_string(i) + ".mp3";
  });
  sqlite3_exec(h,
               "begin; insert into bench_statstable (id, playcount, rating, fav) select id, 0, 0, 0 from mytable; "
               "update mytable set crc = printf('%08X', id * 2654435761 % 4294967296); commit;",
               nullptr, nullptr, nullptr);
  // Lines of another collection, as a backup writes them: other CRCs, in folders the library does
  // not have, every other line with the name of a track of the library (its name and folder are
  // then looked up).
  QFile stats(modExport::statsFilePath());
  if (!stats.open(QIODevice::WriteOnly)) return false;
  QByteArray block;
  char line[256];
  for (int i = 0; i < kLines; ++i) {
    const int track = i % kTracks;
    const int n =
        i % 2 ? std::snprintf(line, sizeof line,
                              "\"/media/u/OLD/Music/Artist %d/Album %d/%02d Other Title %d.mp3\",\"%08X\",1,2,5,9\r\n",
                              i % 997, i % 4001, i % 20 + 1, i, unsigned(i) * 40503u + 7u)
              : std::snprintf(line, sizeof line,
                              "\"/media/u/OLD/Music/Artist %d/Other Album %d/%d Some Title %d.mp3\",\"%08X\",1,2,5,9\r\n",
                              i % 997, i % 4001, track % 20 + 1, track, unsigned(i) * 40503u + 7u);
    block.append(line, n);
    if (block.size() > (1 << 20)) {
      stats.write(block);
      block.clear();
    }
  }
  stats.write(block);
  return stats.error() == QFileDevice::NoError;
}

void BM_RestoreUnmatched(benchmark::State& state) {
  int unmatched = 0;
  for (auto _ : state) {
    const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
    if (r.applied != 0 || r.unmatchedLines != kLines) state.SkipWithError("the restore matched a line");
    unmatched = r.unmatchedLines;
  }
  state.counters["lines"] = unmatched;
}

// The same file read whole and split into its lines, as a plain program reads a line file.
void BM_ReadAndSplit(benchmark::State& state) {
  const QString path = modExport::statsFilePath();
  size_t count = 0;
  for (auto _ : state) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("the file could not be read");
    const QByteArray bytes = f.readAll();
    std::vector<QByteArrayView> lines;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      const char* stop = lf ? lf : end;
      lines.emplace_back(p, (stop > p && stop[-1] == '\r' ? stop - 1 : stop) - p);
      p = lf ? lf + 1 : end;
    }
    benchmark::DoNotOptimize(lines.data());
    count = lines.size();
  }
  if (count != size_t(kLines)) state.SkipWithError("the file holds other lines");
}

}  // namespace

int main(int argc, char** argv) {
  bench_common::interleavedRepetitions(argc, argv, 7);
  QCoreApplication application(argc, argv);
  bench::SilentDialogs dialogs;
  ui::setDialogs(&dialogs);
  if (!makeLibraryAndFile()) return 1;
  app::MainWindowLoaded = true;
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_RestoreUnmatched", BM_RestoreUnmatched)->Unit(benchmark::kMillisecond)->MinTime(0.5);
  benchmark::RegisterBenchmark("BM_ReadAndSplit", BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench_common::printGoal(reporter, "restore of unmatched lines", "BM_RestoreUnmatched", "BM_ReadAndSplit", 4);
  modDB::Close_Database();
  ui::setDialogs(nullptr);
  delete workDir;
  return 0;
}

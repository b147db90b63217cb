// nookjuke's playlist discovery (the search of the playlist folder and the sort by file name) over
// a tree of 10,000 folders holding 2,000 ".m3u" files and 2,000 other files (a quarter of them
// ".M3U"), warm cache, next to a bare recursive walk of the same tree that keeps the names
// ending in ".m3u". Prints each time and the ratio nookjuke / bare (goal: at most 1.5).

#include "bench/common/BriefRun.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/WidgetBench.h"
#include "nookjuke/frmMain.h"
#include "nookjuke/modGeneral.h"
#include "nookjuke/modSort.h"
#include "platform/media/FakePlayer.h"
#include "platform/system/TrayIcon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// 100 + 100 * 99 = 10,000 folders below the root
const int kTop = bench_common::sized(100, 10), kSub = bench_common::sized(99, 9);
const int kPlaylists = bench_common::sized(2000, 200), kOthers = bench_common::sized(2000, 200);

struct Tree {
  QTemporaryDir dir;
  QString root;
  Tree() {
    root = dir.path() + u'/';
    std::vector<QString> leaves;
    for (int t = 0; t < kTop; ++t) {
      const QString top = root + QStringLiteral("top%1/").arg(t);
      for (int s = 0; s < kSub; ++s) leaves.push_back(top + QStringLiteral("sub%1/").arg(s));
    }
    for (const QString& leaf : leaves) QDir().mkpath(leaf);
    auto touch = [](const QString& path) {
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly)) std::abort();
      f.write("#EXTM3U# \r\n");
    };
    const size_t step = leaves.size() / kPlaylists;
    for (int i = 0; i < kPlaylists; ++i) touch(leaves[i * step] + QStringLiteral("list%1.m3u").arg(i));
    for (int i = 0; i < kOthers; ++i)
      touch(leaves[i * step + 1] + (i % 4 == 0 ? QStringLiteral("LOUD%1.M3U").arg(i) : QStringLiteral("notes%1.txt").arg(i)));
  }
};

Tree& tree() {
  static Tree t;
  return t;
}

struct Program {
  media::FakePlayer player;
  sys::FakeTrayIcon tray;
  nookjuke::frmMain window{&player, &tray};
};

Program& program() {
  static Program p;
  return p;
}

int discover() {
  nookjuke::frmMain& w = program().window;
  nookjuke::modGeneral::PlaylistFolder = tree().root;
  w.SearchForPlaylists();
  nookjuke::modSort::Sort_ByFileName(w.PlayLists);
  return w.PlayListCount;
}

int bareWalk() {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  const std::string suffix = ".m3u";
  for (fs::recursive_directory_iterator it(tree().root.toStdString(), fs::directory_options::skip_permission_denied), end;
       it != end; ++it) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(it->path().string());
  }
  return static_cast<int>(found.size());
}

void BM_Nookjuke_Discovery(benchmark::State& state) {
  for (auto _ : state)
    if (discover() != kPlaylists) state.SkipWithError("wrong count");
}

void BM_Bare_RecursiveWalk(benchmark::State& state) {
  for (auto _ : state)
    if (bareWalk() != kPlaylists) state.SkipWithError("wrong count");
}

BENCHMARK(BM_Nookjuke_Discovery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_RecursiveWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 7);
  bench::WidgetBench widgets(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Warm cache: one walk of each before timing.
  if (discover() != kPlaylists || bareWalk() != kPlaylists) {
    std::fprintf(stderr, "the tree does not hold %d playlists\n", kPlaylists);
    return 1;
  }
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.median("BM_Nookjuke_Discovery"), b = reporter.median("BM_Bare_RecursiveWalk");
  if (a > 0 && b > 0)
    std::printf("10,000 folders, 2,000 playlists: nookjuke search + sort %.3f ms   bare walk %.3f ms   ratio %.2f (medians)\n",
                a, b, a / b);
  bench_common::printGoal(reporter, "playlist discovery vs bare walk", "BM_Nookjuke_Discovery", "BM_Bare_RecursiveWalk", 1.5);
  benchmark::Shutdown();
  return 0;
}

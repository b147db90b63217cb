// What a damaged size in every frame costs a tag's read and its save: tags of 1,000 to 16,000
// frames (2.4, a title and comments) with the top bit set on a size byte of every frame, read and
// saved with a new title, beside the same tags whole, in memory. Each runs several times,
// interleaved; for each length the damaged tag's median over the whole tag's, and the goal takes
// the worst length. A damaged size weighed by walking the rest of the tag again would make the
// ratio grow with the length.

#include "TagFixtures.h"
#include "bench/common/BriefRun.h"
#include "bench/common/RatioReporter.h"
#include "tags/SafeRewrite.h"
#include "tags/clsID3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<int> kLengths = bench_common::briefRun() ? std::vector<int>{1000} : std::vector<int>{1000, 4000, 16000};
constexpr double kGoal = 3;

std::map<std::pair<int, bool>, QByteArray>& files() {
  static std::map<std::pair<int, bool>, QByteArray> made;
  return made;
}

const QByteArray& fileOf(int frames, bool damaged) {
  QByteArray& file = files()[{frames, damaged}];
  if (file.isEmpty()) file = fx::manyFrames(frames, {4, damaged ? fx::SizeDamage::TopBit : fx::SizeDamage::None, 0});
  return file;
}

// Reads the file, and with save, saves it with a new title (in memory).
void BM_ReadOrSave(benchmark::State& state, int frames, bool damaged, bool save) {
  const QByteArray& file = fileOf(frames, damaged);
  for (auto _ : state) {
    MemorySource source(file);
    clsID3 tag;
    tag.readFrom(source);
    benchmark::DoNotOptimize(tag.Title().size());
    if (!save) continue;
    tag.Title(QStringLiteral("A saved title"));
    benchmark::DoNotOptimize(tagfile::assemble(source, tag.UpdateLayout(source)).size());
  }
}

std::string nameOf(const char* what, int frames, bool damaged) {
  return std::string("BM_") + what + (damaged ? "Damaged" : "Whole") + "_" + std::to_string(frames);
}

}  // namespace

int main(int argc, char** argv) {
  bench_common::interleavedRepetitions(argc, argv, 5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const int frames : kLengths) {
    for (const bool damaged : {false, true}) {
      for (const bool save : {false, true})
        benchmark::RegisterBenchmark(nameOf(save ? "Save" : "Read", frames, damaged).c_str(), BM_ReadOrSave, frames,
                                     damaged, save)
            ->Unit(benchmark::kMillisecond);
    }
  }
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* what : {"Read", "Save"}) {
    double worst = 0;
    for (const int frames : kLengths) {
      const double whole = reporter.median(nameOf(what, frames, false));
      const double damaged = reporter.median(nameOf(what, frames, true));
      const double ratio = whole > 0 && damaged > 0 ? damaged / whole : 0;
      std::printf("%s, %d frames: whole %.2f ms, damaged %.2f ms, ratio %.2f\n", what, frames, whole, damaged, ratio);
      // A length a filter left out has no measure; one that ran without a partner misses.
      if (whole > 0 || damaged > 0) worst = ratio > 0 && worst >= 0 ? std::max(worst, ratio) : -1;
    }
    bench_common::printGoal(std::string("damaged-size tag ") + (what[0] == 'R' ? "read" : "save"), std::max(worst, 0.0),
                            kGoal);
  }
  return 0;
}

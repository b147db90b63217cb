// What damaged sizes cost a tag's read and its save: tags of 1,000 to 16,000 frames (2.4, a title
// and comments) with every frame's size stored otherwise than the standard has it, read and saved
// with a new title, beside the same tags whole, in memory. The shapes: the top bit set on the first
// size byte (every reader that clears it reads it right), on the last (the shape of a slow fuzz
// input: each size then reads three ways), on the third with a long run of digits or of closing
// brackets behind the frames where the other readings land (padding junk is made of such bytes),
// and sizes written as plain numbers. Each runs several times, interleaved; for each shape and
// length the damaged tag's median over the whole tag's, and the goal takes the worst of them. A
// damaged size weighed by walking the rest of the tag again, or a check that reads on through a
// run from every place a walk lands on, would make the ratio grow with the length.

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
#include <tuple>
#include <vector>

namespace {

const std::vector<int> kLengths = bench_common::briefRun() ? std::vector<int>{1000} : std::vector<int>{1000, 4000, 16000};
constexpr double kGoal = 3;

struct Shape {
  const char* name;
  fx::ManyFrames tag;
};
const Shape kShapes[] = {
  {"FirstTopBit", {4, fx::SizeDamage::TopBit, 0}},
  {"LastTopBit", {4, fx::SizeDamage::TopBit, 3}},
  {"DigitsBehind", {4, fx::SizeDamage::TopBit, 2, false, false, 19, 65536, '1'}},
  {"BracketsBehind", {4, fx::SizeDamage::TopBit, 2, false, false, 19, 65536, ')'}},
  {"PlainSizes", {4, fx::SizeDamage::Plain, 0, false, false, 211}},
};

const QByteArray& fileOf(const Shape& shape, int frames, bool damaged) {
  static std::map<std::tuple<std::string, int, bool>, QByteArray> made;
  QByteArray& file = made[{shape.name, frames, damaged}];
  if (file.isEmpty()) {
    fx::ManyFrames tag = shape.tag;
    if (!damaged) tag.damage = fx::SizeDamage::None;
    file = fx::manyFrames(frames, tag);
  }
  return file;
}

// Reads the file, and with save, saves it with a new title (in memory).
void BM_ReadOrSave(benchmark::State& state, const Shape* shape, int frames, bool damaged, bool save) {
  const QByteArray& file = fileOf(*shape, frames, damaged);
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

std::string nameOf(const char* what, const Shape& shape, int frames, bool damaged) {
  return std::string("BM_") + what + "_" + shape.name + (damaged ? "_Damaged_" : "_Whole_") + std::to_string(frames);
}

}  // namespace

int main(int argc, char** argv) {
  bench_common::interleavedRepetitions(argc, argv, 5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Shape& shape : kShapes)
    for (const int frames : kLengths)
      for (const bool damaged : {false, true})
        for (const bool save : {false, true})
          benchmark::RegisterBenchmark(nameOf(save ? "Save" : "Read", shape, frames, damaged).c_str(), BM_ReadOrSave,
                                       &shape, frames, damaged, save)
              ->Unit(benchmark::kMillisecond);
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* what : {"Read", "Save"}) {
    double worst = 0;
    for (const Shape& shape : kShapes) {
      for (const int frames : kLengths) {
        const double whole = reporter.median(nameOf(what, shape, frames, false));
        const double damaged = reporter.median(nameOf(what, shape, frames, true));
        const double ratio = whole > 0 && damaged > 0 ? damaged / whole : 0;
        std::printf("%s, %s, %d frames: whole %.2f ms, damaged %.2f ms, ratio %.2f\n", what, shape.name, frames, whole,
                    damaged, ratio);
        // A case a filter left out has no measure; one that ran without a partner misses.
        if (whole > 0 || damaged > 0) worst = ratio > 0 && worst >= 0 ? std::max(worst, ratio) : -1;
      }
    }
    bench_common::printGoal(std::string("damaged-size tag ") + (what[0] == 'R' ? "read" : "save"), std::max(worst, 0.0),
                            kGoal);
  }
  return 0;
}

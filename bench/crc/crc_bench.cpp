// The file CRC of a 50 MB file: clsCRC::CalculateFile next to zlib's crc32() over the same file,
// read the same way, in one run. Also both over a buffer already in memory, which shows the sum
// loops alone. Each runs several times, interleaved, and the medians count: prints each speed
// and ends with the file's speed ratio clsCRC / zlib (goal: at least 3).

#include "core/clsCRC.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kFileSize = 50 * 1024 * 1024;

struct Fixture {
  QTemporaryDir dir;
  QString path;
  QByteArray content;
  Fixture() {
    content.resize(kFileSize);
    QRandomGenerator gen(2024);
    gen.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
    path = dir.filePath(QStringLiteral("big.mp3"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) std::abort();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// zlib's sum over the file, read in the same 1 MiB blocks clsCRC uses.
uLong zlibFileCrc(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::vector<unsigned char> buffer(1 << 20);
  uLong crc = crc32(0L, Z_NULL, 0);
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) crc = crc32(crc, buffer.data(), uInt(got));
  ::close(fd);
  return crc;
}

void BM_ClsCRC_File(benchmark::State& state) {
  clsCRC crc;
  for (auto _ : state) benchmark::DoNotOptimize(crc.CalculateFile(fixture().path));
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_Zlib_File(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zlibFileCrc(fixture().path));
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_ClsCRC_Memory(benchmark::State& state) {
  clsCRC crc;
  for (auto _ : state) benchmark::DoNotOptimize(crc.CalculateBytes(fixture().content));
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_Zlib_Memory(benchmark::State& state) {
  const auto* data = reinterpret_cast<const Bytef*>(fixture().content.constData());
  for (auto _ : state) benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), data, uInt(kFileSize)));
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

BENCHMARK(BM_ClsCRC_File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClsCRC_Memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_Memory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_common::interleavedRepetitions(argc, argv, 9);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Same answer from both before any timing.
  clsCRC check;
  const auto ours = check.CalculateFile(fixture().path);
  const uLong theirs = zlibFileCrc(fixture().path);
  if (!ours || quint32(*ours) != quint32(theirs)) {
    std::fprintf(stderr, "CRC mismatch: %08X vs %08lX\n", ours ? quint32(*ours) : 0u, theirs);
    return 1;
  }

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* ourName, const char* zlibName) {
    const double a = reporter.median(ourName), b = reporter.median(zlibName);
    if (a <= 0 || b <= 0) return;
    const double mb = double(kFileSize) / (1024.0 * 1024.0);
    std::printf("%-18s clsCRC %8.1f MB/s   zlib %8.1f MB/s   speed ratio clsCRC/zlib %.2f (medians)\n", ourName + 3,
                mb / (a / 1e3), mb / (b / 1e3), b / a);
  };
  ratio("BM_ClsCRC_File", "BM_Zlib_File");
  ratio("BM_ClsCRC_Memory", "BM_Zlib_Memory");
  bench_common::printGoal(reporter, "file CRC vs zlib crc32", "BM_ClsCRC_File", "BM_Zlib_File", 3, true);
  benchmark::Shutdown();
  return 0;
}

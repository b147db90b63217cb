// A 5,000-line timed-lyrics file (stamped, some lines outside ASCII): versepad's Open_Lyrics
// and Save_Lyrics next to a bare QFile read and QSaveFile write of the same bytes, in one run.
// Prints each time and the ratio versepad / bare (goal: at most 2).

#include "bench/common/RatioReporter.h"
#include "versepad/modGeneral.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Fixture {
  QTemporaryDir dir;
  QString path;
  QString outPath;
  QByteArray bytes;
  Fixture() {
    QString text;
    for (int i = 0; i < 5000; ++i) {
      const int s = i % 3600;
      text += QStringLiteral("[%1:%2]").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
      text += i % 7 == 0 ? QStringLiteral("Grüße aus Köln, déjà vu – line %1").arg(i)
                         : QStringLiteral("Just a plain line of a song, number %1").arg(i);
      text += QStringLiteral("\r\n");
    }
    bytes = text.toUtf8();
    path = dir.filePath(QStringLiteral("song.lrc"));
    outPath = dir.filePath(QStringLiteral("out.lrc"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Versepad_ReadWrite(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    const QString text = versepad::modGeneral::Open_Lyrics(f.path);
    if (!versepad::modGeneral::Save_Lyrics(f.outPath, text)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes.size() * 2);
}

void BM_Bare_ReadWrite(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    QFile in(f.path);
    if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("read failed");
    const QByteArray data = in.readAll();
    QSaveFile out(f.outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
      state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes.size() * 2);
}

BENCHMARK(BM_Versepad_ReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_ReadWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 7);
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The round trip keeps every byte and adds the one empty last line a save adds.
  const Fixture& f = fixture();
  if (!versepad::modGeneral::Save_Lyrics(f.outPath, versepad::modGeneral::Open_Lyrics(f.path))) return 1;
  QFile check(f.outPath);
  if (!check.open(QIODevice::ReadOnly) || check.readAll() != f.bytes + "\r\n") {
    std::fprintf(stderr, "the round trip changed the file\n");
    return 1;
  }

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.median("BM_Versepad_ReadWrite"), b = reporter.median("BM_Bare_ReadWrite");
  if (a > 0 && b > 0)
    std::printf("5,000-line .lrc read + write: versepad %.3f ms   bare QFile/QSaveFile %.3f ms   ratio %.2f (medians)\n",
                a, b, a / b);
  bench_common::printGoal(reporter, "lyrics read and write vs bare QFile and QSaveFile", "BM_Versepad_ReadWrite", "BM_Bare_ReadWrite", 2);
  benchmark::Shutdown();
  return 0;
}

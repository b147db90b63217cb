// vexo2's start-up on a settings file of 100,000 lines (about 2.7 MB: many sections of values
// other programs and older versions left there, the program's own settings last), beside the
// same start on the plain settings file alone, interleaved over several repetitions (goal: at
// most 2). Both files hold every setting a start writes, so neither start writes; before each
// start the file's times change, so each start reads its settings file afresh, as a new process
// would, and its times are older than the clock steps of the file system, as a file left alone.

#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "mainwindow/frmMain.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/WholeStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

constexpr int kLines = 100000;
QTemporaryDir* plainRoot = nullptr;
QTemporaryDir* bigRoot = nullptr;
QString plainBase, bigBase;

// The settings file gets new times, a few minutes old: its lines read before are stale.
void touchSettings(const QString& base) {
  static time_t age = 600;
  const timespec when{time(nullptr) - ++age, 0};
  const timespec times[2] = {when, when};
  utimensat(AT_FDCWD, QFile::encodeName(base + QStringLiteral("vexo.ini")).constData(), times, 0);
}

void timeStart(benchmark::State& state, const QString& base) {
  for (auto _ : state) {
    state.PauseTiming();
    touchSettings(base);
    state.ResumeTiming();
    bench::startOnce(state, base);
  }
}

void BM_StartOnPlainSettings(benchmark::State& state) { timeStart(state, plainBase); }
BENCHMARK(BM_StartOnPlainSettings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartOn100000LineSettings(benchmark::State& state) { timeStart(state, bigBase); }
BENCHMARK(BM_StartOn100000LineSettings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  plainBase = bench::makeStartFolder(plainRoot);
  bigBase = bench::makeStartFolder(bigRoot);
  if (plainBase.isEmpty() || bigBase.isEmpty()) return 1;
  // A first start on each writes the settings a start writes (defaults, the library's path and
  // count); the big file then takes the plain one's settings after its 100,000 lines.
  for (const QString& base : {plainBase, bigBase}) bench::firstStart(base);
  {
    QFile plain(plainBase + QStringLiteral("vexo.ini")), big(bigBase + QStringLiteral("vexo.ini"));
    if (!plain.open(QIODevice::ReadOnly) || !big.open(QIODevice::ReadOnly)) return 1;
    const QByteArray own = big.readAll();
    big.close();
    QByteArray lines;
    constexpr int kKeysPerSection = 100;
    for (int i = 0; i < kLines; ++i) {
      if (i % kKeysPerSection == 0) lines += "[Left Over " + QByteArray::number(i / kKeysPerSection) + "]\r\n";
      else lines += "entry" + QByteArray::number(i) + "=C:\\Music\\a.mp3\r\n";
    }
    if (!big.open(QIODevice::WriteOnly)) return 1;
    big.write(lines + own);
    big.close();
    std::printf("settings files: plain %lld bytes, big %lld bytes\n", qlonglong(plain.size()), qlonglong(big.size()));
  }
  // The files count as left alone for a while, whatever their change times say (utime cannot
  // set those back).
  ini::shiftClockForTests(60);

  bench_common::InterleavedArgs args(argc, argv, 5);
  benchmark::Initialize(&args.argc, args.argv);
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double big = reporter.median("BM_StartOn100000LineSettings"), plain = reporter.median("BM_StartOnPlainSettings");
  delete plainRoot;
  delete bigRoot;
  bench_common::printGoal("start-up on a 100,000-line settings file over the same start on a plain one", big, plain, 2.0);
  return 0;
}

// vexo2's start-up on big settings files, each beside the same start on the plain settings file,
// interleaved over several repetitions:
// - a start in this process on a file of 100,000 lines (about 2.7 MB: many sections of values
//   other programs and older versions left there, the program's own settings last), timed on the
//   clock (goal: at most 2). Both files hold every setting a start writes, so neither start
//   writes; before each start the file's times change, so each start reads its settings file
//   afresh, as a new process would, and its times are older than the clock steps of the file
//   system, as a file left alone;
// - a later start of the real program, as its own process, on a file damaged into one line of
//   50 MB before the program's own settings (the first start has written its defaults after it):
//   the processor time the whole process used, user and system (goal: at most 2). The first
//   starts' processor times are printed too.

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
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kLines = 100000;
QTemporaryDir* plainRoot = nullptr;
QTemporaryDir* bigRoot = nullptr;
QTemporaryDir* programPlainRoot = nullptr;
QTemporaryDir* programHugeRoot = nullptr;
QString plainBase, bigBase, programPlainBase, programHugeBase;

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

// One whole start of the real program on the data folder base, without a display, closing once
// its window has loaded: the processor time the process used, in seconds; -1 when it did not load.
double programStart(const QString& base) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "QT_QPA_PLATFORM" && name != "VEXO_ROOT" && name != "VEXO_QUIT_WHEN_LOADED") env.push_back(entry);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("VEXO_ROOT=" + base.toStdString());
  env.push_back("VEXO_QUIT_WHEN_LOADED=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = VEXO_PROGRAM, user = "bench";
  char* argv[] = {program.data(), user.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void timeProgram(benchmark::State& state, const QString& base) {
  for (auto _ : state) {
    const double seconds = programStart(base);
    if (seconds < 0) {
      state.SkipWithError("the program did not load");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartOnPlainSettings(benchmark::State& state) { timeStart(state, plainBase); }
BENCHMARK(BM_StartOnPlainSettings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartOn100000LineSettings(benchmark::State& state) { timeStart(state, bigBase); }
BENCHMARK(BM_StartOn100000LineSettings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgramOnPlainSettings(benchmark::State& state) { timeProgram(state, programPlainBase); }
BENCHMARK(BM_ProgramOnPlainSettings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ProgramOn50MBLineSettings(benchmark::State& state) { timeProgram(state, programHugeBase); }
BENCHMARK(BM_ProgramOn50MBLineSettings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
  // The real program's folders: the damaged file's line comes first, then the settings a data
  // folder starts with; a first start on each writes what a start writes.
  programPlainBase = bench::makeStartFolder(programPlainRoot);
  programHugeBase = bench::makeStartFolder(programHugeRoot);
  if (programPlainBase.isEmpty() || programHugeBase.isEmpty()) return 1;
  {
    QFile huge(programHugeBase + QStringLiteral("vexo.ini"));
    if (!huge.open(QIODevice::ReadOnly)) return 1;
    const QByteArray own = huge.readAll();
    huge.close();
    if (!huge.open(QIODevice::WriteOnly)) return 1;
    huge.write("junk=" + QByteArray(50 << 20, 'x') + "\r\n" + own);
  }
  const double firstPlain = programStart(programPlainBase), firstHuge = programStart(programHugeBase);
  if (firstPlain < 0 || firstHuge < 0) return 1;
  std::printf("first start of the program: %.2f s of processor time on the plain settings, %.2f s on the 50 MB line\n",
              firstPlain, firstHuge);

  // The files count as left alone for a while, whatever their change times say (utime cannot
  // set those back).
  ini::shiftClockForTests(60);

  bench_common::InterleavedArgs args(argc, argv, 5);
  benchmark::Initialize(&args.argc, args.argv);
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double big = reporter.median("BM_StartOn100000LineSettings"), plain = reporter.median("BM_StartOnPlainSettings");
  const double hugeProgram = reporter.median("BM_ProgramOn50MBLineSettings");
  const double plainProgram = reporter.median("BM_ProgramOnPlainSettings");
  delete plainRoot;
  delete bigRoot;
  delete programPlainRoot;
  delete programHugeRoot;
  bench_common::printGoal("start-up on a 100,000-line settings file over the same start on a plain one", big, plain, 2.0);
  bench_common::printGoal("processor time of a later start on a settings file holding a 50 MB line over the same "
                          "start on a plain one",
                          hugeProgram, plainProgram, 2.0);
  return 0;
}

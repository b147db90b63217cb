#pragma once
// A console reporter that keeps each benchmark's real time per iteration (in the benchmark's
// unit), so a program can print the ratio of two runs after them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench_common {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  // Every repetition's time, under the benchmark's name without its options (before any "/").
  std::map<std::string, std::vector<double>> repetitions;
  // The same for the CPU time of the benchmark's thread.
  std::map<std::string, std::vector<double>> cpuRepetitions;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        const std::string name = run.benchmark_name();
        repetitions[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime());
        cpuRepetitions[name.substr(0, name.find('/'))].push_back(run.GetAdjustedCPUTime());
      }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the repetitions of the benchmark named so (without options); 0 when it did
  // not run.
  double median(const std::string& name) const { return medianOf(repetitions, name); }
  double medianCpu(const std::string& name) const { return medianOf(cpuRepetitions, name); }

private:
  static double medianOf(const std::map<std::string, std::vector<double>>& runs, const std::string& name) {
    const auto it = runs.find(name);
    if (it == runs.end() || it->second.empty()) return 0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }
};

// Before benchmark::Initialize: unless the command line says otherwise, every benchmark runs
// `count` times with the repetitions of all of them interleaved in random order, so that a
// benchmark and its baseline see the same load on the machine.
inline void interleavedRepetitions(int& argc, char**& argv, int count = 5) {
  static std::vector<char*> args;
  static std::string repeat;
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.assign(argv, argv + argc);
  auto given = [&](const char* option) {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], option, std::strlen(option)) == 0) return true;
    return false;
  };
  if (!given("--benchmark_repetitions")) {
    repeat = "--benchmark_repetitions=" + std::to_string(count);
    args.push_back(repeat.data());
  }
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
}

// The closing line of a program for one goal: "GOAL <measure>: <ratio> (goal <= <limit>) met"
// or "missed"; ">=" where a larger ratio is better. Answers whether the goal was met. A ratio
// that could not be measured (a side did not run) is missed.
inline bool printGoal(const std::string& measure, double ratio, double limit, bool moreIsBetter = false) {
  const bool met = ratio > 0 && (moreIsBetter ? ratio >= limit : ratio <= limit);
  std::printf("GOAL %s: %.2f (goal %s %g) %s\n", measure.c_str(), ratio, moreIsBetter ? ">=" : "<=", limit,
              met ? "met" : "missed");
  std::fflush(stdout);
  return met;
}

// The same for the medians of two benchmarks of the reporter: ours / baseline, or baseline /
// ours where more is better (a speed ratio).
inline bool printGoal(const RatioReporter& reporter, const std::string& measure, const std::string& ours,
                      const std::string& baseline, double limit, bool moreIsBetter = false) {
  const double a = reporter.median(ours), b = reporter.median(baseline);
  const double ratio = a > 0 && b > 0 ? (moreIsBetter ? b / a : a / b) : 0;
  return printGoal(measure, ratio, limit, moreIsBetter);
}

}  // namespace bench_common

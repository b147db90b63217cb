#pragma once
// A console reporter that keeps each benchmark's real time per iteration (in the benchmark's
// unit), so a program can print the ratio of two runs after them.
//
// A program whose figures are goals runs its benchmarks several times, interleaved in a random
// order (InterleavedArgs or interleavedRepetitions), and closes with one line per goal
// (printGoal), each the ratio of two medians of the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench_common {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  // The median real and CPU time of each benchmark over its repetitions (in its unit), by the
  // name it was registered with (before any "/"): from the library's median aggregate when it
  // reports one, else from the repetitions seen.
  std::map<std::string, double> medians;
  std::map<std::string, double> cpuMedians;
  std::map<std::string, std::vector<double>> repetitions;
  std::map<std::string, std::vector<double>> cpuRepetitions;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        repetitions[name].push_back(run.GetAdjustedRealTime());
        cpuRepetitions[name].push_back(run.GetAdjustedCPUTime());
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
        medians[name] = run.GetAdjustedRealTime();
        cpuMedians[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the benchmark registered as name; 0 when it did not run.
  double median(const std::string& name) const { return medianOf(medians, repetitions, name); }
  double medianCpu(const std::string& name) const { return medianOf(cpuMedians, cpuRepetitions, name); }

private:
  static double medianOf(const std::map<std::string, double>& aggregates,
                         const std::map<std::string, std::vector<double>>& runs, const std::string& name) {
    if (const auto m = aggregates.find(name); m != aggregates.end()) return m->second;
    const auto it = runs.find(name);
    if (it == runs.end() || it->second.empty()) return 0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }
};

// The command line with the repetitions and the random interleaving added, unless the caller's
// own arguments already say how to repeat; a copy, so QApplication keeps the one it was given:
//   bench_common::InterleavedArgs args(argc, argv, 7);
//   benchmark::Initialize(&args.argc, args.argv);
class InterleavedArgs {
public:
  int argc = 0;
  char** argv = nullptr;

  InterleavedArgs(int givenArgc, char** givenArgv, int repetitions) {
    bool own = false;
    for (int i = 0; i < givenArgc; ++i) {
      storage_.emplace_back(givenArgv[i]);
      if (storage_.back().rfind("--benchmark_repetitions", 0) == 0) own = true;
    }
    if (!own) {
      storage_.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
      storage_.emplace_back("--benchmark_enable_random_interleaving=true");
      storage_.emplace_back("--benchmark_report_aggregates_only=true");
    }
    for (std::string& s : storage_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
    argc = int(storage_.size());
    argv = pointers_.data();
  }
  InterleavedArgs(const InterleavedArgs&) = delete;
  InterleavedArgs& operator=(const InterleavedArgs&) = delete;

private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

// The same for a program that hands its own argc and argv on: they are replaced by the
// program-long copy, before benchmark::Initialize.
inline void interleavedRepetitions(int& argc, char**& argv, int count = 5) {
  static std::optional<InterleavedArgs> args;
  args.emplace(argc, argv, count);
  argc = args->argc;
  argv = args->argv;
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
inline bool printGoal(const char* measure, double ratio, double limit) {
  return printGoal(std::string(measure), ratio, limit, false);
}

// The same for two medians: program over baseline.
inline bool printGoal(const char* measure, double program, double baseline, double limit) {
  return printGoal(measure, program > 0 && baseline > 0 ? program / baseline : 0.0, limit);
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

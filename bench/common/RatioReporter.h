#pragma once
// A console reporter that keeps each benchmark's real time per iteration (in the benchmark's
// unit), so a program can print the ratio of two runs after them.
//
// A program whose figures are goals runs its benchmarks several times, interleaved in a random
// order (withInterleavedRepetitions), and closes with one line per goal (printGoal), each the
// ratio of two medians of the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_common {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  // The median real time of each benchmark over its repetitions (in its unit), by the name it
  // was registered with; only filled when the benchmarks run repeated.
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the benchmark registered as name, else its last time; 0 when it did not run.
  double median(const std::string& name) const {
    if (const auto m = medians.find(name); m != medians.end()) return m->second;
    for (const auto& [key, value] : seconds)
      if (key.substr(0, key.find('/')) == name) return value;
    return 0;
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

// The closing line of one goal: "GOAL <measure>: <ratio> (goal <= <limit>) met", or "missed";
// a ratio that could not be measured (0) is missed.
inline bool printGoal(const char* measure, double ratio, double limit) {
  const bool met = ratio > 0 && ratio <= limit;
  std::printf("GOAL %s: %.2f (goal <= %.2f) %s\n", measure, ratio, limit, met ? "met" : "missed");
  std::fflush(stdout);
  return met;
}

// The same for two medians: program over baseline.
inline bool printGoal(const char* measure, double program, double baseline, double limit) {
  return printGoal(measure, program > 0 && baseline > 0 ? program / baseline : 0.0, limit);
}

}  // namespace bench_common

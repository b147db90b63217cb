#pragma once
// A console reporter that keeps each benchmark's real time per iteration (in the benchmark's
// unit), so a program can print the ratio of two runs after them.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench_common {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace bench_common

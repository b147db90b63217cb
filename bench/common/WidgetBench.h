#pragma once
// The start every benchmark with widgets shares: offscreen unless another platform is asked for,
// the Qt application, and Google Benchmark reading the arguments. With repetitions given, they
// run that many times interleaved unless the command line names its own number.

#include "bench/common/RatioReporter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <optional>

namespace bench {

class WidgetBench {
public:
  WidgetBench(int& argc, char** argv, int repetitions = 0)
      : app_(offscreen(argc), argv) {
    if (repetitions > 0) {
      args_.emplace(argc, argv, repetitions);
      benchmark::Initialize(&args_->argc, args_->argv);
    } else {
      benchmark::Initialize(&argc, argv);
    }
  }

private:
  static int& offscreen(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }

  QApplication app_;
  std::optional<bench_common::InterleavedArgs> args_;
};

}  // namespace bench

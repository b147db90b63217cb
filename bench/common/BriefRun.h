#pragma once
// A brief run of a bench program: the test suite runs each program once with VEXO_BENCH_BRIEF set,
// to see that it runs to its end, not to measure. Its data is then a small part of what a measuring
// run uses, and its figures and goals mean nothing.

#include <cstdlib>

namespace bench_common {

inline bool briefRun() {
  static const bool brief = std::getenv("VEXO_BENCH_BRIEF") != nullptr;
  return brief;
}

// count in a measuring run, small in a brief one.
inline int sized(int count, int small) { return briefRun() ? small : count; }

}  // namespace bench_common

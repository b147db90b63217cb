/*
 * Checks a guard that sets a caller's bool while it lives and, when it goes, clears it only if it
 * was the one that set it, even when an exception unwinds the scope.
 */
#include "platform/base/ScopedFlag.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ScopedFlag, HeldWhileTheWorkRunsAndClearedHoweverItEnds) {
  bool busy = false;
  try {
    const base::ScopedFlag flag(busy);
    EXPECT_TRUE(flag.taken());
    EXPECT_TRUE(busy);
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(busy);
}

TEST(ScopedFlag, ASecondStartMeanwhileLeavesTheHoldersFlagSet) {
  bool busy = false;
  const base::ScopedFlag first(busy);
  {
    const base::ScopedFlag second(busy);
    EXPECT_FALSE(second.taken());
  }
  EXPECT_TRUE(busy);  // the first holder is still at work
}

}  // namespace

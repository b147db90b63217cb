// Random picks: distinct draws are permutations, the count limits, and the draws stay uniform.

#include "core/RandomPicks.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using modGeneral::Get_RandomPicks;

// Sorting removes the order of the draw, so any repeated or absent value shows up as a difference
// from 1 to 5.
TEST(RandomPicksTest, DistinctPicksOfTheWholeRangeArePermutations) {
  for (int run = 0; run < 50; ++run) {
    const auto picks = Get_RandomPicks(5, 1, 5);
    ASSERT_TRUE(picks);
    QVector<int> sorted = *picks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QVector<int>{1, 2, 3, 4, 5}));
  }
  // The set drops repeats, so its size reaches 100000 only if no value was drawn twice.
  const auto big = Get_RandomPicks(100000, 1, 100000);
  ASSERT_TRUE(big);
  EXPECT_EQ(QSet<int>(big->begin(), big->end()).size(), 100000);
}

TEST(RandomPicksTest, CountLimits) {
  struct Row {
    const char* name;
    int hi, lo, count;
    bool distinct;
    bool hasList;
    int size;
  } rows[] = {
      {"fewer than the range", 5, 1, 3, true, true, 3},
      {"one more than the range: the last draw fails", 5, 1, 6, true, false, 0},
      {"two more than the range", 5, 1, 7, true, false, 0},
      {"one more, repeats allowed", 5, 1, 6, false, true, 6},
      {"nothing asked", 5, 1, 0, true, true, 0},
      {"a range of one", 7, 7, 1, true, true, 1},
      {"negative count", 5, 1, -1, true, false, 0},
  };
  for (const Row& r : rows) {
    // No list and an empty list are different answers: a count of 0 gives a list of size 0, while
    // -1 gives no list.
    const auto picks = Get_RandomPicks(r.hi, r.lo, r.count, r.distinct);
    EXPECT_EQ(bool(picks), r.hasList) << r.name;
    if (picks) {
      EXPECT_EQ(picks->size(), r.size) << r.name;
      for (int v : *picks) EXPECT_TRUE(v >= r.lo && v <= r.hi) << r.name;
    }
  }
}

TEST(RandomPicksTest, EveryValueIsEquallyLikelyAtEveryPosition) {
  // 3 values, 6000 shuffles: each value should stand first about 2000 times.
  int first[4] = {0, 0, 0, 0};
  int last[4] = {0, 0, 0, 0};
  for (int run = 0; run < 6000; ++run) {
    const auto picks = Get_RandomPicks(3, 1, 3);
    ++first[(*picks)[0]];
    ++last[(*picks)[2]];
  }
  for (int v = 1; v <= 3; ++v) {
    // With a chance of 1/3 in 6000 runs the standard deviation is about 37, so a margin of 250
    // lies nearly seven deviations out and a fair draw practically stays inside it.
    EXPECT_NEAR(first[v], 2000, 250) << v;
    EXPECT_NEAR(last[v], 2000, 250) << v;
  }
}

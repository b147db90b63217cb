// The scan's progress bar: a loop calling once per file still shows every percent in order,
// but a call that would show the percent already shown is left out.

#include "core/AppGlobals.h"
#include "library/ScanProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CountingBar : public app::ProgressTarget {
public:
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
  void setMaximum(int) override { ++shown; }  // once per call that reaches the bar
  void setValue(int v) override {
    if (values.empty() || values.back() != v) values.push_back(v);
  }
  int value() const override { return values.empty() ? -1 : values.back(); }
  bool visible = false;
  int shown = 0;
  std::vector<int> values;
};

TEST(ScanProgress, EveryPercentShownInOrderWithoutACallPerFile) {
  app::MainWindowLoaded = false;
  CountingBar bar, other;
  for (int j = 1; j <= 5000; ++j) library::showProgress(&bar, j, 5000);
  std::vector<int> expected;
  for (int p = 0; p <= 100; ++p) expected.push_back(p);
  EXPECT_EQ(bar.values, expected);
  EXPECT_TRUE(bar.visible);
  EXPECT_LT(bar.shown, 2500);

  // Another bar, or the same bar hidden meanwhile, is shown at once.
  library::showProgress(&other, 1, 2);
  EXPECT_EQ(other.values, std::vector<int>{50});
  bar.visible = false;
  library::showProgress(&bar, 5000, 5000);
  EXPECT_TRUE(bar.visible);
  library::showProgress(nullptr, 1, 2);  // no bar: nothing happens
}

}  // namespace

// backfill's window at its first size, with the desktop's font: no caption is cut.

#include "BackfillFixture.h"

#include "tests/support/CaptionCheck.h"

using namespace backfill_testing;

namespace {

TEST_F(BackfillTest, NoCaptionIsCut) {
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  auto window = start();
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("backfill-main")), "");
}

}  // namespace

// padbank's window at its first size, with the desktop's font: no caption is cut.

#include "PadbankFixture.h"

#include "tests/support/CaptionCheck.h"

using namespace padbank_testing;

namespace {

TEST_F(PadbankTest, NoCaptionIsCut) {
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  auto window = start();
  // The join button breaks its caption into lines itself, so the one-line measure is not its.
  window->cmdJoinSelectedFiles->setText(QString());
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("padbank-main")), "");
}

}  // namespace

// nookjuke's windows at their first size, with the desktop's font: no caption is cut.

#include "NookjukeFixture.h"

#include "nookjuke/frmAbout.h"
#include "tests/support/CaptionCheck.h"

using namespace nookjuke_testing;

namespace {

TEST_F(NookjukeTest, NoWindowShowsACutCaption) {
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  nookjuke::frmOptions options;
  EXPECT_EQ(testing_support::shownCutCaptions(&options, QStringLiteral("nookjuke-options")), "");
  nookjuke::frmAbout about;
  about.Form_Load();
  EXPECT_EQ(testing_support::shownCutCaptions(&about, QStringLiteral("nookjuke-about")), "");
}

}  // namespace

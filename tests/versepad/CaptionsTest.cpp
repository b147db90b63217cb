// versepad's windows at their first size, with the desktop's font: no caption is cut.

#include "VersepadFixture.h"

#include "tests/support/CaptionCheck.h"
#include "versepad/frmAbout.h"
#include "versepad/frmOptions.h"

using namespace versepad_testing;

namespace {

TEST_F(VersepadTest, NoWindowShowsACutCaption) {
  // Caption widths depend on the font, so the family is pinned before anything is measured.
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  auto window = start({track(QStringLiteral("music/Band - Song.mp3"))});
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("versepad-main")), "");
  // Tabs count from 0: the same window is checked again with its second page in front.
  window->SSTab1->setCurrentIndex(1);
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("versepad-search")), "");
  // Both dialogs are locals declared after their parent window, so they are destroyed before it
  // and the parent never deletes them.
  versepad::frmOptions options(window.get());
  EXPECT_EQ(testing_support::shownCutCaptions(&options, QStringLiteral("versepad-options")), "");
  versepad::frmAbout about(window.get());
  EXPECT_EQ(testing_support::shownCutCaptions(&about, QStringLiteral("versepad-about")), "");
}

}  // namespace

// disctally's windows at their first size, with the desktop's font: no caption is cut.

#include "DisctallyFixture.h"

#include "disctally/frmAbout.h"
#include "disctally/frmFind.h"
#include "tests/support/CaptionCheck.h"

using namespace disctally_testing;

namespace {

TEST_F(DisctallyTest, NoWindowShowsACutCaption) {
  // Caption widths depend on the font, so the family is checked before anything is measured with
  // it.
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  installLibrary();
  auto window = start();
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("disctally-main")), "");
  window->Toolbar1_ButtonClick(QStringLiteral("search"));
  // The search window is reached through the main window, which opened it, and a null pointer ends
  // the test here before it is measured.
  disctally::frmFind* find = window->findWindow();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(testing_support::shownCutCaptions(find, QStringLiteral("disctally-search")), "");
  // Declared after window, so it is destroyed first.
  disctally::frmAbout about(window.get());
  EXPECT_EQ(testing_support::shownCutCaptions(&about, QStringLiteral("disctally-about")), "");
}

}  // namespace

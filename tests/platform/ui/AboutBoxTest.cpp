/*
 * Builds the about box twice, once with a version, web address, callback and hidden picture and
 * once with just texts, then reads its widgets directly. The first test sends real mouse and key
 * events, so the box must be on the screen before them. The second covers the optional parts that
 * were left out.
 */
#include "platform/ui/AboutBox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AboutBox, TheLinkOpensTheSiteAndTheHiddenPictureWaitsForCtrl) {
  int opened = 0;
  QPixmap picture(8, 8);
  picture.fill(Qt::red);
  ui::AboutBox box(nullptr, {.version = QStringLiteral("Vexo 2 \nline"),
                             .webAddress = QStringLiteral("https://example.org"),
                             .openWebsite = [&opened] { ++opened; },
                             .hiddenPicture = picture});
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_EQ(box.lblVersion->text(), QStringLiteral("Vexo 2 \nline"));
  EXPECT_EQ(box.cmdExit->text(), QStringLiteral("Close"));
  QTest::mouseClick(box.lblwensite, Qt::LeftButton);
  EXPECT_EQ(opened, 1);

  // Stops the test here on null, because the checks below dereference the pointer.
  ASSERT_NE(box.hiddenPicture, nullptr);
  // A without Ctrl comes first, which shows that the modifier makes the difference.
  QTest::keyClick(&box, Qt::Key_A);
  EXPECT_FALSE(box.hiddenPicture->isVisible());
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(box.hiddenPicture->isVisible());
}

TEST(AboutBox, OnlyTheTextsGivenAreShown) {
  ui::AboutBox box(nullptr, {.version = QStringLiteral("Agent"),
                             .details = QStringLiteral("A longer text."),
                             .closeCaption = QStringLiteral("Exit")});
  // Options left out give null pointers, not hidden widgets, so callers must test them before use.
  EXPECT_EQ(box.lblwensite, nullptr);
  EXPECT_EQ(box.lblCredit, nullptr);
  EXPECT_EQ(box.hiddenPicture, nullptr);
  ASSERT_NE(box.Text1, nullptr);
  EXPECT_EQ(box.Text1->toPlainText(), QStringLiteral("A longer text."));
  EXPECT_TRUE(box.Text1->isReadOnly());
  EXPECT_EQ(box.cmdExit->text(), QStringLiteral("Exit"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
}

}  // namespace

// The tip of the day (its file, the setting it keeps, Next Tip) and the about box (its link).

#include "core/AppGlobals.h"
#include "core/WindowOpeners.h"
#include "core/modSettings.h"
#include "dialogs/DialogWindows.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmTip.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The registry store in a folder of the test's own.
class TipAboutTest : public testing_support::RootTest {
protected:
  // The folder is already there, as members are built before this body runs. The variable is
  // redirected before any setting is read or saved, and registering the windows is what lets
  // app::openWindow() find "tips".
  TipAboutTest() {
    saved_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    dialogs::registerWindows(nullptr);
  }
  // Tip windows opened through app::openWindow() outlive the test that opened them, so they are
  // deleted here, while the test's own settings folder is still in force.
  ~TipAboutTest() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<frmTip*>(w)) delete w;
    qputenv("XDG_CONFIG_HOME", saved_);
  }
  static QString stored() { return modSettings::GetSetting("vexo2", "Options", "Show Tips at Startup"); }
  // Answers the first visible tip window, or null; one that is closed but not yet deleted does not
  // count.
  static frmTip* openTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* tip = qobject_cast<frmTip*>(w); tip && tip->isVisible()) return tip;
    return nullptr;
  }

  QTemporaryDir config_;
  QByteArray saved_;
};

TEST_F(TipAboutTest, EveryLineIsATipEmptyOnesToo) {
  root.write("TIPOFDAY.TXT", "a\r\n\r\nb\r\n");
  frmTip tip;
  ASSERT_TRUE(tip.LoadTips(frmTip::TipsFile()));
  // Entry 0 is an empty filler, so tips are numbered from 1. The text gives "a", "" and "b", and
  // its last line end adds no fourth tip.
  EXPECT_EQ(tip.TipList, (QStringList{"", "a", "", "b"}));
  QSet<QString> seen;
  // If each press picks evenly among three tips, the chance of missing a given one 200 times is
  // (2/3)^200, about 6e-36, so the test does not fail by bad luck.
  for (int i = 0; i < 200; ++i) {
    tip.cmdNextTip_Click();
    ASSERT_GE(tip.ShownTip, 1);
    ASSERT_LE(tip.ShownTip, 3);
    seen << tip.lblTipText->text();
  }
  EXPECT_EQ(seen, (QSet<QString>{"a", "b", ""}));
}

TEST_F(TipAboutTest, TipsInWindows1252AreRead) {
  // Byte E9 is é in Windows-1252, but followed by a blank it is not valid UTF-8, so reading the
  // file as UTF-8 would not give this text.
  root.write("TIPOFDAY.TXT", "Caf\xE9 tips\n");
  frmTip tip;
  ASSERT_TRUE(tip.LoadTips(frmTip::TipsFile()));
  EXPECT_EQ(tip.lblTipText->text(), QString::fromUtf8("Café tips"));
}

TEST_F(TipAboutTest, AMissingOrUnreadableFileShowsTheInstructions) {
  for (bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable);
    if (unreadable) QDir().mkpath(root.file("TIPOFDAY.TXT"));  // a folder in the file's place
    ASSERT_TRUE(app::openWindow("tips", nullptr));
    frmTip* tip = openTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->lblTipText->text(),
              "That the TIPOFDAY.TXT file was not found? \r\n\r\nCreate a text file named TIPOFDAY.TXT using NotePad "
              "with 1 tip per line. Then place it in the same directory as the application. ");
    // With no tips loaded, Next Tip has nothing to pick and must leave the instructions standing.
    tip->cmdNextTip_Click();
    EXPECT_TRUE(tip->lblTipText->text().startsWith("That the TIPOFDAY.TXT"));
    tip->cmdOK_Click();
    // No event loop runs here, so a deletion put off until later is carried out by hand, and the
    // second pass starts without the first one's window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openTip(), nullptr);
  }
}

TEST_F(TipAboutTest, TheToolbarOpensTheTipsEvenWhenTurnedOffAndTheBoxStoresTheSetting) {
  root.write("TIPOFDAY.TXT", "only tip\r\n");
  modSettings::SaveSetting("vexo2", "Options", "Show Tips at Startup", "0");
  ASSERT_TRUE(app::openWindow("tips", nullptr));
  frmTip* tip = openTip();
  ASSERT_NE(tip, nullptr);
  // Opening from the toolbar turns the setting back on, so the "0" saved above does not keep the
  // window closed.
  EXPECT_EQ(stored(), "1");
  EXPECT_EQ(tip->lblTipText->text(), "only tip");
  EXPECT_TRUE(tip->chkLoadTipsAtStartup->isChecked());

  QTest::mouseClick(tip->chkLoadTipsAtStartup, Qt::LeftButton, {}, QPoint(6, tip->chkLoadTipsAtStartup->height() / 2));
  EXPECT_EQ(stored(), "0");
  EXPECT_TRUE(tip->isVisible());

  // A press while it is open stores "1" and leaves the window as it is.
  tip->lblTipText->setText("kept");
  ASSERT_TRUE(app::openWindow("tips", nullptr));
  EXPECT_EQ(stored(), "1");
  EXPECT_EQ(openTip(), tip);
  EXPECT_EQ(tip->lblTipText->text(), "kept");
}

TEST_F(TipAboutTest, TheTipWindowAloneStaysClosedWhenTurnedOff) {
  modSettings::SaveSetting("vexo2", "Options", "Show Tips at Startup", "0");
  frmTip tip;
  // Form_Load() obeys the stored "0" and answers false without showing the window; unlike
  // app::openWindow(), nothing sets the setting to "1" first.
  EXPECT_FALSE(tip.Form_Load());
  EXPECT_FALSE(tip.isVisible());
}

TEST_F(TipAboutTest, AboutShowsTheCreditsAndItsLinkOpensTheSite) {
  frmAbout about;
  const QStringList lines = about.lblVersion->text().split("\r\n");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "Vexo 2 ");
  EXPECT_EQ(lines[2], "Dedicated to Dad.");
  EXPECT_TRUE(frmAbout::WebAddress().startsWith("https://"));
  EXPECT_EQ(about.lblwensite->text(), frmAbout::WebAddress());

  about.show();
  QTest::mouseMove(about.lblwensite, QPoint(5, 5));
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(about.lblwensite, &enter);
  EXPECT_EQ(about.lblwensite->font().pointSizeF(), 10);
  EXPECT_TRUE(about.lblwensite->font().underline());
  // The pointer moves over the window itself, near its bottom edge and off the link, which puts
  // the link back to 8 points without underline.
  QMouseEvent move(QEvent::MouseMove, QPointF(20, about.height() - 5), QPointF(), Qt::NoButton, {}, {});
  QCoreApplication::sendEvent(&about, &move);
  EXPECT_EQ(about.lblwensite->font().pointSizeF(), 8);
  EXPECT_FALSE(about.lblwensite->font().underline());

  testing_support::UrlRecorder recorder;
  // While this handler is set, an https link goes to the recorder's slot "open", found by name,
  // and no browser starts. It is removed right after the click, while the recorder still exists.
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  QTest::mouseClick(about.lblwensite, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0].toString(), frmAbout::WebAddress());
}

}  // namespace

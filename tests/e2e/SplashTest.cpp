// The splash and the status bar as the start-up drives them: a text per file reaches the screen
// a few times a second with the latest one always shown; the splash keeps its place and width
// and steps aside for dialogs.

#include "mainwindow/MainWindowShell.h"
#include "mainwindow/ThrottledText.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/base/VbError.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/StatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs events until the text held back has been shown: on a busy machine the throttle's timer may
// come long after its interval.
template <class Shown>
void waitUntilShown(Shown shown) {
  QTest::qWaitFor(shown, 10000);
}

// The most texts a throttle may show while its clock (the monotonic one QElapsedTimer reads)
// runs elapsedMs: one at once, then one per interval. A busy machine slows the loop that sets
// the texts, and the bound grows with it; showing every text stays far above it.
qint64 mostShownIn(qint64 elapsedMs) { return elapsedMs / ThrottledText::kIntervalMs + 1; }

}  // namespace

TEST(ThrottledTextTest, ATextPerFileIsShownAFewTimesWithTheLatestLast) {
  QStringList shown;
  QElapsedTimer sinceShown;  // started just after the throttle's own clock
  ThrottledText text([&](const QString& t) {
    shown << t;
    sinceShown.start();
  });
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 10000; ++i) text.set(QStringLiteral("Found : /music/%1.mp3").arg(i));
  const qint64 tookMs = clock.elapsed();
  // The first is shown at once, then at most one per interval of the loop's time.
  EXPECT_LE(shown.size(), mostShownIn(tookMs)) << "10,000 texts set in " << tookMs << " ms";
  EXPECT_EQ(shown.first(), "Found : /music/0.mp3");
  waitUntilShown([&] { return !text.pending(); });
  EXPECT_EQ(shown.last(), "Found : /music/9999.mp3");
  EXPECT_FALSE(text.pending());
  const qsizetype count = shown.size();
  text.flush();  // nothing held back: nothing shown again
  EXPECT_EQ(shown.size(), count);

  // After a quiet spell the next text shows at once; one set within the interval waits, and
  // flush() shows a text held back at once. The spell is a whole interval of the throttle's
  // clock: a busy machine may have shown the last text late.
  while (sinceShown.elapsed() < ThrottledText::kIntervalMs) QTest::qWait(5);
  clock.restart();
  text.set("one");
  EXPECT_EQ(shown.last(), "one");
  text.set("two");
  const qint64 betweenMs = clock.elapsed();
  EXPECT_TRUE(shown.last() == "one" || betweenMs >= ThrottledText::kIntervalMs) << betweenMs << " ms apart";
  text.flush();
  EXPECT_EQ(shown.last(), "two");
}

TEST(SplashTest, StatusLineShowsTheLatestTextWhenItClosesAndKeepsItsWidth) {
  frmSplash splash;
  splash.show();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((splash.geometry().center() - screen.center()).manhattanLength(), 4);
  const int width = splash.width();

  QElapsedTimer clock;
  clock.start();
  splash.setStatus("Loading Settings");
  EXPECT_EQ(splash.lblStatus->text(), "Loading Settings");
  const QString longPath = "Found : /" + QString("very long folder name/").repeated(40) + "last.mp3";
  for (int i = 0; i < 500; ++i) splash.setStatus(QStringLiteral("Found : /music/%1.mp3").arg(i));
  splash.setStatus(longPath);
  const qint64 tookMs = clock.elapsed();
  // Not painted yet, unless an interval has passed since the first text.
  EXPECT_TRUE(splash.lblStatus->text() != longPath || tookMs >= ThrottledText::kIntervalMs) << tookMs << " ms";
  waitUntilShown([&] { return splash.lblStatus->text() == longPath; });
  EXPECT_EQ(splash.lblStatus->text(), longPath);  // the whole text; only its painting is cut
  EXPECT_EQ(splash.width(), width);
  EXPECT_LE(splash.lblStatus->width(), width);

  splash.setStatus("Done Checking Files");
  splash.setStatus("Loading MRU");
  splash.close();
  EXPECT_EQ(splash.lblStatus->text(), "Loading MRU");
}

TEST(SplashTest, TheSplashStepsAsideWhileABoxIsShown) {
  frmSplash splash;
  splash.show();
  ui::QtDialogs dialogs;
  bool splashVisibleUnderBox = true;
  bool boxSeen = false;
  QTimer::singleShot(50, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxSeen = true;
      splashVisibleUnderBox = splash.isVisible();
      box->accept();
    }
  });
  dialogs.message("A question", "Title", ui::Buttons::OK, ui::Icon::Information);
  EXPECT_TRUE(boxSeen);
  EXPECT_FALSE(splashVisibleUnderBox);
  EXPECT_TRUE(splash.isVisible());  // back once the box is gone

  // A window that was hidden before is not brought back.
  splash.hide();
  { ui::OnTopWindowsAside aside; }
  EXPECT_FALSE(splash.isVisible());
}

TEST(MainWindowShellTest, SplashAndStatusBarTextsArePaintedAtMostEveryInterval) {
  frmMain w;
  MainWindowShell shell(&w);
  QElapsedTimer clock;
  clock.start();
  shell.setStatusText(1, "Searching...");
  EXPECT_EQ(w.StatusBar1->panelText(1), "Searching...");
  // Every text differs from the one before, so each paint shows as a change of the panel.
  qint64 painted = 1;
  for (int i = 0; i < 1000; ++i) {
    const QString before = w.StatusBar1->panelText(1);
    shell.setStatusText(1, QStringLiteral("Checking %1").arg(i));
    if (w.StatusBar1->panelText(1) != before) ++painted;
  }
  const qint64 tookMs = clock.elapsed();
  EXPECT_LE(painted, mostShownIn(tookMs)) << "1,000 texts set in " << tookMs << " ms";
  shell.setStatusText(2, "alice");  // each panel on its own: its first text shows at once
  EXPECT_EQ(w.StatusBar1->panelText(2), "alice");
  waitUntilShown([&] { return w.StatusBar1->panelText(1) == "Checking 999"; });
  EXPECT_EQ(w.StatusBar1->panelText(1), "Checking 999");
  // A panel the bar does not have fails at the call, as the bar itself does.
  EXPECT_THROW(shell.setStatusText(99, "x"), vb::VbError);
}

// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real keys and clicks
// (xdotool) from outside: Esc while the whole library of many thousand rows fills the list
// stops the fill with a box; Enter answers the box, and the window goes on answering: a click on
// the tree shows another view, and the close button ends the program.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/FreePointer.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Rows of the view; every one of them names the same file, so the test writes one file only.
constexpr int kRows = 20000;
constexpr int kTimeoutMs = 60000;

using testing_support::iniValue;

using testing_support::waitFor;

}  // namespace

TEST(FillStopProcess, EscDuringALongFillThenEnterOnTheBoxAndTheWindowStillAnswers) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  testing_support::BigLibrary big;
  const QString failed = big.prepare(desktop, kRows, QString(), kTimeoutMs);
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  const QString& ini = big.ini;
  ASSERT_EQ(testing_support::libraryCount(big.library), kRows + 3);

  QProcess vexo2;
  ASSERT_TRUE(big.start(vexo2, desktop));
  const QString pid = QString::number(vexo2.processId());
  // The windows of vexo2 on the screen whose title matches the pattern.
  const auto windows = [&](const QString& title) {
    return desktop
        .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                  QStringLiteral("--name"), title})
        .split(u'\n', Qt::SkipEmptyParts);
  };
  // Whether a window other than the main window is up (the box).
  const auto boxUp = [&] { return windows(QStringLiteral(".")).size() > 1; };
  testing_support::MainWindowOnScreen mainWindow;
  const auto mainWindowUp = [&] { return mainWindow.find(desktop, pid); };
  ASSERT_TRUE(waitFor(mainWindowUp, kTimeoutMs)) << "the main window did not come up\n"
                                                  << vexo2.readAll().toStdString();
  QThread::msleep(1000);
  const QString& window = mainWindow.id;
  const int height = mainWindow.height;
  const int width = mainWindow.width;
  const auto clickAt = [&](int x, int y) {
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                     QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
  };
  const auto keys = [&](const QStringList& names) { desktop.xdotool(QStringList{QStringLiteral("key")} + names); };
  // The tree's left column, below its last root: a click there gives the tree the keyboard and
  // shows no view.
  const int treeX = 60;
  const int belowRoots = height * 55 / 100;
  clickAt(treeX, belowRoots);
  // The keys that follow wait for the click to reach the window.
  testing_support::FreePointer pointer(desktop.display());
  ASSERT_TRUE(pointer.waitFree()) << "the click never got through";

  // "All" (the node under the first) shown at once with Enter, and Esc while it fills. A fill
  // that ended before the Esc came is simply started again.
  bool stopped = false;
  for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")});
    QThread::msleep(30);
    keys({QStringLiteral("Escape")});
    stopped = waitFor(boxUp, 3000);
  }
  ASSERT_TRUE(stopped) << "Esc never stopped the fill";
  EXPECT_EQ(iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")), QStringLiteral("All"));
  QThread::msleep(300);

  keys({QStringLiteral("Return")});
  EXPECT_TRUE(waitFor([&] { return !boxUp(); }, 5000)) << "Enter did not answer the box";

  // A click on the tree shows another view: upwards from below the roots, the first node hit
  // is the last root.
  for (int y = belowRoots; y > 0; y -= 6) {
    clickAt(treeX, y);
    if (waitFor([&] { return iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")) != QLatin1String("All"); },
                200))
      break;
  }
  EXPECT_EQ(iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")), QStringLiteral("Favorites"))
      << "no click on the tree showed a view";

  // The close button at the right end of the title bar.
  clickAt(width - 8, -11);
  const bool ended = vexo2.waitForFinished(15000);
  if (!ended) {
    vexo2.kill();
    vexo2.waitForFinished(5000);
  }
  EXPECT_TRUE(ended) << "the close button did not end vexo2\n" << vexo2.readAll().toStdString();
  EXPECT_EQ(vexo2.exitCode(), 0);
}

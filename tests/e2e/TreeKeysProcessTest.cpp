// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real keys and clicks
// (xdotool): a key in the tree and at once a quick search over many thousand rows, again and
// again. The node the key reaches shows a small view (the favourites: none), which would replace
// the search's result while its fill still lists it. vexo2 lives, the search's rows are what it
// lists (its automatic playlist holds them), and the view the key left waiting is never shown.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/FreePointer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Rows of the one file the search finds.
constexpr int kRows = 20000;
constexpr int kTimeoutMs = 60000;
// A search that keeps vexo2 idle this long never came; one still at work this long never ends.
constexpr int kIdleMs = 15000;
constexpr int kGuardMs = 300000;
constexpr int kRounds = 6;
// The quick-search box in the window: at its left, below the menu bar and the toolbar.
constexpr int kSearchBoxX = 60;
constexpr int kSearchBoxY = 65;

using testing_support::iniValue;

using testing_support::waitFor;

using testing_support::autoPlaylists;

int linesNaming(const QString& text, const QString& name) {
  int n = 0;
  for (const QString& line : text.split(u'\n'))
    if (line.trimmed().endsWith(name)) ++n;
  return n;
}

}  // namespace

TEST(TreeKeysProcess, AKeyInTheTreeAndAtOnceAQuickSearchOverManyRowsShowsTheSearch) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  // The listed files, unrated as they are, are saved as an automatic playlist, so the test can
  // read what the list shows.
  testing_support::BigLibrary big;
  const QString failed =
      big.prepare(desktop, kRows, QStringLiteral("[options]\nAutoSavePlaylists=1\nplaynonratedsongs=0\n"), kTimeoutMs);
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  const QString& data = big.data;
  const QString& ini = big.ini;

  QProcess vexo2;
  ASSERT_TRUE(big.start(vexo2, desktop));
  const QString pid = QString::number(vexo2.processId());
  testing_support::MainWindowOnScreen mainWindow;
  const auto mainWindowUp = [&] { return mainWindow.find(desktop, pid); };
  ASSERT_TRUE(waitFor(mainWindowUp, kTimeoutMs)) << "the main window did not come up\n"
                                                  << vexo2.readAll().toStdString();
  QThread::msleep(1000);
  const QString& window = mainWindow.id;
  const int height = mainWindow.height;
  const int width = mainWindow.width;
  const auto click = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                       QString::number(y), QStringLiteral("click"), QStringLiteral("1")};
  };
  // The tree's left column below its last root (a click there gives the tree the keyboard and
  // shows no view), and the search box at the top of the window, right of the toolbar's middle.
  // With VEXO_SCREENSHOTS naming a folder, the screen is saved there.
  const auto saveScreen = [&](const QString& name) { desktop.saveScreen(name); };
  // Whether vexo2 still runs (its end is noticed only when asked for).
  const auto alive = [&] { return !vexo2.waitForFinished(0) && vexo2.state() == QProcess::Running; };
  const int treeX = 60;
  const int belowRoots = height * 55 / 100;
  const QStringList searchBox = click(kSearchBoxX, kSearchBoxY);
  // Keys after a click wait for the click to reach the window.
  testing_support::FreePointer pointer(desktop.display());
  const auto clickThen = [&](const QStringList& clickAt, const QStringList& keys) {
    desktop.xdotool(clickAt);
    if (!pointer.waitFree()) return false;
    desktop.xdotool(keys);
    return true;
  };
  ASSERT_TRUE(clickThen(searchBox, {QStringLiteral("type"), QStringLiteral("1.mp3")})) << "the click never got through";

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    // The tree on its first root, whose view (none) is shown.
    ASSERT_TRUE(clickThen(click(treeX, belowRoots), {QStringLiteral("key"), QStringLiteral("Home")}))
        << "the click never got through";
    QThread::msleep(600);
    ASSERT_EQ(iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")).toStdString(), "NewFiles");
    for (const QString& list : autoPlaylists(data)) QFile::remove(list);

    // To the last root, "Favorites", and the search at once, well inside the keys' rest.
    ASSERT_TRUE(clickThen(QStringList{QStringLiteral("key"), QStringLiteral("End")} + searchBox,
                          {QStringLiteral("key"), QStringLiteral("Return")}))
        << "the click never got through";
    // A search over many rows takes long on a busy machine: what counts against it is vexo2
    // idle without having listed it.
    const bool ended = testing_support::waitWhileWorking(
        vexo2.processId(), [&] { return !autoPlaylists(data).isEmpty() || !alive(); }, kIdleMs, kGuardMs);
    if (!ended) saveScreen(QStringLiteral("tree-keys-search-not-ended"));
    ASSERT_TRUE(ended) << "the search did not end";
    QThread::msleep(600);
    ASSERT_TRUE(alive()) << "vexo2 died\n" << vexo2.readAll().toStdString();
    const QStringList lists = autoPlaylists(data);
    ASSERT_EQ(lists.size(), 1) << lists.join(u' ').toStdString();
    const QString listed = testing_support::fileText(lists.first());
    EXPECT_EQ(linesNaming(listed, QStringLiteral("/1.mp3")), kRows + 1);
    EXPECT_EQ(linesNaming(listed, QStringLiteral("/2.mp3")), 0) << "another view was listed";
    EXPECT_EQ(iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")).toStdString(), "NewFiles")
        << "the view the key left waiting was shown";
  }
  saveScreen(QStringLiteral("tree-keys-search"));

  // The close button at the right end of the title bar.
  desktop.xdotool(click(width - 8, -11));
  const bool ended = vexo2.waitForFinished(15000);
  if (!ended) {
    vexo2.kill();
    vexo2.waitForFinished(5000);
  }
  EXPECT_TRUE(ended) << "the close button did not end vexo2\n" << vexo2.readAll().toStdString();
  EXPECT_EQ(vexo2.exitCode(), 0);
}

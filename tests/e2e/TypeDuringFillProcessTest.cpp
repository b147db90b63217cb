// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real keys and clicks
// (xdotool): a key in the tree onto "All" (many thousand rows), then at once a click in the
// quick-search box, its text selected and replaced by a search typed, and Enter. Whether the
// click comes while the tree's view still waits (it is dropped) or while "All" fills the list
// (what follows waits for the fill), the list ends showing the search the user typed, every time.

#include "tests/e2e/BigLibraryDesktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Rows of the first file, beside the other two: "All" fills for a while, letting window events
// run.
constexpr int kRows = 20000;
constexpr int kTimeoutMs = 60000;
// The quick-search box in the window: at its left, below the menu bar and the toolbar.
constexpr int kSearchBoxX = 60;
constexpr int kSearchBoxY = 65;

using testing_support::iniValue;
using testing_support::waitFor;

// The files named by the automatic playlists written under the data folder, by file name, each
// once: what the list shows.
QStringList listedFiles(const QString& data) {
  QStringList files;
  for (const QString& list : testing_support::autoPlaylists(data))
    for (const QString& line : testing_support::fileText(list).split(u'\n'))
      if (line.trimmed().endsWith(QLatin1String(".mp3"))) files << QFileInfo(line.trimmed()).fileName();
  files.removeDuplicates();
  return files;
}

void removePlaylists(const QString& data) {
  for (const QString& list : testing_support::autoPlaylists(data)) QFile::remove(list);
}

struct Round {
  const char* keys;   // in the tree, from its first root
  const char* delay;  // seconds before the click in the search box
};

}  // namespace

TEST(TypeDuringFillProcess, AKeyInTheTreeThenASearchTypedAtOnceShowsTheTypedSearchEveryTime) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  // What the list shows is saved as an automatic playlist, so the test can read it.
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
  ASSERT_TRUE(waitFor([&] { return mainWindow.find(desktop, pid); }, kTimeoutMs))
      << "the main window did not come up\n" << vexo2.readAll().toStdString();
  QThread::msleep(1000);
  const QString& window = mainWindow.id;
  const auto click = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                       QString::number(y), QStringLiteral("click"), QStringLiteral("1")};
  };
  const auto alive = [&] { return !vexo2.waitForFinished(0) && vexo2.state() == QProcess::Running; };
  // The tree's left column below its last root: a click there gives the tree the keyboard and
  // shows no view.
  const int treeX = 60;
  const int belowRoots = mainWindow.height * 55 / 100;

  // Down alone leaves "All" waiting for the keys' rest: the click comes inside it, about when it
  // ends, or later. Down and Return show "All" at once: the click comes while it fills.
  const Round rounds[] = {{"Down", "0"},           {"Down", "0.1"},          {"Down", "0.3"},
                          {"Down", "0.6"},         {"Down Return", "0.05"}, {"Down Return", "0.3"}};
  int n = 0;
  for (const Round& round : rounds) {
    const QString typed = QStringLiteral("%1.mp3").arg(++n % 2 ? 2 : 3);
    SCOPED_TRACE(std::string(round.keys) + ", the click after " + round.delay + " s, typed " + typed.toStdString());
    // The tree on its first root, whose view (none) is shown.
    desktop.xdotool(click(treeX, belowRoots) + QStringList{QStringLiteral("key"), QStringLiteral("Home")});
    ASSERT_TRUE(waitFor([&] { return iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")) ==
                                     QLatin1String("NewFiles"); },
                        kTimeoutMs));
    QThread::msleep(400);
    removePlaylists(data);

    QStringList keys{QStringLiteral("key")};
    keys += QString::fromLatin1(round.keys).split(u' ');
    keys += {QStringLiteral("sleep"), QString::fromLatin1(round.delay)};
    keys += click(kSearchBoxX, kSearchBoxY);
    keys += {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("type"), typed};
    desktop.xdotool(keys);  // "type" takes every word after it: Enter goes on its own
    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const QStringList expected{typed};
    const bool shown = waitFor([&] { return listedFiles(data) == expected || !alive(); }, kTimeoutMs / 2);
    if (!shown) desktop.saveScreen(QStringLiteral("type-during-fill-%1").arg(n));  // with VEXO_SCREENSHOTS
    ASSERT_TRUE(alive()) << "vexo2 died\n" << vexo2.readAll().toStdString();
    const QStringList listed = listedFiles(data);
    EXPECT_TRUE(shown) << "the list shows " << listed.join(u' ').toStdString();
    // Nothing that waited replaces the search afterwards.
    QThread::msleep(1000);
    EXPECT_EQ(listedFiles(data), expected) << "the search was replaced";
  }

  vexo2.kill();
  vexo2.waitForFinished(5000);
}

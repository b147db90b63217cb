// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real keys and clicks
// (xdotool): an arrow key in the tree and at once a quick search over many thousand rows, again
// and again. vexo2 lives, the search's rows are what it lists (its automatic playlist holds them),
// and the view the arrow left waiting is never shown after the search's.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Rows of the one file the search finds.
constexpr int kRows = 20000;
constexpr int kTimeoutMs = 60000;
constexpr int kRounds = 6;
// The quick-search box in the window: at its left, below the menu bar and the toolbar.
constexpr int kSearchBoxX = 60;
constexpr int kSearchBoxY = 65;

using testing_support::iniValue;

template <class Predicate>
bool waitFor(Predicate predicate, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!predicate() && waited.elapsed() < ms) QThread::msleep(50);
  return predicate();
}

// The automatic playlists written under the data folder.
QStringList autoPlaylists(const QString& data) {
  QStringList found;
  for (QDirIterator it(data + QStringLiteral("/playlists"), {QStringLiteral("*.m3u")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    found << it.next();
  return found;
}

int linesNaming(const QString& text, const QString& name) {
  int n = 0;
  for (const QString& line : text.split(u'\n'))
    if (line.trimmed().endsWith(name)) ++n;
  return n;
}

}  // namespace

TEST(TreeKeysProcess, AnArrowInTheTreeAndAtOnceAQuickSearchOverManyRowsShowsTheSearch) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString data = temp.filePath(QStringLiteral("data"));
  const QString music = temp.filePath(QStringLiteral("music/"));
  ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(music));
  for (int i = 1; i <= 3; ++i) {
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.artist = QStringLiteral("Band");
    QFile f(music + QStringLiteral("%1.mp3").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testing_support::makeMp3(tags));
  }
  const QString ini = data + QStringLiteral("/vexo.ini");
  {
    // The previous run ended on a root that shows no view; the listed files, unrated as they
    // are, are saved as an automatic playlist, so the test can read what the list shows.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Musicfolders]\nfolder 0=%1\n[lastview]\ntreeviewnode=NewFiles\n[options]\nAutoSavePlaylists=1\nplaynonratedsongs=0\n")
                .arg(music)
                .toUtf8());
  }
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  {
    QProcessEnvironment once = env;
    once.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    const auto first = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), {}, once, kTimeoutMs);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << qPrintable(first.output);
  }
  const QString library = data + QStringLiteral("/db/vexodb.mdb");
  ASSERT_TRUE(testing_support::addLibraryRows(library, music + QStringLiteral("1.mp3"), kRows))
      << "no statistics table, or the rows could not be added";

  QProcess vexo2;
  testing_support::dieWithParent(vexo2);
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
  ASSERT_TRUE(vexo2.waitForStarted(10000));
  const QString pid = QString::number(vexo2.processId());
  QString window;
  int height = 0;
  int width = 0;
  const auto mainWindowUp = [&] {
    window = desktop
                 .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                           QStringLiteral("--name"), QStringLiteral("BUILD")})
                 .split(u'\n', Qt::SkipEmptyParts)
                 .value(0);
    if (window.isEmpty()) return false;
    const QString geometry = desktop.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    for (const QString& line : geometry.split(u'\n')) {
      if (line.startsWith(QStringLiteral("HEIGHT="))) height = line.mid(7).toInt();
      if (line.startsWith(QStringLiteral("WIDTH="))) width = line.mid(6).toInt();
    }
    return height > 300;
  };
  ASSERT_TRUE(waitFor(mainWindowUp, kTimeoutMs)) << "the main window did not come up\n"
                                                  << vexo2.readAll().toStdString();
  QThread::msleep(1000);
  const auto click = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                       QString::number(y), QStringLiteral("click"), QStringLiteral("1")};
  };
  // The tree's left column below its last root (a click there gives the tree the keyboard and
  // shows no view), and the search box at the top of the window, right of the toolbar's middle.
  const int treeX = 60;
  const int belowRoots = height * 55 / 100;
  const QStringList searchBox = click(kSearchBoxX, kSearchBoxY);
  desktop.xdotool(searchBox + QStringList{QStringLiteral("type"), QStringLiteral("1.mp3")});

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    // The tree on the root above "All", its view (none) shown.
    desktop.xdotool(click(treeX, belowRoots) + QStringList{QStringLiteral("key"), QStringLiteral("Home")});
    QThread::msleep(600);
    ASSERT_EQ(iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")), QStringLiteral("NewFiles"));
    for (const QString& list : autoPlaylists(data)) QFile::remove(list);

    // Down to "All", and the search at once, well inside the keys' rest.
    desktop.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("Down")} + searchBox +
                    QStringList{QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return !autoPlaylists(data).isEmpty() || vexo2.state() != QProcess::Running; }, kTimeoutMs))
        << "the search did not end";
    QThread::msleep(600);
    ASSERT_EQ(vexo2.state(), QProcess::Running) << "vexo2 died\n" << vexo2.readAll().toStdString();
    const QStringList lists = autoPlaylists(data);
    ASSERT_EQ(lists.size(), 1) << lists.join(u' ').toStdString();
    const QString listed = testing_support::fileText(lists.first());
    EXPECT_EQ(linesNaming(listed, QStringLiteral("/1.mp3")), kRows + 1);
    EXPECT_EQ(linesNaming(listed, QStringLiteral("/2.mp3")), 0) << "the whole library was listed";
    EXPECT_EQ(iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")), QStringLiteral("NewFiles"))
        << "the view the arrow left waiting was shown after the search";
  }
  if (const QString folder = qEnvironmentVariable("VEXO_SCREENSHOTS"); !folder.isEmpty()) {
    QDir().mkpath(folder);
    QProcess shot;
    shot.setProcessEnvironment(desktop.environment());
    shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                          folder + QStringLiteral("/tree-keys-search.png")});
    shot.waitForFinished(20000);
  }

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

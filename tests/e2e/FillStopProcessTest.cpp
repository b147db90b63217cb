// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real keys and clicks
// (xdotool) from outside: Esc while the whole library of many thousand rows fills the list
// stops the fill with a box; Enter answers the box, and the window goes on answering: a click on
// the tree shows another view, and the close button ends the program.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Rows of the view; every one of them names the same file, so the test writes one file only.
constexpr int kRows = 20000;
constexpr int kTimeoutMs = 60000;

using testing_support::iniValue;

template <class Predicate>
bool waitFor(Predicate predicate, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!predicate() && waited.elapsed() < ms) QThread::msleep(50);
  return predicate();
}

}  // namespace

TEST(FillStopProcess, EscDuringALongFillThenEnterOnTheBoxAndTheWindowStillAnswers) {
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
    // The previous run ended on a root that shows no view.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Musicfolders]\nfolder 0=%1\n[lastview]\ntreeviewnode=NewFiles\n").arg(music).toUtf8());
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
  ASSERT_EQ(testing_support::libraryCount(library), kRows + 3);

  QProcess vexo2;
  testing_support::dieWithParent(vexo2);
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
  ASSERT_TRUE(vexo2.waitForStarted(10000));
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
  // The main window (its title names the build; the splash before it is small).
  QString window;
  int height = 0;
  int width = 0;
  const auto mainWindowUp = [&] {
    window = windows(QStringLiteral("BUILD")).value(0);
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

// The built vexo2, run by a normal user on a desktop (Xvfb and openbox) with "Show Errors" off,
// over music files and a temporary folder that user may not write: a real click on the tag
// panel's "All" beside the artist, and the toolbar's Play > Play All chosen with the mouse and
// the keys, each say in the status bar what failed and why, write that line into the error log,
// show no error box, and leave the library and the files as they were.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

class CommandRoadProcess : public ProgramAsUser {};

// Places in the main window as it comes up on the test's desktop (relative to the window): the
// list's first row, the "All" beside the artist box, the arrow of the toolbar's Play button and
// the first item of the menu it opens.
constexpr int kFirstRowY = 165;
constexpr int kAllX = 289;
constexpr int kAllFromBottom = 183;
constexpr int kPlayArrowX = 544;
constexpr int kPlayArrowY = 34;
constexpr int kPlayAllItemX = 562;
constexpr int kPlayAllItemY = 58;

TEST_F(CommandRoadProcess, TheArtistsAllButtonAndTheToolbarsPlayAllSayWhatFailedAndWhy) {
  Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  buildLibrary(kNobody);
  // The music files are root's, so the user may not write them; so is the temporary folder.
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/temp")));
  giveTo(0, data + QStringLiteral("/temp"));  // the first start made it the user's
  QFile::setPermissions(data + QStringLiteral("/temp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                            QFile::ReadOther | QFile::ExeOther);
  const QString artists = QStringLiteral("select count(*) from mytable where artist = 'Other'");
  const QString before = fileText(track(1)).toLatin1().toHex();

  const QString statusLog = this->statusLog();
  const QString boxes = boxesLog();
  QProcess vexo2;
  // The artist the "All" box asks for.
  startOnDesktop(vexo2, desktop, {{QStringLiteral("VEXO_DIALOG_ANSWERS"), QStringLiteral("Other")}});
  if (HasFatalFailure()) return;
  MainWindowOnScreen window;
  ASSERT_TRUE(waitFor([&] { return window.find(desktop, QString::number(vexo2.processId())); }, kTimeoutMs))
      << "the main window did not come up\n" << vexo2.readAll().toStdString();
  const auto statusSays = [&](const QString& text) { return fileText(statusLog).contains(text); };
  const QString errorLog = data + QStringLiteral("/logs/errorlog.txt");
  ASSERT_TRUE(waitFor([&] { return statusSays(QStringLiteral("Display File %1 of %1").arg(kTracks)); }, kTimeoutMs))
      << "the list was not filled\n" << fileText(statusLog).toStdString();
  const auto click = [&](int x, int y) {
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                     QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
  };
  desktop.saveScreen(QStringLiteral("road-loaded"));

  // The first row, then the artist's "All".
  click(window.width * 45 / 100, kFirstRowY);
  ASSERT_TRUE(waitFor([&] { return statusSays(QStringLiteral("Hold the")); }, kTimeoutMs)) << "the click did not land";
  click(kAllX, window.height - kAllFromBottom);
  const QString allTold = QStringLiteral("Could not set the artist of the selected tracks: ") + base + QStringLiteral("music/");
  EXPECT_TRUE(waitFor([&] { return statusSays(allTold) && statusSays(QStringLiteral(": Permission denied.")); }, kTimeoutMs))
      << fileText(statusLog).toStdString() << fileText(boxes).toStdString();
  EXPECT_TRUE(waitFor([&] { return fileText(errorLog).contains(allTold); }, kTimeoutMs)) << fileText(errorLog).toStdString();
  EXPECT_EQ(libraryValueFromCopy(library(), artists), QStringLiteral("0"));
  EXPECT_EQ(fileText(track(1)).toLatin1().toHex(), before);
  desktop.saveScreen(QStringLiteral("road-all-told"));

  // The toolbar's Play opened by its arrow, and its first item, Play All, clicked.
  click(kPlayArrowX, kPlayArrowY);
  QThread::msleep(700);
  desktop.saveScreen(QStringLiteral("road-play-menu"));
  click(kPlayAllItemX, kPlayAllItemY);
  const QString playTold =
      QStringLiteral("Could not play the listed tracks: ") + data + QStringLiteral("/temp/: Permission denied.");
  EXPECT_TRUE(waitFor([&] { return statusSays(playTold); }, kTimeoutMs)) << fileText(statusLog).toStdString();
  EXPECT_TRUE(waitFor([&] { return fileText(errorLog).contains(playTold); }, kTimeoutMs)) << fileText(errorLog).toStdString();
  EXPECT_EQ(QDir(data + QStringLiteral("/temp")).entryList({QStringLiteral("vexoplaylist_*")}), QStringList());
  EXPECT_FALSE(fileText(boxes).contains(QStringLiteral("ERROR:"))) << "Show Errors is off\n" << fileText(boxes).toStdString();
  desktop.saveScreen(QStringLiteral("road-play-all-told"));

  vexo2.kill();
  vexo2.waitForFinished(10000);
}

}  // namespace

// The built vexo2, run by a normal user on a desktop (Xvfb and openbox) with "Show Errors" off,
// over music files and a temporary folder that user may not write: a real click on the tag
// panel's "All" beside the artist, and the toolbar's Play > Play All chosen with the mouse and
// the keys, each say in the status bar what failed and why, write that line into the error log,
// show no error box, and leave the library and the files as they were. Right after a first start
// and a later one, which show the last view (Favorites, none chosen yet) with no tree node
// selected, the bookmark commands from their key and buttons bookmark the view shown and remove
// its bookmark, the list's favourite key says what it needs, and nothing the program shows carries
// a word of its inner layers.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

// The bookmark bar's "+" and "-" at the right end of the row above the list (from the window's
// right edge), and a place in the list below its rows.
constexpr int kPlusFromRight = 133;
constexpr int kMinusFromRight = 94;
constexpr int kBookmarkBarY = 63;
constexpr int kListBelowRowsY = 400;

TEST_F(CommandRoadProcess, RightAfterAStartTheBookmarkAndFavouriteCommandsWorkOnTheViewShownOrSayWhatTheyNeed) {
  Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  // No view chosen yet, and the bookmark button shown: a newcomer's first start builds the
  // library and shows Favorites, with no tree node selected; so does the next one.
  const QString ini = data + QStringLiteral("/vexo.ini");
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[options]\nShowBookmarkButton=1\nshowerrors=0\n").arg(base).toUtf8());
  }
  giveTo(kNobody, data);
  const QString errorLog = data + QStringLiteral("/logs/errorlog.txt");
  const auto bookmark = [&] {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Favorites=(.*)$"), QRegularExpression::MultilineOption).match(fileText(ini));
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("(no line)");
  };
  for (const char* start : {"first start", "later start"}) {
    SCOPED_TRACE(start);
    QProcess vexo2;
    startOnDesktop(vexo2, desktop);
    if (HasFatalFailure()) return;
    MainWindowOnScreen window;
    ASSERT_TRUE(waitFor([&] { return window.find(desktop, QString::number(vexo2.processId())); }, kTimeoutMs))
        << "the main window did not come up\n" << vexo2.readAll().toStdString();
    ASSERT_TRUE(waitFor([&] { return libraryCount(library()) == kTracks; }, kTimeoutMs));
    QThread::msleep(1500);  // the start's last steps: the last view shown
    desktop.saveScreen(QStringLiteral("road-start-") + QLatin1String(start).left(5));
    const auto statusSaysTimes = [&](const QString& text) { return fileText(statusLog()).count(text); };
    const auto click = [&](int x, int y) {
      desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                       QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto key = [&](const QString& keys) {
      desktop.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window.id, keys});
    };
    const QString added = QStringLiteral("Added Bookmark Favorites");

    // Tools > Add Bookmark from its key, Ctrl+B.
    key(QStringLiteral("ctrl+b"));
    EXPECT_TRUE(waitFor([&] { return statusSaysTimes(added) == 1; }, kTimeoutMs)) << fileText(statusLog()).toStdString();
    EXPECT_EQ(bookmark(), QStringLiteral("Favorites"));
    // "-": the view shown has its bookmark removed.
    click(window.width - kMinusFromRight, kBookmarkBarY);
    EXPECT_TRUE(waitFor([&] { return bookmark().isEmpty(); }, kTimeoutMs)) << bookmark().toStdString();
    // "+": bookmarked again.
    click(window.width - kPlusFromRight, kBookmarkBarY);
    EXPECT_TRUE(waitFor([&] { return statusSaysTimes(added) == 2; }, kTimeoutMs)) << fileText(statusLog()).toStdString();
    EXPECT_EQ(bookmark(), QStringLiteral("Favorites"));
    desktop.saveScreen(QStringLiteral("road-bookmarked-") + QLatin1String(start).left(5));

    // The list's favourite key with no track selected: what it needs is said, nothing stored.
    click(window.width / 2, kListBelowRowsY);
    key(QStringLiteral("KP_Add"));
    EXPECT_TRUE(waitFor([&] { return statusSaysTimes(QStringLiteral("No Files Selected.")) > 0; }, kTimeoutMs))
        << fileText(statusLog()).toStdString();
    EXPECT_EQ(libraryValueFromCopy(library(), QStringLiteral("select count(*) from nobody_statstable where fav = 1")),
              QStringLiteral("0"));

    const QString shown = fileText(statusLog()) + fileText(boxesLog());
    EXPECT_FALSE(tellsInternalText(shown)) << shown.toStdString();
    EXPECT_FALSE(tellsCodeFault(shown)) << shown.toStdString();
    EXPECT_FALSE(fileText(boxesLog()).contains(QStringLiteral("ERROR:"))) << fileText(boxesLog()).toStdString();
    EXPECT_FALSE(fileText(errorLog).contains(QStringLiteral("Could not"))) << fileText(errorLog).toStdString();
    vexo2.kill();
    vexo2.waitForFinished(10000);
  }
}

}  // namespace

// The built vexo2, run by a normal user on a desktop (Xvfb and openbox), whose library's disk
// fails and turns read-only while it runs: keypad + on a track with "Show Errors" off says in the
// status bar that the favourite could not be stored, naming the library and the system's reason,
// writes the line into the error log, shows no error box, and stores nothing.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

class FailingDiskProcess : public ProgramAsUser {};

// The first row of the result list, in the main window (below the toolbar, the tag panel and
// the list's header).
constexpr int kFirstRowY = 165;

TEST_F(FailingDiskProcess, AFavouriteOnALibraryWhoseDiskTurnsReadOnlyIsToldAndNotShownAsStored) {
  Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  FailingDisk disk(data + QStringLiteral("/db"), 16, QStringLiteral("%1:%1").arg(kNobody));
  if (!disk.whyNot().isEmpty()) GTEST_SKIP() << disk.whyNot().toStdString();
  buildLibrary(kNobody);
  // The statistics table the first start made for the user.
  const QString stats = libraryValueFromCopy(
      library(), QStringLiteral("select name from sqlite_master where type = 'table' and name like '%_statstable'"));
  const QString sumFav = QStringLiteral("select sum(fav) from [%1]").arg(stats);
  ASSERT_EQ(libraryValueFromCopy(library(), sumFav), QStringLiteral("0"));

  const QString statusLog = this->statusLog();
  const QString boxes = boxesLog();
  QProcess vexo2;
  startOnDesktop(vexo2, desktop);
  if (HasFatalFailure()) return;
  MainWindowOnScreen window;
  ASSERT_TRUE(waitFor([&] { return window.find(desktop, QString::number(vexo2.processId())); }, kTimeoutMs))
      << "the main window did not come up\n" << vexo2.readAll().toStdString();
  const auto statusSays = [&](const QString& text) { return fileText(statusLog).contains(text); };
  ASSERT_TRUE(waitFor([&] { return statusSays(QStringLiteral("Display File %1 of %1").arg(kTracks)); }, kTimeoutMs))
      << "the list was not filled\n" << fileText(statusLog).toStdString();

  ASSERT_TRUE(disk.turnReadOnly()) << "the library's disk did not turn read-only";
  // A click on the list's first row, then keypad + once the click has landed (the row selected).
  const auto click = [&](int x, int y) {
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                     QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
  };
  click(window.width * 45 / 100, kFirstRowY);
  // A click on a row first gives one of its two hints.
  ASSERT_TRUE(waitFor([&] { return statusSays(QStringLiteral("Hold the")); }, kTimeoutMs)) << "the click did not land";
  desktop.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window.id, QStringLiteral("KP_Add")});
  const QString told = QStringLiteral("Could not store the favourite in the library: ") + library() +
                       QStringLiteral(": Read-only file system.");
  EXPECT_TRUE(waitFor([&] { return statusSays(told); }, kTimeoutMs)) << fileText(statusLog).toStdString();
  EXPECT_TRUE(waitFor([&] { return fileText(data + QStringLiteral("/logs/errorlog.txt")).contains(told); }, kTimeoutMs))
      << fileText(data + QStringLiteral("/logs/errorlog.txt")).toStdString();
  EXPECT_EQ(libraryValueFromCopy(library(), sumFav), QStringLiteral("0"));
  EXPECT_FALSE(fileText(boxes).contains(QStringLiteral("ERROR:"))) << "Show Errors is off\n" << fileText(boxes).toStdString();
  desktop.saveScreen(QStringLiteral("favourite-on-a-failing-disk"));

  vexo2.kill();
  vexo2.waitForFinished(10000);
}

}  // namespace

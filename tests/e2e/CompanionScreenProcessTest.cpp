// Each companion with a window, built, on a small screen with a window manager (Xvfb and
// openbox): 800x600, and 1024x600 as on a small laptop. Its main window opens whole within the
// screen, frame and all, and is whole again when the user maximizes it and then restores it.
//
// With VEXO_SCREENSHOTS naming a folder, the screen is saved there as each window opened.

#include "tests/e2e/WaitFor.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {


using testing_support::waitFor;

std::string where(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct Companion {
  const char* name;
  const char* program;
  bool sizable;  // vexohub's window has one size: the window manager offers no maximize
};

const Companion kCompanions[] = {
    {"versepad", VERSEPAD_PROGRAM, true}, {"disctally", DISCTALLY_PROGRAM, true},
    {"backfill", BACKFILL_PROGRAM, true}, {"vexohub", VEXOHUB_PROGRAM, false},
    {"padbank", PADBANK_PROGRAM, true},
};

class CompanionScreen : public ::testing::TestWithParam<const char*> {};

// One companion on the desktop: opened, maximized and restored, its frame whole on the screen.
void opensAndRestoresWithinTheScreen(const testing_support::Desktop& desktop, testing_support::ManagedWindows& x,
                                     const Companion& companion, const char* screenSpec) {
  const QRect screen(QPoint(0, 0), x.screenSize());
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString data = temp.filePath(QStringLiteral("data"));
  // disctally opens the library vexo2 made: a new one.
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/db")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), data + QStringLiteral("/db/vexodb.mdb")));
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  // Any box the program shows is written down and answered, never waited on.
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), temp.filePath(QStringLiteral("boxes.txt")));
  QProcess program;
  testing_support::dieWithParent(program);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QString::fromLatin1(companion.program), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  struct End {
    QProcess& program;
    ~End() {
      program.kill();
      program.waitForFinished(5000);
    }
  } end{program};
  const qint64 pid = program.processId();
  xcb_window_t window = waitFor<xcb_window_t>([&] { return x.windowOf(pid); });
  ASSERT_NE(window, 0u) << "no window\n" << program.readAll().toStdString()
                        << testing_support::fileText(temp.filePath(QStringLiteral("boxes.txt"))).toStdString();

  // The window manager frames and places the window, then the program fits it: waited for. A
  // window the toolkit makes anew while it opens (versepad's, once its web pane, drawn by the
  // graphics card, is in) is followed to its new one.
  const auto whole = [&] {
    if (const xcb_window_t now = x.windowOf(pid)) window = now;
    return screen.contains(x.frameOf(window));
  };
  waitFor<bool>(whole, 15000);
  const QRect opened = x.settledFrameOf(window);
  desktop.saveScreen(QString::fromLatin1(companion.name) + u'-' + QString::fromLatin1(screenSpec));
  EXPECT_TRUE(screen.contains(opened)) << "opened at " << where(opened) << " on " << where(screen) << "\n"
                                       << program.readAll().toStdString();
  if (!companion.sizable) return;

  x.maximize(window);
  ASSERT_TRUE(waitFor<bool>([&] { return x.isMaximized(window); })) << "the window manager did not maximize";
  const QRect maximized = x.settledFrameOf(window);
  EXPECT_TRUE(screen.contains(maximized)) << "maximized at " << where(maximized);
  x.restore(window);
  ASSERT_TRUE(waitFor<bool>([&] { return !x.isMaximized(window); })) << "the window manager did not restore";
  waitFor<bool>(whole, 15000);
  const QRect restored = x.settledFrameOf(window);
  EXPECT_TRUE(screen.contains(restored)) << "restored at " << where(restored) << " on " << where(screen);
}

TEST_P(CompanionScreen, EachWindowOpensAndRestoresWithinTheScreen) {
  const char* screenSpec = GetParam();
  testing_support::Desktop desktop{QString::fromLatin1(screenSpec)};
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  testing_support::ManagedWindows x(desktop.display());
  ASSERT_TRUE(x.connected());
  for (const Companion& companion : kCompanions) {
    SCOPED_TRACE(companion.name);
    opensAndRestoresWithinTheScreen(desktop, x, companion, screenSpec);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, CompanionScreen, ::testing::Values("800x600x24", "1024x600x24"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return QString::fromLatin1(info.param).section(u'x', 0, 1).replace(u'x', u'_').toStdString();
                         });

}  // namespace

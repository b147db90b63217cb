// The built vexo2 on a small screen with a window manager (Xvfb and openbox): 800x600, and
// 1024x600 as on a small laptop. Its window opens within the screen, frame and all, so the tag
// panel, the player and the status bar can be seen; leaving the options window with Esc leaves
// the window as it was, whether the user kept the size it opened with or maximized it.
//
// With VEXO_SCREENSHOTS naming a folder, the screen is saved there as the window opened and
// after the options window was left.

#include "tests/e2e/WaitFor.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/library/GeneratedMp3.h"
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

constexpr int kWaitMs = 60000;

using testing_support::waitFor;

class SmallScreen : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("data")));
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song");
    tags.artist = QStringLiteral("Band");
    ASSERT_TRUE(testing_support::writeMp3(base + QStringLiteral("music/band - song.mp3"), tags));
    QFile ini(base + QStringLiteral("data/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  }


  void screenshot(const testing_support::Desktop& desktop, const QString& name) const {
    desktop.saveScreen(QString::fromLatin1(GetParam()) + u'-' + name);
  }

  QTemporaryDir temp;
  QString base;
};

TEST_P(SmallScreen, TheWindowOpensWithinTheScreenAndLeavingOptionsKeepsItAsItWas) {
  testing_support::Desktop desktop{QString::fromLatin1(GetParam())};
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  testing_support::ManagedWindows x(desktop.display());
  ASSERT_TRUE(x.connected());
  const QRect screen(QPoint(0, 0), x.screenSize());

  // The options window opens as soon as the window is shown, and once more after it is left.
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), base + QStringLiteral("data"));
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("boxes.txt"));
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuProgramOptions,mnuProgramOptions"));
  env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
  QProcess program;
  testing_support::dieWithParent(program);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QStringLiteral(VEXO2_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  QString output;
  // The options windows left so far (each prints its command's status line when it is left).
  auto optionsLeft = [&] {
    program.waitForReadyRead(10);
    output += QString::fromLocal8Bit(program.readAll());
    return int(output.count(QStringLiteral("mnuProgramOptions status:")));
  };
  const qint64 pid = program.processId();
  const xcb_window_t window = waitFor<xcb_window_t>([&] { return x.windowOf(pid); });
  ASSERT_NE(window, 0u) << "no window";
  xcb_window_t options = waitFor<xcb_window_t>([&] { return x.dialogOf(pid); });
  ASSERT_NE(options, 0u) << "no options window";

  // The window manager frames and places the window, then the program fits it: waited for.
  waitFor<bool>([&] { return screen.contains(x.frameOf(window)); }, 15000);
  const QRect opened = x.settledFrameOf(window);
  screenshot(desktop, QStringLiteral("opened"));
  EXPECT_TRUE(screen.contains(opened)) << "the window with its frame stands at " << opened.x() << "," << opened.y()
                                       << " " << opened.width() << "x" << opened.height() << " on a screen of "
                                       << screen.width() << "x" << screen.height();

  // Esc leaves the options window; the window keeps its size and place.
  x.activate(options);
  desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  ASSERT_EQ(waitFor<int>(optionsLeft), 1) << "the options window was not left\n" << qPrintable(output);
  options = waitFor<xcb_window_t>([&] { return x.dialogOf(pid); });
  ASSERT_NE(options, 0u) << "no second options window";
  EXPECT_EQ(x.settledFrameOf(window), opened) << "leaving the options window changed the window";

  // Maximized by the user, it stays so when the options window is left.
  x.maximize(window);
  ASSERT_TRUE(waitFor<bool>([&] { return x.isMaximized(window); })) << "the window manager did not maximize";
  const QRect maximized = x.settledFrameOf(window);
  EXPECT_TRUE(screen.contains(maximized));
  x.activate(options);
  desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  ASSERT_EQ(waitFor<int>([&] { return optionsLeft() == 2 ? 2 : 0; }), 2) << qPrintable(output);
  EXPECT_EQ(x.settledFrameOf(window), maximized) << "leaving the options window changed the maximized window";
  EXPECT_TRUE(x.isMaximized(window));
  screenshot(desktop, QStringLiteral("options-left"));

  x.requestClose(window);
  EXPECT_TRUE(program.waitForFinished(kWaitMs));
  EXPECT_EQ(testing_support::fileText(base + QStringLiteral("boxes.txt")), QString());
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen, ::testing::Values("800x600x24", "1024x600x24"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return QString::fromLatin1(info.param).section(u'x', 0, 1).replace(u'x', u'_').toStdString();
                         });

}  // namespace

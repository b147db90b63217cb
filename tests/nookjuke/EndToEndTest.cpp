// nookjuke on a real X display with a real notification area (trayer under Xvfb): the first
// start embeds the icon, asks for a favourite playlist and opens the options window, where the
// user picks a playlist folder, a favourite list of two tracks, a wallpaper and autostart; then
// the tray menu plays the list, steps and stops, and Exit leaves nothing behind.
//
// The scenario runs in a child test process on that display (the test programs themselves run
// offscreen); the parent starts the display and the tray host and skips when either cannot run.

#include "NookjukeFixture.h"

#include "platform/system/Autostart.h"
#include "platform/system/SingleInstance.h"
#include "tests/support/VirtualDisplay.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace nookjuke_testing;

namespace {

const char* const kChildVariable = "NOOKJUKE_ON_DISPLAY";
const QColor kWallColour(30, 140, 60);

template <class Predicate>
bool waitFor(Predicate predicate, int ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!predicate() && waited.elapsed() < ms) QTest::qWait(50);
  return predicate();
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

TEST(NookjukeEndToEnd, FirstStartOptionsTrayMenuAndExitOnARealDisplay) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) GTEST_SKIP() << "trayer is not installed";
  testing_support::VirtualDisplay x;
  if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start: " << x.errors().toStdString();
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.display());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

  QProcess trayer;
  testing_support::dieWithParent(trayer);
  trayer.setProcessEnvironment(env);
  trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                          QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                                          QStringLiteral("28")});
  if (!trayer.waitForStarted(5000) || trayer.waitForFinished(1000))
    GTEST_SKIP() << "trayer did not start: " << trayer.readAllStandardError().toStdString();

  QProcess child;
  testing_support::dieWithParent(child);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  // No desktop of its own: the wallpaper goes to the root window.
  env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=NookjukeOnDisplay.*")});
  ASSERT_TRUE(child.waitForFinished(120000)) << "the scenario did not end";
  const QString output = QString::fromLocal8Bit(child.readAll());
  trayer.kill();
  trayer.waitForFinished(5000);
  if (output.contains(QStringLiteral("[  SKIPPED ]"))) GTEST_SKIP() << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(NookjukeOnDisplay, Scenario) {
  if (!qEnvironmentVariableIsSet(kChildVariable))
    GTEST_SKIP() << "runs inside NookjukeEndToEnd on a display of its own";
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X display";
  testing_support::TempRoot root;
  qputenv("XDG_CONFIG_HOME", root.file(QStringLiteral("config")).toUtf8());
  testing_support::ScriptedDialogs dialogs;
  media::FakePlayer player;
  sys::QtTrayIcon tray;
  nookjuke::modGeneral::installReporter();
  if (!tray.isAvailable()) GTEST_SKIP() << "the tray host did not come up";

  const QString one = root.write(QStringLiteral("music/01 one.mp3"), testing_support::makeMp3({}));
  const QString two = root.write(QStringLiteral("music/02 two.mp3"), testing_support::makeMp3({}));
  const QString lists = root.file(QStringLiteral("music/lists/"));
  const QString fav = root.write(QStringLiteral("music/lists/fav.m3u"),
                                 "#EXTM3U# \r\n" + one.toUtf8() + "\r\n../02 two.mp3\r\n");
  const QString wall = root.file(QStringLiteral("pics/wall.jpg"));
  QDir().mkpath(root.file(QStringLiteral("pics")));
  QImage colour(64, 64, QImage::Format_RGB32);
  colour.fill(kWallColour);
  ASSERT_TRUE(colour.save(wall, "JPG"));

  QRect iconAtTheBox;
  bool optionsShown = false;
  nookjuke::modGeneral::setOptionsDriver([&](nookjuke::frmOptions& options) {
    optionsShown = true;
    waitFor([&] { return !tray.geometry().isEmpty(); });
    iconAtTheBox = tray.geometry();
    dialogs.answerText(lists);
    options.cmdSetFolder->click();
    dialogs.answerText(fav);
    options.cmdSetFavList->click();
    dialogs.answerText(wall);
    options.cmdSetWallpaper->click();
    options.chkRunAtStartup->click();
  });
  auto w = std::make_unique<nookjuke::frmMain>(&player, &tray);
  ASSERT_TRUE(w->Form_Load());
  nookjuke::modGeneral::setOptionsDriver(nullptr);
  ASSERT_TRUE(optionsShown);
  EXPECT_FALSE(iconAtTheBox.isEmpty()) << "the icon was not embedded in the notification area";
  ASSERT_FALSE(dialogs.prompts().empty());
  EXPECT_TRUE(dialogs.prompts().front().text.startsWith(QStringLiteral("Please select your Favourite Playlist.")));
  EXPECT_EQ(tray.tip(), QStringLiteral("Vexo Agent 0.3"));

  EXPECT_EQ(sys::autostart::read(QStringLiteral("nookjukeTrayApp")), QCoreApplication::applicationFilePath());
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QColor middle = screen.pixelColor(screen.width() / 2, screen.height() / 2);
  EXPECT_TRUE(near(middle, kWallColour)) << middle.name().toStdString();

  // The right button opens the menu.
  const QPoint icon = tray.geometry().center();
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(icon.x()),
                                               QString::number(icon.y()), QStringLiteral("click"), QStringLiteral("3")});
  if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
    EXPECT_TRUE(waitFor([&] { return w->mnuLoadPlaylist->isVisible(); })) << "the menu did not open";
    w->mnuLoadPlaylist->hide();
  }

  EXPECT_EQ(w->mnuPlayFavouriteList->text(), QStringLiteral("fav.m3u"));
  w->mnuPlayFavouriteList->trigger();
  EXPECT_EQ(player.items(), (QStringList{one, two}));
  w->mnuNextTrack->trigger();
  EXPECT_EQ(player.source(), two);
  w->mnuStop->trigger();
  EXPECT_TRUE(player.items().isEmpty());
  EXPECT_TRUE(player.source().isEmpty());

  // The hot keys, with Num Lock on as well: their grabs ignore it.
  if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
    auto press = [](const QString& keys) { QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); };
    press(QStringLiteral("ctrl+Home"));
    EXPECT_TRUE(waitFor([&] { return player.source() == one; })) << "Ctrl+Home did not play the favourite";
    press(QStringLiteral("ctrl+Prior"));
    EXPECT_TRUE(waitFor([&] { return player.source() == two; })) << "Ctrl+Page Up did not move on";
    press(QStringLiteral("Num_Lock"));
    press(QStringLiteral("ctrl+Next"));
    EXPECT_TRUE(waitFor([&] { return player.source() == one; })) << "Ctrl+Page Down with Num Lock";
    press(QStringLiteral("ctrl+Delete"));
    EXPECT_TRUE(waitFor([&] { return !player.playing(); })) << "Ctrl+Delete did not pause";
    press(QStringLiteral("ctrl+End"));
    EXPECT_TRUE(waitFor([&] { return player.items().isEmpty(); })) << "Ctrl+End did not stop";
    press(QStringLiteral("Num_Lock"));
  }

  w->mnuExit->trigger();
  EXPECT_FALSE(tray.isShown());
  sys::SingleInstance next(QStringLiteral("nookjuke"), app::RootFolder);
  EXPECT_TRUE(next.tryLock());
  ::modGeneral::setErrorReporter(nullptr);
}

}  // namespace

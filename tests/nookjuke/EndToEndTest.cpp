// nookjuke on a real X display with a real notification area (trayer under Xvfb): the first
// start embeds the icon, asks for a favourite playlist and opens the options window, where the
// user picks a playlist folder, a favourite list of two tracks, a wallpaper and autostart; then
// the tray menu plays the list, a track and a found playlist, the hot keys steer the player, the
// recent lists outlive a restart, and Exit leaves nothing behind (no icon, lock or key grab).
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

#include <xcb/xcb.h>

#include <cstdlib>

using namespace nookjuke_testing;

namespace {

const char* const kChildVariable = "NOOKJUKE_ON_DISPLAY";
const QColor kWallColour(30, 140, 60);

// Each poll lets the event loop run for 50 ms, so X events and signals reach this process while it
// waits. The predicate is asked once more at the end, so it may run again after it was true and
// must have no effects of its own.
template <class Predicate>
bool waitFor(Predicate predicate, int ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!predicate() && waited.elapsed() < ms) QTest::qWait(50);
  return predicate();
}

// Another X client holding Ctrl+End (with and without Num Lock) on the root window.
class OtherClientGrab {
public:
  // A failed connection or a missing keyboard map returns early and leaves code_ at 0, which ok()
  // reports. The keycode has to be looked up because grabs are made by keycode, while the wanted
  // key is known by its keysym.
  OtherClientGrab() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    // The map is a flat table with keysyms_per_keycode columns for each key, so the index taken is
    // column 0, the key without modifiers. The search ends at the first key that matches.
    for (int code = setup->min_keycode; code <= setup->max_keycode && !code_; ++code)
      if (syms[(code - setup->min_keycode) * map->keysyms_per_keycode] == 0xff57) code_ = static_cast<uint8_t>(code);
    std::free(map);
    // X matches a grab on the exact modifier state, so Ctrl (4) is combined with Caps Lock (2) and
    // the usual Num Lock modifier (16): 4, 20, 6 and 22.
    for (const uint16_t mods : {uint16_t(4), uint16_t(4 | 16), uint16_t(4 | 2), uint16_t(4 | 2 | 16)})
      xcb_grab_key(c_, 1, root_, mods, code_, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // xcb buffers requests, so without the flush the grabs might not have reached the server by
    // the time the program under test asks for the same key.
    xcb_flush(c_);
  }
  // Closing the connection is enough to give the key back, since the server drops a client's grabs
  // with it.
  ~OtherClientGrab() { xcb_disconnect(c_); }
  bool ok() const { return code_ != 0 && !xcb_connection_has_error(c_); }
  // Whether this client can grab the key now (nobody else holds it).
  static bool canGrab(uint32_t keysym) {
    // A connection of its own makes the trial grab come from a different client than the
    // program's, which is what lets the server refuse a key that is still held.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    uint8_t code = 0;
    if (map) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
      for (int k = setup->min_keycode; k <= setup->max_keycode && !code; ++k)
        if (syms[(k - setup->min_keycode) * map->keysyms_per_keycode] == keysym) code = static_cast<uint8_t>(k);
      std::free(map);
    }
    // The checked form waits for the server's answer; a grab held by another client comes back as
    // an error. Only plain Ctrl is tried, without the lock modifiers.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, 4, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool free = code != 0 && error == nullptr;
    std::free(error);
    xcb_disconnect(c);
    return free;
  }

private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  uint8_t code_ = 0;
};

QStringList visibleCaptions(const QVector<QAction*>& items, int from) {
  QStringList texts;
  for (int i = from; i < items.size(); ++i)
    if (items[i]->isVisible()) texts.append(items[i]->text());
  return texts;
}

// JPEG does not keep colours exactly, so each channel may be off by up to 8: for the wallpaper's
// red of 30, 22 to 38 passes.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

TEST(NookjukeEndToEnd, FirstStartOptionsTrayMenuAndExitOnARealDisplay) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) GTEST_SKIP() << "trayer is not installed";
  testing_support::VirtualDisplay x;
  if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start: " << x.errors().toStdString();
  // A fresh runtime folder, open to the owner only, keeps the child's single-instance lock apart
  // from that of a nookjuke running in the user's own session.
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
  // An end within the first second counts as a failed start; when trayer runs well, this wait
  // costs the full second.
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
  // The child is this same test program, narrowed by the filter to the one scenario; the variable
  // set above tells that test that it may run.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=NookjukeOnDisplay.*")});
  ASSERT_TRUE(child.waitForFinished(120000)) << "the scenario did not end";
  const QString output = QString::fromLocal8Bit(child.readAll());
  trayer.kill();
  trayer.waitForFinished(5000);
  // Skips are looked for before the exit code, because googletest ends with 0 for a skipped test
  // too.
  if (output.contains(QStringLiteral("[  SKIPPED ]"))) GTEST_SKIP() << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // An exit code of 0 is not enough, as a filter that matches no test can give it as well; the
  // summary line shows that one test ran and passed.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(NookjukeOnDisplay, Scenario) {
  if (!qEnvironmentVariableIsSet(kChildVariable))
    GTEST_SKIP() << "runs inside NookjukeEndToEnd on a display of its own";
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X display";
  testing_support::TempRoot root;
  // This test has no fixture, so it redirects the config folder and installs the error reporter
  // itself; the runtime folder comes from the environment the parent test set.
  qputenv("XDG_CONFIG_HOME", root.file(QStringLiteral("config")).toUtf8());
  testing_support::ScriptedDialogs dialogs;
  media::FakePlayer player;
  sys::QtTrayIcon tray;
  nookjuke::modGeneral::installReporter();
  if (!tray.isAvailable()) GTEST_SKIP() << "the tray host did not come up";

  const QString one = root.write(QStringLiteral("music/01 one.mp3"), testing_support::makeMp3({}));
  const QString two = root.write(QStringLiteral("music/02 two.mp3"), testing_support::makeMp3({}));
  const QString lists = root.file(QStringLiteral("music/lists/"));
  // The second line is relative to the list's folder: ../02 two.mp3 seen from music/lists is
  // music/02 two.mp3.
  const QString fav = root.write(QStringLiteral("music/lists/fav.m3u"),
                                 "#EXTM3U# \r\n" + one.toUtf8() + "\r\n../02 two.mp3\r\n");
  const QString listA = root.write(QStringLiteral("music/lists/a.m3u"), one.toUtf8() + "\r\n");
  const QString listB = root.write(QStringLiteral("music/lists/x/B.m3u"), two.toUtf8() + "\r\n");
  root.write(QStringLiteral("music/lists/y/c.M3U"), two.toUtf8() + "\r\n");
  const QString wall = root.file(QStringLiteral("pics/wall.jpg"));
  QDir().mkpath(root.file(QStringLiteral("pics")));
  QImage colour(64, 64, QImage::Format_RGB32);
  colour.fill(kWallColour);
  ASSERT_TRUE(colour.save(wall, "JPG"));

  QRect iconAtTheBox;
  bool optionsShown = false;
  // Form_Load opens the options window and this driver acts in the user's place. It runs inside
  // that call, so the tray position it records is the one with the window open. Each text answer
  // is queued before the click whose dialog takes it.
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
  EXPECT_EQ(visibleCaptions(w->mnuPlaylist, 0),
            (QStringList{QStringLiteral("0. a.m3u"), QStringLiteral("1. B.m3u"), QStringLiteral("2. fav.m3u")}));
  EXPECT_EQ(visibleCaptions(w->mnuPlayFavTrack, 0),
            (QStringList{QStringLiteral("1.01 one.mp3"), QStringLiteral("2.02 two.mp3")}));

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
    // An open popup takes keyboard and mouse input, so it is closed before the key presses that
    // follow.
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
    // The call returns when xdotool ends, which may be before the key press has been handled here;
    // hence the waitFor after each press whose effect is checked.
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

  // One of each kind fills the recent lists, which a restart keeps.
  w->mnuPlayFavTrack[1]->trigger();
  EXPECT_EQ(player.source(), two);
  w->mnuPlaylist[1]->trigger();
  EXPECT_EQ(player.items(), QStringList{two});
  EXPECT_EQ(visibleCaptions(w->mnuFileMRU, 1), QStringList{QStringLiteral("1.)  02 two.mp3")});
  // The favourite list was played above and yet only B.m3u appears: playing the favourite through
  // its own menu item does not enter it here.
  EXPECT_EQ(visibleCaptions(w->mnuFileMRU2, 1), QStringList{QStringLiteral("1.)  B.m3u")});

  w->mnuExit->trigger();
  EXPECT_FALSE(tray.isShown());
  {
    // The lock can be taken again only if Exit has let go of it. This holder ends with its block,
    // so the lock is free once more for the next start.
    sys::SingleInstance next(QStringLiteral("nookjuke"), app::RootFolder);
    EXPECT_TRUE(next.tryLock());
  }
  // After Exit every key is free for another program.
  for (const uint32_t keysym : {0xff55u, 0xff56u, 0xff57u, 0xff50u, 0xffffu})
    EXPECT_TRUE(OtherClientGrab::canGrab(keysym)) << std::hex << keysym;

  // The next start, with Ctrl+End held by another program: the recent lists are back, Ctrl+End
  // does nothing and Ctrl+Delete still pauses.
  w.reset();
  // The rival client has to grab first: X refuses a key that another client already holds, and the
  // start below must then carry on without it.
  OtherClientGrab other;
  ASSERT_TRUE(other.ok());
  auto again = std::make_unique<nookjuke::frmMain>(&player, &tray);
  ASSERT_TRUE(again->Form_Load());
  EXPECT_EQ(visibleCaptions(again->mnuFileMRU, 1), QStringList{QStringLiteral("1.)  02 two.mp3")});
  EXPECT_EQ(visibleCaptions(again->mnuFileMRU2, 1), QStringList{QStringLiteral("1.)  B.m3u")});
  if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
    again->mnuPlayFavouriteList->trigger();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+End")});
    // Nothing is expected to happen, so there is no condition to wait for; a fixed 300 ms gives a
    // wrong reaction time to show.
    QTest::qWait(300);
    EXPECT_EQ(player.source(), one);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Delete")});
    EXPECT_TRUE(waitFor([&] { return !player.playing(); })) << "Ctrl+Delete did not pause";
    // The tracks are still loaded, which tells a pause from a stop: a stop empties the list.
    EXPECT_FALSE(player.items().isEmpty());
  }
  again->mnuExit->trigger();
  ::modGeneral::setErrorReporter(nullptr);
}

}  // namespace

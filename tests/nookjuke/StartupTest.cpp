// nookjuke's start-up, its tray menu and its end, on the fake tray and player.

#include "NookjukeFixture.h"

#include "core/AppGlobals.h"
#include "platform/system/SingleInstance.h"

#include <QAction>
#include <QMenu>

using namespace nookjuke_testing;

namespace {

// Takes nookjuke's main window from Form_Load to its end, with a fake tray, player and dialogs,
// and checks menus, messages and settings on the way. Form_Load returns false when the program
// must not go on, because another copy holds the lock or there is no notification area. Without a
// favourite playlist it asks for one and opens the options window, so tests that need a quiet
// start store an existing playlist first. Menu actions act on the player, and leaving must give
// back the icon, the player and the lock.
TEST_F(NookjukeTest, FirstStartAsksForAFavouriteAndGoesOn) {
  bool optionsShown = false;
  // The options window opens inside Form_Load, so its checks have to be handed over beforehand.
  // The flag proves that they ran at all.
  nookjuke::modGeneral::setOptionsDriver([&](nookjuke::frmOptions& options) {
    optionsShown = true;
    // The start-up's box came first.
    EXPECT_EQ(boxes(), QStringList{QStringLiteral(
                           "Please select your Favourite Playlist.\r\nYour favourite list will be loaded for easy access.")});
    EXPECT_EQ(options.chkUseWallpaper->isChecked(), false);
  });
  auto w = window();
  ASSERT_TRUE(w->Form_Load());
  EXPECT_TRUE(optionsShown);
  EXPECT_TRUE(tray.isShown());
  EXPECT_EQ(tray.tip(), QStringLiteral("Vexo Agent 0.3"));
  EXPECT_EQ(tray.menu(), w->mnuLoadPlaylist);
  EXPECT_FALSE(w->isVisible());
  // Nothing in this test sets the value; the first start stores the 0 itself.
  EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("usewallpaper")), QStringLiteral("0"));
  EXPECT_EQ(dialogs.prompts().front().icon, ui::Icon::Information);
  // Empty lists: each submenu holds its item 0 with an empty caption, and choosing it plays nothing.
  ASSERT_EQ(w->mnuPlaylist.size(), 1);
  ASSERT_EQ(w->mnuPlayFavTrack.size(), 1);
  EXPECT_EQ(w->mnuPlaylist[0]->text(), QString());
  EXPECT_EQ(w->mnuPlayFavTrack[0]->text(), QString());
  w->mnuPlayFavTrack[0]->trigger();
  w->mnuPlaylist[0]->trigger();
  w->mnuPlayFavouriteList->trigger();
  EXPECT_TRUE(player.items().isEmpty());
  // Still the one message from the start, so the three triggers above failed silently.
  EXPECT_EQ(dialogs.prompts().size(), 1u);
}

TEST_F(NookjukeTest, SecondCopyEndsAtOnceWithoutAnIcon) {
  // Plays the part of the first copy. It locks the same name and root folder as the program and
  // has to hold the lock while Form_Load runs.
  sys::SingleInstance running(QStringLiteral("nookjuke"), app::RootFolder);
  ASSERT_TRUE(running.tryLock());
  auto w = window();
  EXPECT_FALSE(w->Form_Load());
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Program Already Running.")});
  EXPECT_EQ(dialogs.prompts().front().icon, ui::Icon::Warning);
  EXPECT_EQ(tray.adds(), 0);
  // The lock has to be tried before the settings are set up, or a refused second copy would leave
  // a file behind.
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("nookjuke.ini"))));
}

TEST_F(NookjukeTest, NoNotificationAreaSaysSoAndEnds) {
  tray.setAvailable(false);
  auto w = window();
  EXPECT_FALSE(w->Form_Load());
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().front().contains(QStringLiteral("notification area")));
  EXPECT_EQ(tray.adds(), 0);
  // The lock is not kept by a program that ended.
  sys::SingleInstance next(QStringLiteral("nookjuke"), app::RootFolder);
  // The window object still exists here, so the failed Form_Load has to release the lock itself.
  EXPECT_TRUE(next.tryLock());
}

TEST_F(NookjukeTest, MenusNumberExistingEntriesWithoutGaps) {
  const QString fav = root.write(QStringLiteral("lists/fav.m3u"), "#EXTM3U# \r\n");
  ::modIni::UseINIFile(root.file(QStringLiteral("nookjuke.ini")));
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("FavPlayList"), fav);
  auto w = window();
  ASSERT_TRUE(w->Form_Load());
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_EQ(w->mnuPlayFavouriteList->text(), QStringLiteral("fav.m3u"));

  const QString a = root.write(QStringLiteral("lists/a.m3u"), "x\r\n");
  const QString b = root.write(QStringLiteral("lists/sub/b.m3u"), "x\r\n");
  const QString c = root.write(QStringLiteral("lists/c.m3u"), "x\r\n");
  QFile::remove(b);  // deleted between the search and the menu
  // Paths count from 1 and entry 0 is unused, so a count of 3 goes with a list of four.
  w->PlayLists = {QString(), a, b, c};
  w->PlayListCount = 3;
  // The order matters: the items are made, then hidden, then the ones with an existing file are
  // filled and shown. The third item, left over because b.m3u is gone, stays hidden.
  w->Load_PlayListMenuArray();
  w->Hide_PlayListMenu();
  w->Setup_PlayListMenu();
  ASSERT_EQ(w->mnuPlaylist.size(), 3);
  EXPECT_EQ(w->mnuPlaylist[0]->text(), QStringLiteral("0. a.m3u"));
  // c.m3u is path 3 but gets number 1, as the captions start at 0 and a missing file uses up no
  // number. The favourite tracks below are numbered from 1.
  EXPECT_EQ(w->mnuPlaylist[1]->text(), QStringLiteral("1. c.m3u"));
  // The caption shows just the file name, so the full path travels in the action's data.
  EXPECT_EQ(w->mnuPlaylist[1]->data().toString(), c);
  EXPECT_FALSE(w->mnuPlaylist[2]->isVisible());

  const QString x = track(QStringLiteral("music/x.mp3"));
  const QString y = track(QStringLiteral("music/y.mp3"));
  nookjuke::modGeneral::FavTracks = {QString(), x, y};
  w->Load_FavTrackMenuArray(2);
  w->Setup_FavTrackMenu(2);
  ASSERT_EQ(w->mnuPlayFavTrack.size(), 2);
  EXPECT_EQ(w->mnuPlayFavTrack[0]->text(), QStringLiteral("1.x.mp3"));
  EXPECT_EQ(w->mnuPlayFavTrack[1]->text(), QStringLiteral("2.y.mp3"));
  w->mnuPlayFavTrack[1]->trigger();
  EXPECT_EQ(player.source(), y);
  w->mnuPlaylist[1]->trigger();  // a playlist of nothing playable: the player's box
  // y was loaded a moment ago, so the empty list shows that a playlist without playable entries
  // still clears the player.
  EXPECT_TRUE(player.items().isEmpty());

  // The two builders report their own failures and the start-up goes on.
  dialogs.clear();
  // FavTracks ends at index 2, so asking for five tracks runs past it. The error ends in a box and
  // does not leave the call.
  w->Setup_FavTrackMenu(5);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Setup_FavTrackMenu()\r\n\r\nSubscript out of range\r\nERROR CODE:  9")});
}

TEST_F(NookjukeTest, TrayMenuItemsSteerThePlayerAndExitReleasesEverything) {
  const QString a = track(QStringLiteral("music/a.mp3"));
  const QString b = track(QStringLiteral("music/b.mp3"));
  // One full path and one bare name; b.mp3 is looked for beside the playlist, so both come out as
  // full paths.
  const QString fav = root.write(QStringLiteral("music/fav.m3u"), "#EXTM3U# \r\n" + a.toUtf8() + "\r\nb.mp3\r\n");
  ::modIni::UseINIFile(root.file(QStringLiteral("nookjuke.ini")));
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("FavPlayList"), fav);
  auto w = window();
  ASSERT_TRUE(w->Form_Load());
  w->mnuPlayFavouriteList->trigger();
  EXPECT_EQ(player.items(), (QStringList{a, b}));
  EXPECT_EQ(player.source(), a);
  w->mnuNextTrack->trigger();
  EXPECT_EQ(player.source(), b);
  w->mnuPreviousTrack->trigger();
  EXPECT_EQ(player.source(), a);
  w->mnuPause->trigger();
  EXPECT_FALSE(player.playing());
  w->mnuStop->trigger();
  EXPECT_TRUE(player.items().isEmpty());
  EXPECT_TRUE(player.source().isEmpty());
  EXPECT_TRUE(boxes().isEmpty());

  w->mnuFileMRU[1]->trigger();  // an empty recent item plays nothing
  EXPECT_TRUE(player.items().isEmpty());

  // Loads the player again, so that Exit has something to clear.
  w->mnuPlayFavouriteList->trigger();
  w->mnuExit->trigger();
  EXPECT_TRUE(w->unloaded());
  EXPECT_FALSE(tray.isShown());
  EXPECT_TRUE(player.source().isEmpty());
  sys::SingleInstance next(QStringLiteral("nookjuke"), app::RootFolder);
  EXPECT_TRUE(next.tryLock());
}

TEST_F(NookjukeTest, WallpaperIsAppliedAtStartOnlyWhenAskedFor) {
  const QString fav = root.write(QStringLiteral("lists/fav.m3u"), "#EXTM3U# \r\n");
  const QString wall = picture(QStringLiteral("pics/wall.jpg"), Qt::red);
  ::modIni::UseINIFile(root.file(QStringLiteral("nookjuke.ini")));
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("FavPlayList"), fav);
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("Wallpaper"), wall);
  // The numbers 1 and 2 count as on; 0 and a text that is no number count as off.
  const struct {
    const char* use;
    bool applied;
  } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.use);
    ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("usewallpaper"), QString::fromLatin1(c.use));
    // The same desktop records every round. Commands left from the first row would make the 0 row
    // look applied.
    desktop.commands.clear();
    auto w = window();
    ASSERT_TRUE(w->Form_Load());
    EXPECT_EQ(!desktop.commands.isEmpty(), c.applied);
    // Ends this round's copy, since the next Form_Load needs the lock it holds.
    w->Form_Unload();
  }
}

}  // namespace

// nookjuke's two player routines on the fake player.

#include "NookjukeFixture.h"

#include "nookjuke/modHotKey.h"

using namespace nookjuke_testing;
using nookjuke::modGeneral::Play_control;
using nookjuke::modGeneral::Play_File;

namespace {

class PlayerControlTest : public NookjukeTest {
protected:
  PlayerControlTest() { nookjuke::modGeneral::setPlayer(&player); }
  ~PlayerControlTest() override { nookjuke::modGeneral::setPlayer(nullptr); }
};

TEST_F(PlayerControlTest, PlayFileOpensTracksAndPlaylistsAndSaysWhatFails) {
  Play_File(QString());
  Play_File(root.file(QStringLiteral("missing.mp3")));
  EXPECT_TRUE(player.items().isEmpty());
  EXPECT_TRUE(boxes().isEmpty());

  const QString a = track(QStringLiteral("music/a.mp3"));
  const QString b = track(QStringLiteral("music/b.mp3"));
  const QString c = track(QStringLiteral("music/c.mp3"));
  Play_File(c);
  EXPECT_EQ(player.source(), c);
  // A playlist chosen while a track plays replaces it.
  const QString list = root.write(QStringLiteral("music/list.m3u"), "#EXTM3U# \r\na.mp3\r\n" + b.toUtf8() + "\r\n");
  Play_File(list);
  EXPECT_EQ(player.items(), (QStringList{a, b}));
  EXPECT_EQ(player.source(), a);
  EXPECT_TRUE(boxes().isEmpty());

  // A file the player refuses, and a failure while it plays, show Play_File's box.
  player.refuse(c);
  Play_File(c);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0], QStringLiteral("75\r\nCannot play ") + c + QStringLiteral(": the file cannot be played.Play_File()"));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("nookjuke"));
  Q_EMIT player.errorOccurred(QStringLiteral("Could not decode"));
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes()[1], QStringLiteral("75\r\nCould not decodePlay_File()"));
  // A playlist with nothing to play in it.
  const QString empty = root.write(QStringLiteral("music/empty.m3u"), "#EXTM3U# \r\nnothing.mp3\r\n");
  Play_File(empty);
  ASSERT_EQ(boxes().size(), 3);
  EXPECT_TRUE(boxes()[2].startsWith(QStringLiteral("53\r\n")));
  EXPECT_TRUE(boxes()[2].endsWith(QStringLiteral("Play_File()")));
}

TEST_F(PlayerControlTest, CommandCodes) {
  const QString a = track(QStringLiteral("music/a.mp3"));
  const QString b = track(QStringLiteral("music/b.mp3"));
  Play_File(root.write(QStringLiteral("music/list.m3u"), "a.mp3\r\nb.mp3\r\n"));
  Play_control(0);
  Play_control(5);
  EXPECT_EQ(player.source(), a);
  EXPECT_TRUE(player.playing());
  Play_control(3);  // before the first: nothing
  EXPECT_EQ(player.source(), a);
  Play_control(2);
  EXPECT_EQ(player.source(), b);
  Play_control(2);  // past the last: nothing
  EXPECT_EQ(player.source(), b);
  Play_control(4);
  EXPECT_FALSE(player.playing());
  Play_control(4);  // pause on a paused player resumes
  EXPECT_TRUE(player.playing());
  Play_control(4);
  Play_control(3);  // another item plays; the next pause pauses it
  EXPECT_EQ(player.source(), a);
  EXPECT_TRUE(player.playing());
  Play_control(4);
  EXPECT_FALSE(player.playing());

  Play_control(1);
  EXPECT_TRUE(player.source().isEmpty());
  EXPECT_TRUE(player.items().isEmpty());
  // Nothing loaded: next, previous and pause have nothing to act on.
  Play_control(2);
  Play_control(3);
  Play_control(4);
  EXPECT_TRUE(player.source().isEmpty());
  EXPECT_FALSE(player.playing());
  EXPECT_TRUE(boxes().isEmpty());
}

}  // namespace

namespace {

TEST_F(PlayerControlTest, HotKeyIdsRunTheirCommands) {
  const QString a = track(QStringLiteral("music/a.mp3"));
  const QString b = track(QStringLiteral("music/b.mp3"));
  const QString list = root.write(QStringLiteral("music/list.m3u"), "a.mp3\r\nb.mp3\r\n");
  nookjuke::modGeneral::FavPlayList = list;
  using nookjuke::modHotKey::HotKey_Pressed;
  HotKey_Pressed(0);
  HotKey_Pressed(6);
  EXPECT_TRUE(player.items().isEmpty());
  HotKey_Pressed(4);  // the favourite playlist
  EXPECT_EQ(player.source(), a);
  HotKey_Pressed(1);  // next
  EXPECT_EQ(player.source(), b);
  HotKey_Pressed(2);  // previous
  EXPECT_EQ(player.source(), a);
  HotKey_Pressed(5);  // pause
  EXPECT_FALSE(player.playing());
  HotKey_Pressed(3);  // stop
  EXPECT_TRUE(player.items().isEmpty());
  // The favourite as it is now, not as the menu was built.
  const QString other = root.write(QStringLiteral("music/other.m3u"), "b.mp3\r\n");
  nookjuke::modGeneral::FavPlayList = other;
  HotKey_Pressed(4);
  EXPECT_EQ(player.items(), QStringList{b});
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(NookjukeTest, HotKeysAreRegisteredInOrderAndReleasedAtExit) {
  const QString fav = root.write(QStringLiteral("lists/fav.m3u"), "#EXTM3U# \r\n");
  ::modIni::UseINIFile(root.file(QStringLiteral("nookjuke.ini")));
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("FavPlayList"), fav);
  auto w = window();
  ASSERT_TRUE(w->Form_Load());
  // Offscreen there is nothing to grab, yet every key took its id.
  EXPECT_EQ(nookjuke::modHotKey::IdCounter(), 5);
  EXPECT_TRUE(nookjuke::modHotKey::Hooked());
  EXPECT_EQ(nookjuke::modHotKey::ModifierName(), QStringLiteral("Ctrl"));
  EXPECT_EQ(nookjuke::modHotKey::KeyText(), QString(QChar(0x2E)));
  EXPECT_FALSE(nookjuke::modHotKey::IsGrabbed(1));
  w->mnuExit->trigger();
  EXPECT_EQ(nookjuke::modHotKey::IdCounter(), 0);
  EXPECT_FALSE(nookjuke::modHotKey::Hooked());
  nookjuke::modHotKey::Release_HotKeys(w.get());  // twice is harmless
  EXPECT_EQ(nookjuke::modHotKey::IdCounter(), 0);
}

}  // namespace

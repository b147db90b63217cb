#include "platform/media/FakePlayer.h"
#include "platform/media/QtPlayer.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/TempRoot.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::TempRoot;

namespace {

QString writeTrack(const TempRoot& root, const QString& name, int frames = 3) {
  testing_support::Mp3Tags tags;
  tags.frames = frames;
  return root.write(name, testing_support::makeMp3(tags));
}

TEST(M3uTest, SkipsCommentsEmptyLinesAndMissingFilesAndResolvesRelativeEntries) {
  TempRoot root;
  const QString a = writeTrack(root, QStringLiteral("music/a.mp3"));
  const QString b = writeTrack(root, QStringLiteral("other/b b.mp3"));
  const QString list = root.write(QStringLiteral("music/list.m3u"),
                                  "#EXTM3U\r\n#EXTINF:3,A\r\na.mp3\r\n\r\nmissing.mp3\n../other/b b.mp3\r" +
                                      b.toUtf8() + "\r\n");
  EXPECT_EQ(media::readM3u(list), (QStringList{a, b, b}));
  EXPECT_TRUE(media::readM3u(root.file(QStringLiteral("none.m3u"))).isEmpty());
}

TEST(M3uTest, PlsEntriesAndEmptyFilesAndItemNames) {
  TempRoot root;
  const QString a = writeTrack(root, QStringLiteral("music/a.b.mp3"));
  root.write(QStringLiteral("music/empty.mp3"), "");
  const QString pls = root.write(QStringLiteral("music/list.PLS"),
                                 "[playlist]\r\nFile1=a.b.mp3\r\nTitle1=A\r\nFile2=empty.mp3\r\nFilex=a.b.mp3\r\n"
                                 "NumberOfEntries=2\r\nVersion=2\r\n");
  EXPECT_TRUE(media::isPlaylist(pls));
  EXPECT_EQ(media::readPlaylist(pls), QStringList{a});
  EXPECT_EQ(media::readM3u(root.write(QStringLiteral("music/l.m3u"), "empty.mp3\r\n")), QStringList{});
  bool ok = true;
  media::readPlaylist(root.file(QStringLiteral("none.pls")), &ok);
  EXPECT_FALSE(ok);
  media::FakePlayer player;
  ASSERT_TRUE(player.open(pls));
  EXPECT_EQ(player.itemName(0), QStringLiteral("a.b"));
  EXPECT_EQ(player.itemName(1), QString());
}

TEST(PlayerTest, StatesAndSeeking) {
  TempRoot root;
  const QString a = writeTrack(root, QStringLiteral("a.mp3"));
  media::FakePlayer player;
  QSignalSpy states(&player, &media::Player::stateChanged);
  ASSERT_TRUE(player.open(a));
  EXPECT_EQ(player.state(), media::Player::State::Playing);
  player.seek(2500);
  EXPECT_EQ(player.position(), 2500);
  player.pause();
  EXPECT_EQ(player.state(), media::Player::State::Paused);
  player.play();
  player.finishItem();  // the end of the list stops the player
  EXPECT_EQ(player.state(), media::Player::State::Stopped);
  player.seek(1000);  // nothing to seek in
  EXPECT_EQ(player.position(), 0);
  player.play();  // starts the current item again
  EXPECT_EQ(player.source(), a);
  EXPECT_EQ(states.count(), 5);
}

TEST(PlayerTest, OpenReplacesTheListAdvancesAndEndsTheStream) {
  TempRoot root;
  const QString a = writeTrack(root, QStringLiteral("a.mp3"));
  const QString b = writeTrack(root, QStringLiteral("b.mp3"));
  const QString c = writeTrack(root, QStringLiteral("c.mp3"));
  const QString list = root.write(QStringLiteral("list.M3U"), "a.mp3\r\nb.mp3\r\n");
  media::FakePlayer player;
  QSignalSpy started(&player, &media::Player::itemStarted);
  QSignalSpy ended(&player, &media::Player::endOfStream);

  ASSERT_TRUE(player.open(c));
  ASSERT_TRUE(player.open(list));
  EXPECT_EQ(player.items(), (QStringList{a, b}));
  EXPECT_EQ(player.source(), a);
  player.setPosition(1500);
  EXPECT_EQ(player.position(), 1500);

  player.finishItem();  // auto-advance
  EXPECT_EQ(player.currentIndex(), 1);
  EXPECT_EQ(player.source(), b);
  EXPECT_EQ(player.position(), 0);
  player.finishItem();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(started.count(), 3);

  EXPECT_TRUE(player.previous());
  EXPECT_EQ(player.source(), a);
  EXPECT_FALSE(player.previous());
  EXPECT_TRUE(player.playItem(1));
  player.pause();
  EXPECT_FALSE(player.playing());
  player.play();
  EXPECT_TRUE(player.playing());
  player.stop();
  EXPECT_TRUE(player.source().isEmpty());
  EXPECT_EQ(player.position(), 0);
}

TEST(PlayerTest, MissingOrRefusedFilesFailWithAText) {
  TempRoot root;
  const QString a = writeTrack(root, QStringLiteral("a.mp3"));
  media::FakePlayer player;
  EXPECT_FALSE(player.open(root.file(QStringLiteral("missing.mp3"))));
  EXPECT_FALSE(player.errorText().isEmpty());
  EXPECT_FALSE(player.open(root.write(QStringLiteral("empty.m3u"), "# nothing\r\n")));
  player.refuse(a);
  EXPECT_FALSE(player.open(a));
  EXPECT_EQ(player.errorText(), "Cannot play " + a + ": the file cannot be played.");
  EXPECT_TRUE(player.source().isEmpty());
}

// A list with a bad entry of each kind between two good tracks: each bad one is passed over and
// named in the order met, the last track plays and is heard, and the player says it plays. Then
// a list of bad entries only stops once, says that nothing of it played, and loops nowhere.
TEST(PlayerTest, UnplayableItemsArePassedOverAndNamed) {
  TempRoot root;
  const QString first = writeTrack(root, QStringLiteral("list/first.mp3"));
  const QString refused = writeTrack(root, QStringLiteral("list/refused.mp3"));
  const QString failing = writeTrack(root, QStringLiteral("list/failing.mp3"));
  const QString silent = writeTrack(root, QStringLiteral("list/silent.mp3"));
  const QString last = writeTrack(root, QStringLiteral("list/last.mp3"));
  const QString missing = root.file(QStringLiteral("list/missing.mp3"));
  const QString list = root.write(QStringLiteral("list/list.m3u"),
                                  "first.mp3\r\nrefused.mp3\r\nmissing.mp3\r\nfailing.mp3\r\nsilent.mp3\r\nlast.mp3\r\n");
  media::FakePlayer player;
  player.refuse(refused);
  player.holdBack(failing);
  player.holdBack(silent);
  QStringList errors, heard;
  QObject::connect(&player, &media::Player::errorOccurred, [&](const QString& text) { errors << text; });
  QObject::connect(&player, &media::Player::itemHeard, [&](int, const QString& path) { heard << path; });
  QSignalSpy ended(&player, &media::Player::endOfStream);

  ASSERT_TRUE(player.open(list));
  EXPECT_EQ(player.items(), (QStringList{first, refused, failing, silent, last}));
  player.finishItem();  // first played through; refused is passed over at its start
  EXPECT_EQ(player.currentItem(), failing);
  player.failItem(QStringLiteral("Could not determine type of stream."));
  EXPECT_EQ(player.currentItem(), silent);
  player.finishItem();  // ends before any of it was heard
  EXPECT_EQ(player.currentItem(), last);
  EXPECT_EQ(player.state(), media::Player::State::Playing);
  EXPECT_EQ(heard, (QStringList{first, last}));
  EXPECT_EQ(errors, (QStringList{"Cannot play " + missing + ": the file is missing or empty.",
                                 "Cannot play " + refused + ": the file cannot be played.",
                                 "Cannot play " + failing + ": Could not determine type of stream.",
                                 "Cannot play " + silent + ": it holds no audio."}));
  player.finishItem();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(player.state(), media::Player::State::Stopped);
  EXPECT_EQ(errors.size(), 4);

  // Bad entries only: each named once, then one word for the list, stopped.
  errors.clear();
  const QString bad = root.write(QStringLiteral("list/bad.m3u"), "failing.mp3\r\nrefused.mp3\r\nsilent.mp3\r\n");
  ASSERT_TRUE(player.open(bad));
  player.failItem(QStringLiteral("Internal data stream error."));
  player.finishItem();
  EXPECT_EQ(player.state(), media::Player::State::Stopped);
  EXPECT_EQ(ended.count(), 2);
  EXPECT_EQ(errors, (QStringList{"Cannot play " + failing + ": Internal data stream error.",
                                 "Cannot play " + refused + ": the file cannot be played.",
                                 "Cannot play " + silent + ": it holds no audio.",
                                 "None of the files of " + bad + " could be played."}));
  // A list none of whose items starts fails its open with that word.
  errors.clear();
  const QString refusedOnly = root.write(QStringLiteral("list/refused.m3u"), "refused.mp3\r\nrefused.mp3\r\n");
  EXPECT_FALSE(player.open(refusedOnly));
  EXPECT_EQ(player.errorText(), "None of the files of " + refusedOnly + " could be played.");
  EXPECT_EQ(errors.size(), 2);
  EXPECT_EQ(player.state(), media::Player::State::Stopped);
}

// The real backend, once: a generated 3 s MP3 plays and its position advances.
TEST(QtPlayerSmokeTest, PositionAdvancesOnARealMp3) {
  TempRoot root;
  const QString track = writeTrack(root, QStringLiteral("three seconds.mp3"), 115);
  media::QtPlayer player;
  QString failure;
  QObject::connect(&player, &media::Player::errorOccurred, [&](const QString& text) { failure = text; });
  ASSERT_TRUE(player.open(track));
  QElapsedTimer clock;
  clock.start();
  while (player.position() < 300 && failure.isEmpty() && clock.elapsed() < 5000) QTest::qWait(50);
  if (!failure.isEmpty()) GTEST_SKIP() << "the media backend cannot decode the MP3: " << failure.toStdString();
  if (player.position() == 0 && player.mediaPlayer()->mediaStatus() != QMediaPlayer::BufferedMedia)
    GTEST_SKIP() << "the media backend did not start the MP3 within 5 s";
  EXPECT_GT(player.position(), 0);
  if (player.duration() > 0) EXPECT_NEAR(player.duration(), 3000, 300);
  player.stop();
  EXPECT_EQ(player.position(), 0);
}

}  // namespace

// The real backend through a playlist of two 2 s MP3s: the first plays, then the second
// becomes current by itself.
TEST(QtPlayerSmokeTest, ThePlaylistAdvancesToTheSecondTrack) {
  TempRoot root;
  const QString first = writeTrack(root, QStringLiteral("first.mp3"), 77);
  const QString second = writeTrack(root, QStringLiteral("second.mp3"), 77);
  const QString list = root.write(QStringLiteral("two.m3u"), "first.mp3\r\nsecond.mp3\r\n");
  media::QtPlayer player;
  QString failure;
  QObject::connect(&player, &media::Player::errorOccurred, [&](const QString& text) { failure = text; });
  ASSERT_TRUE(player.open(list));
  QElapsedTimer clock;
  clock.start();
  while (player.position() < 300 && failure.isEmpty() && clock.elapsed() < 5000) QTest::qWait(50);
  if (!failure.isEmpty()) GTEST_SKIP() << "the media backend cannot decode the MP3: " << failure.toStdString();
  if (player.position() == 0) GTEST_SKIP() << "the media backend did not start the MP3 within 5 s";
  EXPECT_EQ(player.currentItem(), first);
  while (player.currentIndex() < 1 && failure.isEmpty() && clock.elapsed() < 10000) QTest::qWait(50);
  EXPECT_EQ(player.currentItem(), second) << failure.toStdString();
  player.stop();
}

// The real backend through a list of a good track, a bad entry of each kind a user's lists hold
// (noise of a track's size, an MP3 holding only a tag, a text file reached by "../", a missing
// file) and a good track: the bad ones are named, each once, and the last track is heard.
TEST(QtPlayerSmokeTest, BadEntriesArePassedOverAndTheLastTrackPlays) {
  TempRoot root;
  const QString first = writeTrack(root, QStringLiteral("music/list/first.mp3"), 40);
  // Ten seconds: a machine that holds up the test's event loop must not let the track end
  // between its first heard moment and the look at the player's state.
  const QString last = writeTrack(root, QStringLiteral("music/list/last.mp3"), 400);
  QByteArray noise(int(QFileInfo(last).size()), Qt::Uninitialized);
  QRandomGenerator noiseSource(63);
  for (char& byte : noise) byte = char(noiseSource.bounded(256));
  const QString damaged = root.write(QStringLiteral("music/list/damaged.mp3"), noise);
  testing_support::Mp3Tags tagOnly;
  tagOnly.frames = 0;
  const QString download = root.write(QStringLiteral("music/list/download.mp3"), testing_support::makeMp3(tagOnly));
  const QString text = root.write(QStringLiteral("notes/readme.txt"), "Not music at all, only words.\n");
  const QString list = root.write(QStringLiteral("music/list/list.m3u"),
                                  "first.mp3\r\ndamaged.mp3\r\ndownload.mp3\r\n../../notes/readme.txt\r\n"
                                  "gone.mp3\r\nlast.mp3\r\n");
  media::QtPlayer player;
  QStringList errors, heard;
  QObject::connect(&player, &media::Player::errorOccurred, [&](const QString& error) { errors << error; });
  QObject::connect(&player, &media::Player::itemHeard, [&](int, const QString& path) { heard << path; });
  ASSERT_TRUE(player.open(list));
  QElapsedTimer clock;
  clock.start();
  while (heard.isEmpty() && errors.size() < 2 && clock.elapsed() < 10000) QTest::qWait(50);
  if (heard.isEmpty()) GTEST_SKIP() << "the media backend does not play the MP3 here: " << errors.join(" ").toStdString();
  while (!heard.contains(last) && clock.elapsed() < 30000) QTest::qWait(50);
  EXPECT_EQ(heard, (QStringList{first, last})) << errors.join("\n").toStdString();
  EXPECT_EQ(player.currentItem(), last);
  EXPECT_EQ(player.state(), media::Player::State::Playing);
  ASSERT_EQ(errors.size(), 4) << errors.join("\n").toStdString();
  EXPECT_EQ(errors[0], "Cannot play " + root.file(QStringLiteral("music/list/gone.mp3")) + ": the file is missing or empty.");
  const QString named[] = {damaged, download, text};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(errors[i + 1].startsWith("Cannot play " + named[i] + ": ")) << errors[i + 1].toStdString();
  player.stop();
}

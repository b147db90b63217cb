// The timed lyrics: parsing, search by time, the tick and the countdown, the lyrics panel and
// the now-playing combo over the fake player.

#include "platform/media/FakePlayer.h"
#include "playback/MediaPlayerControl.h"
#include "playback/PlayerPanel.h"
#include "playback/clsLyrics.h"
#include "playback/modMediaPlayerPlaylist.h"
#include "tests/playback/FakePanel.h"
#include "tests/support/TempRoot.h"
#include "tests/support/ThreadStopwatch.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using testing_support::RootTest;

TEST(LyricsTimeTest, TimesAndTags) {
  EXPECT_EQ(clsLyrics::GetThisTime(3725), "02:05");
  EXPECT_EQ(clsLyrics::GetThisTime(0), "00:00");
  EXPECT_EQ(clsLyrics::GetThisTime(65), "01:05");
  struct Row {
    const char* tag;
    int seconds;
    bool ok;
  };
  // Stamps give their whole seconds (hundredths ignored); any other tag is no time.
  for (const Row& row : {Row{"[00:05]", 5, true}, Row{"[01:30]", 90, true}, Row{"[60:00]", 3600, true},
                         Row{"[99:59.99]", 5999, true}, Row{"[00:12.50]", 12, true}, Row{"[00:13.99]", 13, true},
                         Row{"[1:05]", 0, false}, Row{"[0.5:00]", 0, false}, Row{"[ar:x]", 0, false}, Row{"[]", 0, false},
                         Row{"[00:1e300]", 0, false}, Row{"[-1:00]", 0, false}, Row{"[nan:00]", 0, false},
                         Row{"[1440:00]", 0, false}, Row{"[00:05] ", 0, false}}) {
    SCOPED_TRACE(row.tag);
    bool ok = !row.ok;
    EXPECT_EQ(modGeneral::Get_TagSeconds(row.tag, &ok), row.seconds);
    EXPECT_EQ(ok, row.ok);
  }
  EXPECT_EQ(clsLyrics::GetFile("/music/a.mp3"), "a.mp3");
  EXPECT_EQ(clsLyrics::getPath("/music/a.mp3"), "/music/");
  EXPECT_EQ(clsLyrics::getPath("stream"), "");
}

class LyricsFileTest : public RootTest {
protected:
  clsLyrics lyrics;
  QString track(const QString& lrc) {
    const QString mp3 = root.write("music/song.mp3", QByteArray(100, 'x'));
    root.write("music/song.lrc", lrc.toUtf8());
    return mp3;
  }
};

TEST_F(LyricsFileTest, ParsesEveryTagAsAnEntryInFileOrder) {
  ASSERT_TRUE(lyrics.Read_Lyrics(track("[ar:Someone]\r\n\r\n[00:12][00:40]Chorus\r\n [00:20]Blank first\r\n"
                                       "no tag at all\r\n[00:12.50]Hundredths\r\n[1:05]Short\r\n")));
  EXPECT_EQ(lyrics.rows(), (QStringList{"[ar:Someone] ", "[00:12] Chorus", "[00:40] Chorus", " [00:20] Blank first",
                                        "[00:12.50] Hundredths", "[1:05] Short"}));
  EXPECT_EQ(lyrics.SearchForTime(12), "Chorus");
  EXPECT_EQ(lyrics.currentline, 2);
  EXPECT_EQ(lyrics.SearchForTime(40), "Chorus");
  EXPECT_EQ(lyrics.currentline, 3);
  for (int never : {20, 65, 0, 3612}) EXPECT_EQ(lyrics.SearchForTime(never), "") << never;
  EXPECT_EQ(lyrics.currentline, 3);

  // No lyrics: false, and the entries of the previous song stay.
  EXPECT_FALSE(lyrics.Read_Lyrics(root.write("music/other.mp3", "x")));
  EXPECT_FALSE(lyrics.Read_Lyrics("no folder"));
  EXPECT_EQ(lyrics.entryCount(), 6);
  // A file of lines without "]" is read and gives no entries.
  ASSERT_TRUE(lyrics.Read_Lyrics(track("just words\r\nmore words\r\n")));
  EXPECT_EQ(lyrics.entryCount(), 0);
  EXPECT_EQ(lyrics.SearchForTime(0), "");
}

// A file far larger than any song: read whole and in one pass. 400,000 stamped lines, and one
// line of 1.4 million stamps (a file of 10 MB): every entry is there and a search by time finds
// the first of its stamp at once.
TEST_F(LyricsFileTest, LargeFilesReadWhole) {
  QString many;
  many.reserve(400000 * 16);
  for (int i = 0; i < 400000; ++i)
    many += u'[' + clsLyrics::GetThisTime(i % 3600) + QStringLiteral("]line ") + QString::number(i) + QStringLiteral("\r\n");
  ASSERT_TRUE(lyrics.Read_Lyrics(track(many)));
  EXPECT_EQ(lyrics.entryCount(), 400000);
  EXPECT_EQ(lyrics.SearchForTime(0), "line 0");
  EXPECT_EQ(lyrics.SearchForTime(3599), "line 3599");
  EXPECT_EQ(lyrics.Get_NextLine(3595), "line 3595");
  EXPECT_EQ(lyrics.nPos, 3596);

  QString one;
  one.reserve(1400000 * 7 + 8);
  for (int i = 0; i < 1400000; ++i) one += u'[' + clsLyrics::GetThisTime(i % 3600) + u']';
  one += QStringLiteral("la\r\n");
  ASSERT_TRUE(lyrics.Read_Lyrics(track(one)));
  EXPECT_EQ(lyrics.entryCount(), 1400000);
  EXPECT_EQ(lyrics.tags().last(), u'[' + clsLyrics::GetThisTime((1400000 - 1) % 3600) + u']');
  EXPECT_EQ(lyrics.SearchForTime(61), "la");
  EXPECT_EQ(lyrics.currentline, 62);
}

TEST(LoadPlayListTest, KeepsThePlayableEntries) {
  testing_support::TempRoot root;
  const QString a = root.write("music/a.mp3", "x");
  root.write("music/empty.mp3", "");
  struct Row {
    const char* name;
    QByteArray content;  // empty: no playlist file
    QStringList expected;
    bool ok;
  };
  const std::vector<Row> rows{
      {"mixed", "#EXTM3U# \r\n\r\n#comment\r\n" + a.toUtf8() + "\r\n" + root.file("music/missing.mp3").toUtf8() + "\r\n",
       {"", a}, true},
      {"0-byte entry", root.file("music/empty.mp3").toUtf8() + "\r\n", {""}, true},
      {"relative entry", "a.mp3\r\n", {"", a}, true},
      {"pls", "[playlist]\r\nFile1=a.mp3\r\nFile2=empty.mp3\r\nNumberOfEntries=2\r\n", {"", a}, true},
      {"missing playlist", {}, {""}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString list = QString(row.name) == "pls" ? root.file("music/list.pls") : root.file("music/list.m3u");
    QFile::remove(list);
    if (!row.content.isEmpty()) root.write(list.mid(root.path().size()), row.content);
    EXPECT_EQ(modMediaPlayerPlaylist::Load_PlayList(list), row.ok);
    EXPECT_EQ(modMediaPlayerPlaylist::NowPlayingFiles, row.expected);
  }
}

class PlayerPanelTest : public RootTest {
protected:
  testing_support::FakePanel fake;
  media::FakePlayer& player = fake.player;
  QWidget* picId3 = fake.picId3;
  playback::PlayerPanel& panel = fake.panel;

  void SetUp() override { app::settings.PlayerMode = 0; }
  void tickAt(int ms) {
    player.setPosition(ms);
    panel.tmrLyrics_Timer();
  }
};

TEST_F(PlayerPanelTest, TheTickShowsTheLineTheNextLineAndTheCountdown) {
  const QString mp3 = root.write("music/song.mp3", "x");
  root.write("music/song.lrc", "[00:05]Hello\r\n[00:09]World\r\n");
  ASSERT_TRUE(panel.Play(mp3));
  EXPECT_TRUE(panel.picLyrics->isVisible());
  EXPECT_FALSE(picId3->isVisible());
  EXPECT_TRUE(panel.tmrLyrics->isActive());
  EXPECT_EQ(panel.lblLyricFilename->text(), "song");
  EXPECT_EQ(panel.lstLyrics->model()->rowCount(), 2);

  tickAt(4500);  // rounds to 4: nothing
  EXPECT_EQ(panel.lblLyrics->text(), "");
  tickAt(5000);
  EXPECT_EQ(panel.lblLyrics->text(), "Hello");
  EXPECT_EQ(panel.lblNextLine->text(), "World");
  EXPECT_EQ(panel.lblLyricCountDown->text(), "4");
  EXPECT_TRUE(panel.tmrCountDown->isActive());
  EXPECT_EQ(panel.lstLyrics->currentIndex().row(), 1);
  for (int i = 0; i < 4; ++i) panel.tmrCountDown_Timer();
  EXPECT_EQ(panel.lblLyricCountDown->text(), "0");
  panel.tmrCountDown_Timer();
  EXPECT_FALSE(panel.tmrCountDown->isActive());

  for (int ms : {6000, 7000, 8000}) tickAt(ms);
  EXPECT_EQ(panel.lblLyrics->text(), "Hello");
  EXPECT_EQ(panel.lblNextLine->text(), "World");
  tickAt(8500);  // 8.5 rounds to 8
  EXPECT_EQ(panel.lblLyrics->text(), "Hello");
  tickAt(9000);
  EXPECT_EQ(panel.lblLyrics->text(), "World");
  EXPECT_EQ(panel.lblNextLine->text(), "");
  // No line within ten seconds: the countdown empties and stops.
  EXPECT_EQ(panel.lblLyricCountDown->text(), "");
  EXPECT_FALSE(panel.tmrCountDown->isActive());

  // The tick does nothing for an external player.
  app::settings.PlayerMode = 1;
  tickAt(5000);
  EXPECT_EQ(panel.lblLyrics->text(), "World");
}

// One reader for the display and the seek: each row's line is shown at its second and a double
// click on its row seeks there, or (-1) it is never shown and its row seeks nowhere. Stamps of an
// hour and more are due at their own time, not again at the same minutes of the first hour.
TEST_F(PlayerPanelTest, EveryStampIsShownAndSeeksAtTheSameSecond) {
  const struct {
    const char* line;
    int second;
  } rows[] = {
      {"[00:05]five", 5},
      {"[00:08.25]hundredths", 8},
      {"[00:09.5]tenths", 9},
      {"[00:10.123]thousandths", 10},
      {"[59:59]last of the first hour", 3599},
      {"[60:00]an hour", 3600},
      {"[60:05]an hour and five", 3605},
      {"[75:30]later", 4530},
      {"[99:59.99]last stamp", 5999},
      {"[00:01.5e3]exponent in the fraction", -1},
      {"[&O777:00]octal minutes", -1},
      {"[01:00:00]hours", -1},
      {"[ 1:00]blank in the minutes", -1},
      {"[1:13]one-digit minutes", -1},
      {"[00:11.]dot without digits", -1},
      {"[00:74]seconds past 59", -1},
      {"[-1:00]negative", -1},
      {"[99999999999:00]huge minutes", -1},
      {"[1e300:00]exponent", -1},
      {"[ab:cd]garbage", -1},
      {"[ar:Someone]header", -1},
      {"[]empty", -1},
  };
  QString file;
  for (const auto& row : rows) file += QString::fromLatin1(row.line) + QStringLiteral("\r\n");
  const QString mp3 = root.write("music/song.mp3", "x");
  root.write("music/song.lrc", file.toUtf8());
  ASSERT_TRUE(panel.Play(mp3));
  ASSERT_FALSE(panel.lyricsLoading());
  ASSERT_EQ(panel.lstLyrics->model()->rowCount(), int(std::size(rows)));

  std::map<int, QString> due, shown;
  for (const auto& row : rows)
    if (row.second >= 0) due[row.second] = QString::fromLatin1(row.line).section(u']', -1);
  for (int s = 0; s <= 6100; ++s) {
    tickAt(s * 1000);
    if (const QString text = panel.lblLyrics->text(); !text.isEmpty() && (shown.empty() || shown.rbegin()->second != text))
      shown[s] = text;
  }
  EXPECT_EQ(shown, due);

  for (int r = 0; r < int(std::size(rows)); ++r) {
    SCOPED_TRACE(rows[r].line);
    EXPECT_EQ(panel.lstLyrics->model()->index(r, 0).data().toString().section(u']', -1).trimmed(),
              QString::fromLatin1(rows[r].line).section(u']', -1));
    player.setPosition(7777);
    panel.lstLyrics->setCurrentIndex(panel.lstLyrics->model()->index(r, 0));
    panel.lstLyrics_DblClick();
    EXPECT_EQ(player.position(), rows[r].second >= 0 ? rows[r].second * 1000 : 7777);
  }
}

// A huge lyrics file goes into the display a piece at a time: the play returns at once and no
// piece holds the window for long, while the list (shown) grows to every entry. 400,000 stamped
// lines, then one line of 1.4 million stamps.
TEST_F(PlayerPanelTest, AHugeFileLoadsInPiecesWhileTheWindowAnswers) {
  // A piece takes well under 0.2 s of the thread's time on a quiet machine, and a list filled at
  // once held it for 5 to 8 s; the bound leaves room for a machine busy with other tests (and for
  // the sanitizers, which make our code several times slower, freeing a million entries above all).
#if defined(__SANITIZE_ADDRESS__)
  constexpr qint64 kHeldMs = 5000;
#else
  constexpr qint64 kHeldMs = 2000;
#endif
  QByteArray many;
  many.reserve(400000 * 45);
  for (int i = 0; i < 400000; ++i)
    many += (u'[' + clsLyrics::GetThisTime(i % 3600) + QStringLiteral("]Line %1 of a song that never ends\r\n").arg(i))
                .toLatin1();
  QByteArray one;
  one.reserve(1400000 * 7 + 8);
  for (int i = 0; i < 1400000; ++i) one += (u'[' + clsLyrics::GetThisTime(i % 3600) + u']').toLatin1();
  one += "la\r\n";
  panel.cmdLyricsMode_Click();  // the list in view
  const struct {
    const char* name;
    const QByteArray& bytes;
    int entries;
    int row3599;  // the row of the first entry due at 59:59
  } files[] = {{"400,000 lines", many, 400000, 3599}, {"1.4 million stamps on a line", one, 1400000, 3599}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const QString mp3 = root.write("music/song.mp3", "x");
    root.write("music/song.lrc", file.bytes);
    testing_support::ThreadStopwatch held;  // the window thread's own work
    held.start();
    ASSERT_TRUE(panel.Play(mp3));
    EXPECT_LT(held.elapsed(), kHeldMs);
    EXPECT_TRUE(panel.lyricsLoading());
    qint64 longest = 0;
    QElapsedTimer all;
    all.start();
    while (panel.lyricsLoading() && all.elapsed() < 60000) {
      held.restart();
      QCoreApplication::processEvents();
      longest = std::max(longest, held.elapsed());
    }
    EXPECT_LT(longest, kHeldMs);
    ASSERT_FALSE(panel.lyricsLoading());
    EXPECT_EQ(panel.lstLyrics->model()->rowCount(), file.entries);
    tickAt(3599 * 1000);
    EXPECT_EQ(panel.Lyrics.currentline, file.row3599 + 1);
  }
}

TEST_F(PlayerPanelTest, TheComboListsThePlayersItemsAndARowPlaysItsItem) {
  const QString a = root.write("music/a.mp3", "x"), b = root.write("music/b b.mp3", "x"),
                c = root.write("music/c.mp3", "x");
  root.write("music/c.lrc", "[00:01]Only c\r\n");
  const QString list = root.write("music/list.m3u", "#EXTM3U# \r\na.mp3\r\nb b.mp3\r\nc.mp3\r\n");
  ASSERT_TRUE(panel.Play(list));
  EXPECT_EQ(modMediaPlayerPlaylist::NowPlayingFiles, (QStringList{"", a, b, c}));
  ASSERT_EQ(panel.cboPlayList->count(), 3);
  EXPECT_TRUE(panel.cboPlayList->isVisible());
  EXPECT_EQ(panel.cboPlayList->itemText(1), "b b");
  EXPECT_EQ(panel.cboPlayList->currentIndex(), 0);
  EXPECT_EQ(player.source(), a);
  EXPECT_FALSE(panel.tmrLyrics->isActive());  // a has no lyrics

  panel.cboPlayList_Click(2);
  EXPECT_EQ(player.source(), c);
  EXPECT_TRUE(panel.tmrLyrics->isActive());
  EXPECT_EQ(panel.lblLyricFilename->text(), "c.mp3");
  // Seek by a row of the list; a row without a time seeks nowhere.
  player.setPosition(0);
  panel.lstLyrics->setCurrentIndex(panel.lstLyrics->model()->index(0, 0));
  panel.lstLyrics_DblClick();
  EXPECT_EQ(player.position(), 1000);

  // The player moves on by itself to a track without lyrics.
  panel.cboPlayList_Click(1);
  EXPECT_FALSE(panel.tmrLyrics->isActive());
  EXPECT_EQ(panel.lblLyrics->text(), "");
  EXPECT_EQ(panel.lblLyricFilename->text(), "b b.mp3");
  panel.cboPlayList_Click(7);  // past the list: nothing
  EXPECT_EQ(player.source(), b);
}

TEST_F(PlayerPanelTest, NothingPlayableIsSaidAndTheButtonsSwitchPanelsAndModes) {
  const QString list = root.write("music/list.m3u", "#EXTM3U# \r\nmissing.mp3\r\n");
  EXPECT_FALSE(panel.Play(list));
  EXPECT_FALSE(panel.cboPlayList->isVisible());

  EXPECT_EQ(panel.cmdLyrics->text(), "Lyrics Off");
  panel.cmdLyrics_Click();
  EXPECT_TRUE(panel.picLyrics->isVisible());
  EXPECT_FALSE(picId3->isVisible());
  EXPECT_EQ(panel.cmdLyrics->text(), "Lyrics On");
  panel.cmdLyricsMode_Click();
  EXPECT_TRUE(panel.lstLyrics->isVisible());
  EXPECT_FALSE(panel.lblLyrics->isVisible());
  panel.cmdLyricsMode_Click();
  EXPECT_FALSE(panel.lstLyrics->isVisible());
  EXPECT_TRUE(panel.lblLyrics->isVisible());
  EXPECT_TRUE(panel.lblNextLine->isVisible());
  panel.cmdLyrics_Click();
  EXPECT_FALSE(panel.picLyrics->isVisible());
  EXPECT_FALSE(panel.tmrLyrics->isActive());
  EXPECT_EQ(panel.cmdLyrics->text(), "Lyrics Off");
}

}  // namespace

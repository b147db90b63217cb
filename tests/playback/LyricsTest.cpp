// The timed lyrics: parsing, search by time, the tick and the countdown, the lyrics panel and
// the now-playing combo over the fake player.

#include "platform/media/FakePlayer.h"
#include "playback/MediaPlayerControl.h"
#include "playback/PlayerPanel.h"
#include "playback/clsLyrics.h"
#include "playback/modMediaPlayerPlaylist.h"
#include "tests/playback/FakePanel.h"
#include "tests/support/TempRoot.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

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
  // Stamps give their whole seconds (hundredths ignored); other minutes:seconds tags are rounded;
  // a negative time, one of more than a day or one that is no number is no time.
  for (const Row& row : {Row{"[00:05]", 5, true}, Row{"[01:30]", 90, true}, Row{"[1:05]", 65, true},
                         Row{"[00:12.50]", 12, true}, Row{"[00:13.99]", 13, true}, Row{"[00:13.5]", 13, true},
                         Row{"[0.5:00]", 30, true}, Row{"[ar:x]", 0, false}, Row{"[]", 0, false},
                         Row{"[99999999999:00]", 0, false}, Row{"[00:99999999999]", 0, false},
                         Row{"[1e300:00]", 0, false}, Row{"[00:1e300]", 0, false}, Row{"[-1:00]", 0, false},
                         Row{"[00:-5]", 0, false}, Row{"[nan:00]", 0, false}, Row{"[inf:00]", 0, false},
                         Row{"[1440:00]", 86400, true}, Row{"[1441:00]", 0, false}}) {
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
  for (int never : {20, 65, 0}) EXPECT_EQ(lyrics.SearchForTime(never), "") << never;
  EXPECT_EQ(lyrics.currentline, 3);
  EXPECT_EQ(lyrics.SearchForTime(3612), "Chorus");  // hours are dropped

  // No lyrics: false, and the entries of the previous song stay.
  EXPECT_FALSE(lyrics.Read_Lyrics(root.write("music/other.mp3", "x")));
  EXPECT_FALSE(lyrics.Read_Lyrics("no folder"));
  EXPECT_EQ(lyrics.entryCount(), 6);
  // A file of lines without "]" is read and gives no entries.
  ASSERT_TRUE(lyrics.Read_Lyrics(track("just words\r\nmore words\r\n")));
  EXPECT_EQ(lyrics.entryCount(), 0);
  EXPECT_EQ(lyrics.SearchForTime(0), "");
}

TEST_F(LyricsFileTest, StampFormsAndWhatTheyAreDueAt) {
  // Each line's text is due at the second given, or never (-1).
  const struct {
    const char* line;
    int second;
  } rows[] = {
    {"[00:07]plain", 7},
    {"[00:08.25]hundredths", 8},
    {"[00:09.5]tenths", 9},
    {"[00:10.123]thousandths", 10},
    {"[59:59]last of the hour", 3599},
    {"[00:11.]dot without digits", -1},
    {"[00:12:50]colon hundredths", -1},
    {"[1:13]one-digit minutes", -1},
    {"[00:74]seconds past 59", -1},
    {"[-1:00]negative", -1},
    {"[99999999999:00]huge minutes", -1},
    {"[00:99999999999]huge seconds", -1},
    {"[1e300:00]exponent", -1},
    {"[ab:cd]garbage", -1},
    {"[00:1x]garbage seconds", -1},
    {"[]empty", -1},
  };
  QString file;
  for (const auto& row : rows) file += QString::fromLatin1(row.line) + QStringLiteral("\r\n");
  ASSERT_TRUE(lyrics.Read_Lyrics(track(file)));
  EXPECT_EQ(lyrics.entryCount(), int(std::size(rows)));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const QString text = QString::fromLatin1(row.line).section(u']', -1);
    if (row.second >= 0) {
      EXPECT_EQ(lyrics.SearchForTime(row.second), text);
      EXPECT_EQ(lyrics.Get_NextLine(row.second), text);
    }
    // No second of the first hour brings up a line that is not due.
    bool ok = true;
    const int seconds = modGeneral::Get_TagSeconds(QString::fromLatin1(row.line).section(u']', 0, 0) + u']', &ok);
    if (row.second >= 0) EXPECT_EQ(seconds, row.second);
  }
  QStringList shown;
  for (int s = 0; s < 3600; ++s)
    if (const QString text = lyrics.SearchForTime(s); !text.isEmpty()) shown << text;
  EXPECT_EQ(shown, (QStringList{"plain", "hundredths", "tenths", "thousandths", "last of the hour"}));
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
  EXPECT_EQ(panel.lstLyrics->count(), 2);

  tickAt(4500);  // rounds to 4: nothing
  EXPECT_EQ(panel.lblLyrics->text(), "");
  tickAt(5000);
  EXPECT_EQ(panel.lblLyrics->text(), "Hello");
  EXPECT_EQ(panel.lblNextLine->text(), "World");
  EXPECT_EQ(panel.lblLyricCountDown->text(), "4");
  EXPECT_TRUE(panel.tmrCountDown->isActive());
  EXPECT_EQ(panel.lstLyrics->currentRow(), 1);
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
  panel.lstLyrics->setCurrentRow(0);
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

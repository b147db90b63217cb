// The loaded main window playing as a user plays: a double click plays a track with its timed
// lyrics and records the play, Play All plays the list from a written playlist, Winamp mode
// hands the track to the program, and a saved playlist follows a renamed track.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "platform/db/RowCursor.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/media/Player.h"
#include "playback/MediaPlayerControl.h"
#include "playback/PlayerPanel.h"
#include "playback/modPlaylist.h"
#include "platform/ui/StatusPanels.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/StubProgram.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>

using testing_support::ScriptedDialogs;
using testing_support::StubProgram;

namespace {

class PlaybackWindowTest : public testing_support::LoadedWindowTest {
protected:
  ScriptedDialogs dialogs;
  QString tracks[4];

  void SetUp() override {
    for (int i = 1; i <= 3; ++i) {
      testing_support::Mp3Tags t;
      t.title = QString("Song %1").arg(i);
      t.artist = "Artist";
      t.frames = i == 1 ? 575 : 115;  // 15 s for the track with lyrics, 3 s for the others
      tracks[i] = root.write(QString("Music/%1 - Song.mp3").arg(i), testing_support::makeMp3(t));
    }
    // The first line stays through nine seconds of play: a window whose timer a busy machine holds
    // up for a few seconds still shows it (a line shown for one second may be passed over).
    root.write("Music/1 - Song.lrc", "[00:01]Hello\r\n[00:10]World\r\n");
    modIni::WriteINI("options", "playcount", "1");
    withSkinsFolder = false;
    loadWindow(3);
  }
  int rowOf(const QString& path) const {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).key.endsWith("|" + path)) return i;
    return 0;
  }
  void doubleClickRow(int row) {
    const QModelIndex index = window->ListView1->model()->index(row - 1, 0);
    const QPoint at = window->ListView1->visualRect(index).center();
    QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->ListView1->viewport(), Qt::LeftButton, {}, at);
  }
  template <class Pred>
  bool waitFor(Pred pred, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < ms) QTest::qWait(25);
    return pred();
  }
  QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
  QString status() const {
    shell->flushStatusTexts();
    return window->StatusBar1->panelText(1);
  }
};

TEST_F(PlaybackWindowTest, ADoubleClickPlaysWithLyricsAndRecordsThePlay) {
  const int id = modDB::Get_IDFromFile(tracks[1]);
  ASSERT_NE(id, 0);
  doubleClickRow(rowOf(tracks[1]));
  media::Player* player = window->player();
  EXPECT_EQ(player->currentItem(), tracks[1]);
  EXPECT_TRUE(window->picLyrics->isVisible());
  EXPECT_FALSE(window->picId3->isVisible());

  QString failure;
  QObject::connect(player, &media::Player::errorOccurred, [&](const QString& text) { failure = text; });
  if (!waitFor([&] { return player->position() > 0 || !failure.isEmpty(); }, 20000) || !failure.isEmpty())
    GTEST_SKIP() << "the media backend does not play the MP3 here: " << failure.toStdString();
  // The play is recorded once the track is heard.
  EXPECT_TRUE(waitFor([&] { return modDB::Get_Stat("playcount", id) == 1; }, 5000));
  EXPECT_NE(window->TreeView1->node("PlayHistory\\" + QDate::currentDate().toString(Qt::ISODate)), nullptr);
  EXPECT_EQ(window->mnuFileMRU[1]->data().toString(), tracks[1]);
  EXPECT_TRUE(window->mnuFileMRU[1]->isVisible());
  // Each tick of the lyrics timer shows the line of the time it reads, and the next one. On a busy
  // machine a tick may come seconds late and rightly pass a line over, so every tick is checked
  // against the player's time (read right after the panel's, a moment later at most), and the
  // last line must come.
  auto* tick = window->findChild<QTimer*>("tmrLyrics");
  ASSERT_NE(tick, nullptr);
  const auto lineAt = [](qint64 ms) {
    const qint64 s = (ms + 500) / 1000;
    return s >= 10 ? QStringLiteral("World") : s >= 1 ? QStringLiteral("Hello") : QString();
  };
  QStringList shown, wrong;
  QObject watch;  // ends the connection before what it writes to goes
  QObject::connect(tick, &QTimer::timeout, &watch, [&] {
    const qint64 ms = player->position();
    const QString line = label("lblLyrics"), next = label("lblNextLine");
    if (line.isEmpty()) return;
    if (shown.isEmpty() || shown.last() != line) shown << line;
    const QString nextAt = line == "Hello" ? QStringLiteral("World") : QString();
    if ((line != lineAt(ms) && line != lineAt(ms - 200)) || next != nextAt)
      wrong << QString("%1 ms: %2 / %3").arg(ms).arg(line, next);
  });
  EXPECT_TRUE(waitFor([&] { return shown.contains("World"); }, 30000)) << shown.join(", ").toStdString();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("; ").toStdString();
}

TEST_F(PlaybackWindowTest, PlayAllWinampModeAndAPlaylistThatFollowsARename) {
  window->cmdPlayAll->click();
  const QStringList written = QDir(root.file("temp")).entryList({"vexoplayall_*.m3u"}, QDir::Files);
  ASSERT_EQ(written.size(), 1);
  QByteArray expected = "#EXTM3U# \r\n";
  for (int i = 1; i <= 3; ++i) expected += window->ListView1->item(i).key.section('|', 1).toUtf8() + "\r\n";
  QFile list(root.file("temp/" + written[0]));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  EXPECT_EQ(list.readAll(), expected);
  ASSERT_EQ(window->cboPlayList->count(), 3);
  EXPECT_TRUE(window->cboPlayList->isVisible());
  EXPECT_EQ(status(), "Playing All Listed Files");

  // Winamp mode: the track goes to the program as its one argument.
  StubProgram winamp(root.path(), "winamp");
  app::settings.WinampPath = winamp.path();
  window->mnuPlayerMode[1]->trigger();
  EXPECT_FALSE(window->MediaPlayer1->isVisible());
  EXPECT_TRUE(window->cmdEnqueue->isEnabled());
  doubleClickRow(rowOf(tracks[2]));
  EXPECT_EQ(winamp.calls(1), (QList<QStringList>{{tracks[2]}}));
  EXPECT_EQ(modIni::GetINI("options", "playermode"), "1");
  window->mnuPlayerMode[0]->trigger();

  // Save Listed, a rename recorded, Update Playlists.
  const QString saved = app::UserPlaylistFolder + "a.m3u";
  dialogs.answerText(saved);
  window->mnuSaveListed->trigger();
  EXPECT_EQ(status(), "Saved Files To Playlist.");
  const int id = modDB::Get_IDFromFile(tracks[3]);
  const QString renamed = root.file("Music/3 - Renamed.mp3");
  ASSERT_TRUE(QFile::rename(tracks[3], renamed));
  modDB::Update_Record(id, "file", renamed);
  modPlaylist::Add_RenamedFile(id, tracks[3]);
  window->mnuUpdatePlaylists->trigger();
  QFile a(saved);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  const QByteArray after = a.readAll();
  EXPECT_TRUE(after.contains(renamed.toUtf8() + "\r\n"));
  EXPECT_FALSE(after.contains(tracks[3].toUtf8()));
  const auto& prompts = dialogs.prompts();
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts.back().text, "Updated 1 Playlists\r\n\r\n" + saved + "\r\n");
}

// A damaged track (noise of a good track's size) beside a good one, double-clicked in the real
// player: it records no play, no play-history row and no recent file, the status bar names it,
// and the play button shows that nothing plays. The good one is then recorded once it is heard.
class DamagedTrackWindowTest : public PlaybackWindowTest {
protected:
  QString good, damaged;

  void SetUp() override {
    testing_support::Mp3Tags t;
    t.title = "Good";
    t.frames = 115;
    good = root.write("Music/1 - Good.mp3", testing_support::makeMp3(t));
    damaged = root.write("Music/2 - Damaged.mp3", testing_support::noiseBytes(QFileInfo(good).size(), 61));
    withSkinsFolder = false;
    loadWindow(2);
  }
  int historyRows(int id) {
    db::RowCursor rows = modDB::MusicDB.readRows(
        QString("select count(*) from %1_playhistory where mytableID = %2").arg(app::UserName).arg(id));
    return rows.next() ? rows.value(0).toInt() : -1;
  }
  bool playButtonShowsPlay() const {
    const QPushButton* button = window->MediaPlayer1->cmdPlayPause;
    const QIcon play = button->style()->standardIcon(QStyle::SP_MediaPlay);
    return button->icon().pixmap(16).toImage() == play.pixmap(16).toImage();
  }
};

TEST_F(DamagedTrackWindowTest, ADoubleClickOnADamagedTrackCountsNoPlayAndNamesTheFile) {
  const int damagedId = modDB::Get_IDFromFile(damaged), goodId = modDB::Get_IDFromFile(good);
  ASSERT_NE(damagedId, 0);
  ASSERT_NE(goodId, 0);
  media::Player* player = window->player();
  doubleClickRow(rowOf(damaged));
  ASSERT_TRUE(waitFor([&] { return status().startsWith("Cannot play " + damaged + ": "); }, 20000))
      << status().toStdString();
  EXPECT_EQ(player->state(), media::Player::State::Stopped);
  EXPECT_TRUE(playButtonShowsPlay());
  QTest::qWait(500);  // a count that came late would come by now
  EXPECT_EQ(modDB::Get_Stat("playcount", damagedId), 0);
  EXPECT_EQ(historyRows(damagedId), 0);
  EXPECT_FALSE(window->mnuFileMRU[1]->isVisible());

  QString failure;
  QObject::connect(player, &media::Player::errorOccurred, [&](const QString& text) { failure = text; });
  doubleClickRow(rowOf(good));
  if (!waitFor([&] { return player->position() > 0 || !failure.isEmpty(); }, 20000) || !failure.isEmpty())
    GTEST_SKIP() << "the media backend does not play the MP3 here: " << failure.toStdString();
  EXPECT_TRUE(waitFor([&] { return modDB::Get_Stat("playcount", goodId) == 1; }, 5000));
  EXPECT_EQ(historyRows(goodId), 1);
  EXPECT_FALSE(playButtonShowsPlay());
}

// The toolbar's Play > Play All through the real player, with the play count option on: a play
// stopped at once counts nothing; played through, the damaged track is passed over and counts
// nothing, the good one counts once it is heard.
TEST_F(DamagedTrackWindowTest, TheToolbarsPlayAllCountsOnlyWhatIsHeard) {
  const int damagedId = modDB::Get_IDFromFile(damaged), goodId = modDB::Get_IDFromFile(good);
  ASSERT_NE(damagedId, 0);
  ASSERT_NE(goodId, 0);
  app::settings.PlayCountEnabled = true;
  media::Player* player = window->player();
  window->Toolbar1_ButtonMenuClick("playall");
  player->stop();  // before the backend had a moment to play anything
  QTest::qWait(1000);
  EXPECT_EQ(modDB::Get_Stat("playcount", goodId), 0);
  EXPECT_EQ(historyRows(goodId), 0);

  QStringList errors;
  QObject::connect(player, &media::Player::errorOccurred, [&](const QString& text) { errors << text; });
  window->Toolbar1_ButtonMenuClick("playall");
  const auto named = [&](const QString& file) {
    return std::any_of(errors.begin(), errors.end(), [&](const QString& e) { return e.startsWith("Cannot play " + file); });
  };
  if (!waitFor([&] { return player->position() > 0 || named(good); }, 20000) || named(good))
    GTEST_SKIP() << "the media backend does not play the MP3 here: " << errors.join(" ").toStdString();
  // The good track lasts three seconds; the damaged one is tried before or after it.
  EXPECT_TRUE(waitFor([&] { return named(damaged) && modDB::Get_Stat("playcount", goodId) == 1; }, 30000))
      << errors.join("\n").toStdString();
  QTest::qWait(500);  // a count that came late would come by now
  EXPECT_EQ(modDB::Get_Stat("playcount", goodId), 1);
  EXPECT_EQ(historyRows(goodId), 1);
  EXPECT_EQ(modDB::Get_Stat("playcount", damagedId), 0);
  EXPECT_EQ(historyRows(damagedId), 0);
}

}  // namespace

// The hand-over of plays to the three players and the commands that play and record.

#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modPlayHistory.h"
#include "platform/media/FakePlayer.h"
#include "playback/PlayerPanel.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modMediaPlayerPlaylist.h"
#include "tests/playback/FakePanel.h"
#include "tests/playback/PlaybackFixture.h"
#include "tests/support/StubProgram.h"
#include "tests/support/UrlRecorder.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using testing_support::PlaybackTest;
using testing_support::StubProgram;

class PlayCommandsTest : public PlaybackTest {
protected:
  testing_support::FakePanel fake;
  media::FakePlayer& player = fake.player;
  playback::PlayerPanel& panel = fake.panel;

  void SetUp() override {
    PlaybackTest::SetUp();
    playback::setPanel(&panel);
    app::settings.PlayerMode = 0;
    app::settings.PlayNonRatedSongsEnabled = false;
    app::settings.ShowErrorsEnabled = true;
    modMediaPlayerPlaylist::NowPlayingFiles = {QString()};
    app::UserPlaylistFolder = root.file("playlists/tester/");
    QDir().mkpath(app::UserPlaylistFolder);
    qunsetenv("SystemDrive");
    modGeneral::Get_EnvironmentInfo();
    modPlayHistory::Create_PlayHistoryTable();
  }
  void TearDown() override {
    qunsetenv("SystemDrive");
    modGeneral::Get_EnvironmentInfo();
    playback::setPanel(nullptr);
    PlaybackTest::TearDown();
  }
  int stat(const char* column, int id) {
    return scalar(QString("select %1 from tester_statstable where id = %2").arg(column).arg(id)).toInt();
  }
  int plays(int id) {
    return scalar(QString("select count(*) from tester_playhistory where mytableID = %1").arg(id)).toInt();
  }
  // A real music file that is also a library row.
  QString libraryFile(int id, const QString& name) {
    const QString path = root.write("music/" + name, QByteArray(200, 'x'));
    modDB::MusicDB.execute(QString("insert into mytable (ID, File) values (%1, '%2')").arg(id).arg(path));
    modDB::MusicDB.execute(QString("insert into tester_statstable values (%1, 0, 0, 0)").arg(id));
    return path;
  }
  // Lists the files of the library ids.
  void listFiles(const QVector<QPair<int, QString>>& rows) {
    for (const auto& [id, file] : rows) {
      RecordInfo r;
      r.id = id;
      r.file = file;
      modListview::Add_ListViewItem(r);
    }
    list.flush();
  }
  QStringList tempPlaylists() const {
    return QDir(root.file("temp")).entryList({"vexoplayall_*.m3u"}, QDir::Files);
  }
};

TEST_F(PlayCommandsTest, PlayFileHandsTheFileToThePlayerOfTheMode) {
  StubProgram winamp(root.path(), "winamp");
  const QString odd = root.write("music/it's \"odd\" $(x) a.mp3", "x");
  const QString song = root.write("music/song.mp3", "x");
  const QString list = root.write("music/song.M3U", "#EXTM3U# \r\nsong.mp3\r\nmissing.mp3\r\n" + odd.toUtf8() + "\r\n");

  app::settings.PlayerMode = 0;
  modGeneral::Play_File(song);
  EXPECT_EQ(modMediaPlayerPlaylist::NowPlayingFiles, (QStringList{"", song}));
  EXPECT_EQ(window.panels.value(3), "Internal Player");
  EXPECT_EQ(player.source(), song);
  modGeneral::Play_File(list);
  EXPECT_EQ(modMediaPlayerPlaylist::NowPlayingFiles, (QStringList{"", song, odd}));
  EXPECT_EQ(panel.cboPlayList->count(), 2);
  EXPECT_TRUE(panel.cboPlayList->isVisible());

  // Winamp: the file as one argument, whatever it holds.
  app::settings.PlayerMode = 1;
  app::settings.WinampPath = winamp.path();
  window.panels.clear();
  modGeneral::Play_File(odd);
  EXPECT_EQ(winamp.calls(1), (QList<QStringList>{{odd}}));
  EXPECT_EQ(status(), "Playing Music in Winamp");
  EXPECT_EQ(window.panels.value(3), "Winamp");
  EXPECT_FALSE(panel.cboPlayList->isVisible());
  EXPECT_EQ(modMediaPlayerPlaylist::NowPlayingFiles, (QStringList{"", song, odd}));  // unchanged

  // Winamp not set: the warning, and the texts all the same.
  app::settings.WinampPath.clear();
  window.panels.clear();
  modGeneral::Play_File(song);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "Cannot Run the Application \r\n");
  EXPECT_EQ(status(), "Playing Music in Winamp");

  // Any other mode: nothing at all.
  app::settings.PlayerMode = 3;
  window.panels.clear();
  modGeneral::Play_File(song);
  EXPECT_TRUE(window.panels.isEmpty());
  EXPECT_EQ(dialogs.prompts().size(), 1u);
}

TEST_F(PlayCommandsTest, DoubleClickPlaysAndRecordsOnlyOneSelectedRow) {
  const QString song = libraryFile(100, "song.mp3");
  listFiles({{100, song}});
  listTracks({1});
  frmMainPlayback::ListView1_DblClick();  // nothing selected
  EXPECT_EQ(player.source(), "");
  list.setSelected(1, true);
  list.setSelected(2, true);
  frmMainPlayback::ListView1_DblClick();  // two selected
  EXPECT_EQ(player.source(), "");
  EXPECT_EQ(stat("playcount", 100), 0);

  list.setSelected(2, false);
  frmMainPlayback::ListView1_DblClick();
  EXPECT_EQ(player.source(), song);
  EXPECT_EQ(stat("playcount", 100), 1);
  EXPECT_EQ(plays(100), 1);
  EXPECT_EQ(recent.files.value(0), song);
  EXPECT_EQ(scalar("select modifieddate from mytable where id = 100").toString(),
            QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(PlayCommandsTest, PlayAllWritesOnePlaylistAndRecordsOnlyWhenAsked) {
  frmMainPlayback::cmdPlayAll_Click();  // empty list: nothing at all
  EXPECT_TRUE(tempPlaylists().isEmpty());

  QVector<int> ids;
  for (const auto& t : testing_support::fixtureTracks())
    if (ids.size() < 20) ids << t.id;
  listTracks(ids);
  // One listed file is there to play, so the plays start.
  const QString song = libraryFile(100, "song.mp3");
  listFiles({{100, song}});
  app::settings.PlayCountEnabled = false;
  frmMainPlayback::cmdPlayAll_Click();
  ASSERT_EQ(tempPlaylists().size(), 1);
  const QByteArray written = bytes(root.file("temp/" + tempPlaylists()[0]));
  EXPECT_TRUE(written.startsWith("#EXTM3U# \r\n/music/abba/Dancing Queen.mp3\r\n"));
  EXPECT_TRUE(written.endsWith(song.toUtf8() + "\r\n"));
  EXPECT_EQ(written.count("\r\n"), 22);
  EXPECT_EQ(status(), "Playing All Listed Files");
  EXPECT_EQ(plays(1), 0);
  EXPECT_EQ(stat("playcount", 1), 10);

  // Only the one file there is played, so only its play is recorded.
  app::settings.PlayCountEnabled = true;
  browser.treeValues.clear();
  frmMainPlayback::cmdPlayAll_Click();
  EXPECT_EQ(status(), "Updating Playcount  For song.mp3");
  EXPECT_EQ(tempPlaylists().size(), 2);
  EXPECT_EQ(stat("playcount", 1), 10);
  EXPECT_EQ(plays(1), 0);
  EXPECT_EQ(stat("playcount", 100), 1);
  EXPECT_EQ(plays(100), 1);
  ASSERT_FALSE(browser.treeValues.empty());
  EXPECT_EQ(browser.treeValues.back().parent, "PlayHistory");
}

TEST_F(PlayCommandsTest, PlayAllWithEverythingFilteredOutPlaysAndRecordsNothing) {
  app::settings.PlayNonRatedSongsEnabled = true;
  app::settings.PlayCountEnabled = true;
  modDB::MusicDB.execute("update tester_statstable set rating = 1 where id = 2");
  listFiles({{500, "/not/in/library.mp3"}});
  listTracks({2});
  frmMainPlayback::cmdPlayAll_Click();
  EXPECT_TRUE(tempPlaylists().isEmpty());
  EXPECT_EQ(status(), "Nothing to play: the listed tracks are not in the library or are rated Awfull.");
  EXPECT_EQ(stat("playcount", 2), 3);
}

// Play All with the filter on and one track rated Awfull, where the playlist cannot be written
// (the data folder's disk is full) or the ratings cannot be read: the status bar says which, and
// nothing is played or counted. Only a list the filter emptied is "left out".
TEST_F(PlayCommandsTest, PlayAllThatCannotBeginSaysWhyNotThatTracksWereLeftOut) {
  app::settings.PlayNonRatedSongsEnabled = true;
  app::settings.PlayCountEnabled = true;
  modDB::MusicDB.execute("update tester_statstable set rating = 1 where id = 2");
  QVector<int> ids;
  for (const auto& t : testing_support::fixtureTracks())
    if (ids.size() < 8) ids << t.id;
  ASSERT_TRUE(ids.contains(2));
  listTracks(ids);
  const int before = stat("playcount", 1);

  // The ratings cannot be read: the statistics table is not there.
  modDB::MusicDB.execute("alter table tester_statstable rename to tester_statsaway");
  frmMainPlayback::cmdPlayAll_Click();
  modDB::MusicDB.execute("alter table tester_statsaway rename to tester_statstable");
  EXPECT_EQ(status().toStdString(),
            "Nothing to play: the ratings could not be read from the library: no such table: tester_statstable.");
  EXPECT_TRUE(tempPlaylists().isEmpty());
  EXPECT_EQ(player.source(), "");

  // The disk of the temporary playlists is full.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs the superuser";
  const QString temp = root.file("temp");
  QDir().mkpath(temp);
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", temp}) != 0)
    GTEST_SKIP() << "no tmpfs could be mounted";
  struct Unmount {
    QString path;
    ~Unmount() { QProcess::execute("umount", {path}); }
  } unmount{temp};
  {
    QFile filler(temp + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  frmMainPlayback::cmdPlayAll_Click();
  EXPECT_TRUE(status().startsWith("Nothing to play: could not write " + temp + "/vexoplayall_"))
      << status().toStdString();
  EXPECT_TRUE(status().endsWith("No space left on device")) << status().toStdString();
  EXPECT_EQ(player.source(), "");
  EXPECT_EQ(stat("playcount", 1), before);
}

// A double-click on a row whose file is not there (moved or deleted since it was listed) plays
// nothing and records no play.
TEST_F(PlayCommandsTest, ADoubleClickThatCannotPlayCountsNoPlay) {
  const QString song = libraryFile(100, "song.mp3");
  listFiles({{100, song}});
  ASSERT_TRUE(QFile::remove(song));
  list.setSelected(1, true);
  frmMainPlayback::ListView1_DblClick();
  EXPECT_EQ(player.source(), "");
  EXPECT_EQ(stat("playcount", 100), 0);
  EXPECT_EQ(plays(100), 0);
  EXPECT_TRUE(recent.files.isEmpty());
  EXPECT_EQ(status(), "Cannot play " + song + ": the file is missing or empty.");
}

// A play is recorded when its audio is heard: a double-click on a track that fails, or ends,
// before any of it is heard records nothing (count, history, recent files, date) and the status
// bar names the file; one heard later is recorded then, once.
TEST_F(PlayCommandsTest, ADoubleClickCountsThePlayOnlyWhenTheTrackIsHeard) {
  const QString song = libraryFile(100, "song.mp3");
  listFiles({{100, song}});
  list.setSelected(1, true);
  player.holdBack(song);
  const QString before = scalar("select modifieddate from mytable where id = 100").toString();
  const struct {
    const char* what;
    std::function<void()> outcome;
    QString status;
  } failures[] = {
      {"fails while it plays", [&] { player.failItem("Could not determine type of stream."); },
       "Cannot play " + song + ": Could not determine type of stream."},
      {"ends at once", [&] { player.finishItem(); }, "Cannot play " + song + ": it holds no audio."},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    frmMainPlayback::ListView1_DblClick();
    EXPECT_EQ(player.source(), song);
    failure.outcome();
    EXPECT_EQ(status(), failure.status);
    EXPECT_EQ(player.state(), media::Player::State::Stopped);
    EXPECT_EQ(stat("playcount", 100), 0);
    EXPECT_EQ(plays(100), 0);
    EXPECT_TRUE(recent.files.isEmpty());
    EXPECT_EQ(scalar("select modifieddate from mytable where id = 100").toString(), before);
  }
  frmMainPlayback::ListView1_DblClick();
  EXPECT_EQ(stat("playcount", 100), 0);
  player.hearItem();
  player.hearItem();
  player.finishItem();
  EXPECT_EQ(stat("playcount", 100), 1);
  EXPECT_EQ(plays(100), 1);
  EXPECT_EQ(recent.files.value(0), song);
}

// Play All counting plays records each listed track as it is heard: not the one that fails, nor
// those of a play replaced before they were reached.
TEST_F(PlayCommandsTest, PlayAllRecordsEachTrackWhenItIsHeard) {
  const QString a = libraryFile(100, "a.mp3");
  const QString bad = libraryFile(101, "bad.mp3");
  const QString b = libraryFile(102, "b.mp3");
  listFiles({{100, a}, {101, bad}, {102, b}});
  app::settings.PlayCountEnabled = true;
  player.holdBack(bad);
  frmMainPlayback::cmdPlayAll_Click();
  EXPECT_EQ(stat("playcount", 100), 1);
  player.finishItem();
  player.failItem("Internal data stream error.");
  EXPECT_EQ(player.currentItem(), b);
  EXPECT_EQ(stat("playcount", 101), 0);
  EXPECT_EQ(plays(101), 0);
  EXPECT_EQ(stat("playcount", 102), 1);
  EXPECT_EQ(plays(102), 1);
  // A new play drops what the last one had not reached.
  player.holdBack(a);
  frmMainPlayback::cmdPlayAll_Click();
  frmMainPlayback::ListView1_DblClick();  // nothing selected: no play
  list.setSelected(3, true);
  frmMainPlayback::ListView1_DblClick();
  player.finishItem();
  EXPECT_EQ(stat("playcount", 100), 1);
  EXPECT_EQ(stat("playcount", 102), 2);
}

TEST_F(PlayCommandsTest, PlaySelectedPlaysOneRowAsItIsAndSeveralAsAPlaylist) {
  const QString a = libraryFile(100, "a.mp3");
  const QString b = libraryFile(101, "b.mp3");
  listFiles({{100, a}, {101, b}});
  app::settings.PlayCountEnabled = true;
  frmMainPlayback::cmdPlaySelected_Click();  // none selected
  EXPECT_EQ(player.source(), "");

  list.setSelected(2, true);
  frmMainPlayback::cmdPlaySelected_Click();
  EXPECT_EQ(player.source(), b);
  EXPECT_EQ(stat("playcount", 101), 1);
  EXPECT_TRUE(tempPlaylists().isEmpty());

  list.setSelected(1, true);
  frmMainPlayback::cmdPlaySelected_Click();
  ASSERT_EQ(tempPlaylists().size(), 1);
  EXPECT_EQ(player.items(), (QStringList{a, b}));
  EXPECT_EQ(stat("playcount", 100), 1);
  EXPECT_EQ(stat("playcount", 101), 1);  // not heard yet
  player.finishItem();
  EXPECT_EQ(stat("playcount", 101), 2);
  EXPECT_EQ(plays(101), 2);
}

TEST_F(PlayCommandsTest, PlayFavouritesPlaysTheWrittenListOrSaysWhyNot) {
  app::settings.PlayCountEnabled = true;
  const QString fav = libraryFile(100, "fav.mp3");
  modDB::MusicDB.execute("update tester_statstable set fav = 0");
  frmMainPlayback::mnuPlayFavs_Click();
  EXPECT_EQ(status(), "No Favorites To Play.");
  EXPECT_EQ(player.source(), "");

  modDB::MusicDB.execute("update tester_statstable set fav = 1 where id = 100");
  frmMainPlayback::mnuPlayFavs_Click();
  EXPECT_EQ(player.source(), fav);
  EXPECT_EQ(status(), "Playing Favorites");
  EXPECT_EQ(stat("playcount", 100), 0);
  EXPECT_EQ(QDir(app::UserPlaylistFolder).entryList({"*.m3u"}, QDir::Files).size(), 1);
}

TEST_F(PlayCommandsTest, WinampCommandsPassSwitchesAsTheirOwnArguments) {
  StubProgram winamp(root.path(), "winamp");
  app::settings.WinampPath = winamp.path();
  const QString a = libraryFile(100, "a b.mp3");
  const QString b = libraryFile(101, "c.mp3");
  listFiles({{100, a}, {101, b}});
  list.setSelected(1, true);
  frmMainPlayback::mnuPlayinWinamp_Click();
  EXPECT_EQ(winamp.calls(1).value(0), (QStringList{a}));
  frmMainPlayback::mnuWinampBookmark_Click();
  EXPECT_EQ(winamp.calls(2).value(1), (QStringList{"/BOOKMARK", a}));
  EXPECT_EQ(status(), "Bookmarked File in Winamp");
  list.setSelected(2, true);
  frmMainPlayback::mnuEnqueuetoWinamp_Click();
  const auto calls = winamp.calls(4);
  ASSERT_EQ(calls.size(), 4);
  // The two enqueues start side by side, so their records may arrive in either order.
  QList<QStringList> queued{calls[2], calls[3]};
  QList<QStringList> expected{{"/ADD", a}, {"/ADD", b}};
  std::sort(queued.begin(), queued.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(queued, expected);
  EXPECT_EQ(status(), "File Queued in Winamp.");

  // The Enqueue button outside Winamp mode queues nothing, so nothing plays and nothing counts.
  list.setSelected(2, false);
  app::settings.PlayerMode = 0;
  frmMainPlayback::cmdEnqueue_Click();
  EXPECT_EQ(stat("playcount", 100), 0);
  EXPECT_EQ(winamp.calls(5, 300).size(), 4);
}

TEST_F(PlayCommandsTest, SetupWinampLooksUnderTheSystemDrive) {
  struct Row {
    const char* name;
    const char* folder;  // where winamp.exe lies; nullptr: nowhere
    bool runcount;
    QString winamppath, playermode;  // expected settings (relative to the drive for the path)
  };
  const std::vector<Row> rows{
      {"first, run before", "Program Files/Winamp", true, "Program Files/Winamp/winamp.exe", ""},
      {"first, never run", "program files/winamp", false, "program files/winamp/winamp.exe", "1"},
      {"second, run before", "program files (x86)/winamp", true, "program files (x86)/winamp/winamp.exe", "1"},
      {"nowhere", nullptr, false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString drive = root.file(QString("drive%1").arg(&row - rows.data()));
    QDir().mkpath(drive);
    if (row.folder) root.write(drive.mid(root.path().size()) + "/" + row.folder + "/winamp.exe", "exe");
    modIni::WriteINI("options", "winamppath", "");
    modIni::WriteINI("options", "playermode", "");
    modIni::WriteINI("options", "runcount", row.runcount ? "3" : "");
    qputenv("SystemDrive", drive.toUtf8());
    modGeneral::Get_EnvironmentInfo();
    EXPECT_EQ(modGeneral::SystemDriveRoot, drive + "/");
    frmMainPlayback::Setup_Winamp();
    EXPECT_EQ(modIni::GetINI("options", "winamppath"), row.winamppath.isEmpty() ? "" : drive + "/" + row.winamppath);
    EXPECT_EQ(modIni::GetINI("options", "playermode"), row.playermode);
  }
  qunsetenv("SystemDrive");
  modGeneral::Get_EnvironmentInfo();
  EXPECT_EQ(modGeneral::SystemDriveRoot, "/");
}

// The Windows Media Player mode hands tracks and playlists to the desktop's default player; a
// desktop without one (its handler refuses the address) gives the critical box.
TEST_F(PlayCommandsTest, MediaPlayerModeHandsTheFileToTheDesktopsPlayer) {
  const QString song = root.write("music/it's \"odd\" $(x) a.mp3", "x");
  const QString list = root.write("music/song.M3U", "#EXTM3U\r\n" + song.toUtf8() + "\r\n");
  const struct {
    const char* name;
    QString file;
    const char* handler;  // the desktop's slot; one it does not have means no default player
    bool opened;
  } rows[] = {
      {"a track", song, "open", true},
      {"a playlist, passed as it is", list, "open", true},
      {"no default player", song, "noSuchPlayer", false},
      {"an empty name", QString(), "open", false},
  };
  app::settings.PlayerMode = 2;
  modMediaPlayerPlaylist::NowPlayingFiles = {QString(), "before.mp3"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing_support::ScriptedDialogs boxes;
    testing_support::UrlRecorder desktop;
    QDesktopServices::setUrlHandler("file", &desktop, row.handler);
    window.panels.clear();
    modGeneral::Play_File(row.file);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(window.panels.value(3), "W.M.P");
    if (row.opened) {
      ASSERT_EQ(desktop.opened.size(), 1);
      EXPECT_EQ(desktop.opened[0].toLocalFile(), row.file);
      EXPECT_TRUE(boxes.prompts().empty());
    } else {
      EXPECT_TRUE(desktop.opened.isEmpty());
      ASSERT_EQ(boxes.prompts().size(), 1u);
      EXPECT_EQ(boxes.prompts()[0].text, "Unable to play file in Windows Media Player, Path not found.");
      EXPECT_EQ(boxes.prompts()[0].icon, ui::Icon::Critical);
    }
  }
  // The embedded player's list and the lyrics are not this player's.
  EXPECT_EQ(modMediaPlayerPlaylist::NowPlayingFiles, (QStringList{"", "before.mp3"}));
  EXPECT_TRUE(player.source().isEmpty());
}

// A recent track counts as any other play of it, whatever the case of its name; a recent
// playlist plays as Open PlayList plays one.
TEST_F(PlayCommandsTest, RecentFilesPlayAndCountTheirLibraryTracks) {
  const QString lower = libraryFile(100, "lower.mp3");
  const QString upper = libraryFile(101, "UPPER.MP3");
  frmMainPlayback::mnuFileMRU_Click(root.file("music/gone.mp3"));
  EXPECT_EQ(player.source(), "");
  frmMainPlayback::mnuFileMRU_Click(lower);
  EXPECT_EQ(player.source(), lower);
  EXPECT_EQ(stat("playcount", 100), 1);
  frmMainPlayback::mnuFileMRU_Click(upper);
  EXPECT_EQ(player.source(), upper);
  EXPECT_EQ(stat("playcount", 101), 1);
  EXPECT_EQ(plays(100), 1);
  const QString list = root.write("playlists/tester/mp3 mix.m3u", lower.toUtf8() + "\r\n");
  frmMainPlayback::mnuFileMRU_Click(list);
  EXPECT_EQ(player.source(), lower);
  EXPECT_EQ(stat("playcount", 100), 1);
}

TEST_F(PlayCommandsTest, AssociatedLyricsAreFoundAndTheEditorGetsTheTrack) {
  const QString mp3 = libraryFile(100, "my.song.mp3");
  listFiles({{100, mp3}});
  list.setSelected(1, true);
  const QString chosen = root.write("elsewhere/words.lrc", "[00:01]Hi\r\n");
  dialogs.answerText(chosen);
  dialogs.answer(ui::Answer::Yes);
  frmMainPlayback::mnuAssocaiteLyrics_Click();
  EXPECT_EQ(dialogs.prompts()[1].title, "Associate Lyric file");
  EXPECT_EQ(dialogs.prompts()[1].text, "Do you want to Associate the lyrics file;\r\n\r\n" + chosen +
                                            "\r\n\r\nwith the Mp3 File; \r\n\r\n" + mp3);
  EXPECT_FALSE(QFileInfo::exists(chosen));
  EXPECT_EQ(modGeneral::Get_LyricFile(mp3), root.file("lyrics/my.song.lrc"));

  // A target that exists already: nothing moves.
  const QString second = root.write("elsewhere/other.lrc", "[00:02]Other\r\n");
  dialogs.answerText(second);
  dialogs.answer(ui::Answer::Yes);
  frmMainPlayback::mnuAssocaiteLyrics_Click();
  EXPECT_TRUE(QFileInfo::exists(second));

  StubProgram editor(root.path(), "versepad");
  modIni::WriteINI("options", "lyriceditor", editor.path());
  frmMainPlayback::mnuEditLyrics_Click();
  EXPECT_EQ(editor.calls(1), (QList<QStringList>{{mp3}}));
}

TEST_F(PlayCommandsTest, OpenPlaylistFolderAndOpenPlaylist) {
  testing_support::UrlRecorder desktop;
  QDesktopServices::setUrlHandler("file", &desktop, "open");
  QDir(app::UserPlaylistFolder).removeRecursively();
  frmMainPlayback::mnuopenPlaylistfolder_Click();
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(desktop.opened.size(), 1);
  EXPECT_EQ(desktop.opened[0].toLocalFile(), app::UserPlaylistFolder);
  EXPECT_TRUE(QFileInfo(app::UserPlaylistFolder).isDir());

  const QString song = root.write("music/song.mp3", "x");
  const QString list = root.write("playlists/tester/l.pls", "[playlist]\r\nFile1=" + song.toUtf8() + "\r\n");
  dialogs.answerText(list);
  frmMainPlayback::mnuopenPlaylist_Click();
  EXPECT_EQ(dialogs.prompts().back().title, "Open Playlist.");
  EXPECT_EQ(player.source(), song);
}

}  // namespace

// Every road that counts the plays of library tracks counts a play once its audio is heard, and
// only then: a good track counts once, a track of noise, a play stopped at once and a program that
// never took the track count nothing, in the embedded player and in the external players. The
// roads are walked as the one place that counts plays lists them, each by every command of the
// window's table that declares it, so a road or a command added there is walked here; a road that
// counts by another way than the one counter (at once, for what it only lists, or not at all)
// fails. The commands that play without counting (Play Favourites, an opened playlist, what is
// handed to Winamp or the desktop's player from their own menus) count nothing, heard or not.

#include "dialogs/frmRandomize.h"
#include "core/modMRU.h"
#include "library/modPlayHistory.h"
#include "mainwindow/MainCommands.h"
#include "playback/PlayerPanel.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modPlayCounts.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/mainwindow/BrowsingFixture.h"
#include "tests/playback/FakePanel.h"
#include "tests/support/StubProgram.h"
#include "tests/support/UrlRecorder.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLineEdit>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using modPlayCounts::Road;

// What becomes of the track handed to the player.
enum class Shape {
  HeardAtOnce,    // a good track, heard as soon as it starts
  HeardLater,     // a good track, heard a moment after it started
  Noise,          // bytes that never decode: the player gives up on it
  StoppedAtOnce,  // a good track stopped before any of it was heard
  NotTaken,       // an external program that cannot be started
  OptionOff,      // a good track heard, with the "playcount" option off
};

const char* shapeName(Shape shape) {
  switch (shape) {
    case Shape::HeardAtOnce: return "heard at once";
    case Shape::HeardLater: return "heard later";
    case Shape::Noise: return "noise";
    case Shape::StoppedAtOnce: return "stopped at once";
    case Shape::NotTaken: return "program not started";
    case Shape::OptionOff: return "option off";
  }
  return "";
}

class PlayRoadsTest : public testing_support::BrowsingTest {
protected:
  void SetUp() override {
    BrowsingTest::SetUp();
    dialogs.setAutoOk(true);
    modPlayHistory::Create_PlayHistoryTable();
    testing_support::Mp3Tags tags;
    tags.frames = 40;
    good = root.write("music/good.mp3", testing_support::makeMp3(tags));
    noise = root.write("music/noise.mp3", testing_support::noiseBytes(QFileInfo(good).size(), 74));
    QDesktopServices::setUrlHandler("file", &desktop, "open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler("file");
    frmRandomize::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    playback::setPanel(window.PlaybackPanel);
    app::settings.PlayerMode = 0;
    app::settings.WinampPath.clear();
    app::settings.PlayCountEnabled = false;
    BrowsingTest::TearDown();
  }

  // The library holds the tracks (ids 1, 2, ...), listed in that order and all selected; nothing
  // of them counted yet.
  void libraryOf(const QStringList& files) {
    for (const char* table : {"tester_playhistory", "tester_statstable", "mytable"})
      modDB::MusicDB.execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    for (int id = 1; id <= files.size(); ++id) {
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track) values (%1, %2, 'A', 'T%1')")
                                 .arg(id)
                                 .arg(db::sqlQuote(files[id - 1])));
      modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values (%1, 0, 0, 0)").arg(id));
    }
    modDB::Search_For("All", QString());
    window.ListView1->flush();
    ASSERT_EQ(window.ListView1->itemCount(), files.size());
    for (int row = 1; row <= files.size(); ++row) window.ListView1->setSelected(row, true);
  }
  // The library's own word: plays counted and play-history rows of a track.
  int counted(int id = 1) {
    return modDB::MusicDB.openRecordset(QStringLiteral("select playcount from tester_statstable where id = %1").arg(id))
        .value(0)
        .toInt();
  }
  int historyRows(int id = 1) {
    return modDB::MusicDB
        .openRecordset(QStringLiteral("select count(*) from tester_playhistory where mytableID = %1").arg(id))
        .value(0)
        .toInt();
  }
  // A playlist of the user's holding the file.
  QString playlistOf(const QString& file) {
    return root.write("playlists/tester/mine.m3u", (file + QStringLiteral("\r\n")).toUtf8());
  }

  // What this test knows of each command that plays: whether the "playcount" option governs its
  // counting (those that write the listed or the selected tracks as a playlist for the play),
  // whether it hands its tracks to a program of its own whatever the player mode (Winamp's and the
  // media player's items, the Enqueue commands), and what the user does first. A command not
  // named here plays in the player of the player mode, counts whatever the option says and needs
  // nothing first.
  struct Start {
    bool underOption = false;
    bool ownProgram = false;
    QVector<int> modes{0, 1, 2};
    // Run before the command with the track; answers the item's number.
    std::function<int(const QString& track)> prepare;
  };
  std::map<QString, Start> known() {
    const Start option{true};
    const Start own{false, true, {0}};
    std::map<QString, Start> all = {
        {"cmdPlayAll", option},
        {"play", option},
        {"cmdPlaySelected", option},
        {"playall", option},
        {"playselected", option},
        {"winamp", own},
        {"mediaplayerplayfile", own},
        // The Enqueue button queues in Winamp's mode alone.
        {"cmdEnqueue", {false, true, {1}}},
    };
    all["mnuFileMRU"].prepare = [](const QString& track) {
      modMRU::Add_FileMRU(track);
      return 1;
    };
    return all;
  }
  // The commands that play library tracks and count no play, whatever is heard, with what the
  // user does first (answers the item's number) and whether they play in the embedded player.
  struct Uncounted {
    const char* name;
    bool embedded;
    std::function<int(const QString& track)> prepare;
  };
  std::vector<Uncounted> uncounted() {
    const auto openList = [this](const QString& track) {
      dialogs.answerText(playlistOf(track));
      return 0;
    };
    const auto none = [](const QString&) { return 0; };
    return {
        {"mnuPlayFavs", true,
         [](const QString&) {
           modDB::MusicDB.execute("update tester_statstable set fav = 1");
           return 0;
         }},
        {"mnuopenPlaylist", true, openList},
        {"open", true, openList},
        {"mnuFileMRU2", true,
         [this](const QString& track) {
           modMRU::Add_FileMRU2(playlistOf(track));
           return 1;
         }},
        {"mnuPlayinWinamp", false, none},
        {"mnuEnqueuetoWinamp", false, none},
        {"winampenqueue", false, none},
        {"winampplayall", false, none},
        {"winampplayselected", false, none},
        {"mediaplayerplaylisted", false, none},
        {"mediaplayerplayselected", false, none},
    };
  }
  // How each road is started: by every command of the window's table that declares it, and the
  // random picker's Auto Play, which is a window of its own.
  struct Row {
    QString name;
    Start start;
    std::function<void(int index)> run;
  };
  std::vector<Row> rowsOf(modPlayCounts::Road road) {
    std::vector<Row> rows;
    const auto knowledge = known();
    for (const mainwindow::Command& command : mainwindow::commands()) {
      if (command.plays != road) continue;
      const QString name = QString::fromLatin1(command.name);
      const auto it = knowledge.find(name);
      rows.push_back({name, it == knowledge.end() ? Start{} : it->second,
                      [this, name](int index) { window.runCommand(name, index); }});
    }
    if (road == Road::RandomAutoPlay)
      rows.push_back({"random picker's Auto Play", Start{}, [](int) {
                        frmRandomize& picker = frmRandomize::Get();
                        picker.txtNumber->setText("1");
                        picker.chkAutoPlay->setChecked(true);
                        picker.cmdFind_Click();
                      }});
    return rows;
  }

  testing_support::ScriptedDialogs dialogs;
  testing_support::UrlRecorder desktop;
  QString good, noise;
};

// Every command that plays, walked from the window's table by the road it declares: each one
// with a good track counts one play and one row of play history, each one with a track of noise,
// a play stopped at once or a program that could not start counts nothing.
TEST_F(PlayRoadsTest, EveryRoadCountsAPlayOnlyWhenItIsHeard) {
  ASSERT_TRUE(modPlayCounts::holdsAudio(good));
  ASSERT_FALSE(modPlayCounts::holdsAudio(noise));
  testing_support::StubProgram winamp(root.file("bin/"), "winamp");
  const QString noWinamp = root.file("bin/gone/winamp");
  // Every road a command declares is one the counter knows.
  for (const mainwindow::Command& command : mainwindow::commands()) {
    const auto& all = modPlayCounts::roads();
    if (command.plays)
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.road == *command.plays; }))
          << command.name;
  }
  for (const modPlayCounts::RoadRule& road : modPlayCounts::roads()) {
    SCOPED_TRACE(road.name);
    const std::vector<Row> rows = rowsOf(road.road);
    if (rows.empty()) ADD_FAILURE() << "nothing starts the road " << road.name;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name.toStdString());
      // A command of the player mode is walked in each mode; one of its own program, once.
      for (int mode : row.start.modes) {
        SCOPED_TRACE(testing::Message() << "player mode " << mode);
        const bool external = row.start.ownProgram || mode != 0;
        const QVector<Shape> shapes =
            external ? QVector<Shape>{Shape::HeardAtOnce, Shape::Noise, Shape::NotTaken, Shape::OptionOff}
                     : QVector<Shape>{Shape::HeardAtOnce, Shape::HeardLater, Shape::Noise, Shape::StoppedAtOnce,
                                      Shape::OptionOff};
        for (Shape shape : shapes) {
          SCOPED_TRACE(shapeName(shape));
          app::settings.PlayerMode = mode;
          app::settings.PlayCountEnabled = shape != Shape::OptionOff;
          app::settings.WinampPath = shape == Shape::NotTaken ? noWinamp : winamp.path();
          QDesktopServices::setUrlHandler("file", &desktop, shape == Shape::NotTaken ? "noSuchPlayer" : "open");
          // A fresh embedded player for each play.
          auto fake = std::make_unique<testing_support::FakePanel>();
          playback::setPanel(&fake->panel);
          const QString file = shape == Shape::Noise ? noise : good;
          if (shape == Shape::HeardLater || shape == Shape::Noise || shape == Shape::StoppedAtOnce)
            fake->player.holdBack(file);
          libraryOf({file});
          if (HasFatalFailure()) return;
          const int index = row.start.prepare ? row.start.prepare(file) : 0;

          row.run(index);
          if (!external) ASSERT_EQ(fake->player.currentItem(), file) << "the road played nothing";
          else EXPECT_TRUE(fake->player.currentItem().isEmpty()) << "an external road played in the embedded player";
          switch (shape) {
            case Shape::HeardLater: fake->player.hearItem(); break;
            case Shape::Noise:
              if (!external) fake->player.failItem("Could not determine type of stream.");
              break;
            case Shape::StoppedAtOnce: fake->player.stop(); break;
            default: break;
          }
          const bool counts = shape == Shape::HeardAtOnce || shape == Shape::HeardLater ||
                              (shape == Shape::OptionOff && !row.start.underOption);
          EXPECT_EQ(counted(), counts ? 1 : 0);
          EXPECT_EQ(historyRows(), counts ? 1 : 0);
          playback::setPanel(window.PlaybackPanel);
          frmRandomize::Unload();
        }
      }
    }
  }
}

// A list handed to an external player is heard from the first track it can play: that one
// counts; the tracks after it are only listed in the player's own list, and a track of noise
// before it is passed over.
TEST_F(PlayRoadsTest, AListHandedToAnExternalPlayerCountsTheTrackItStartsWith) {
  testing_support::StubProgram winamp(root.file("bin/"), "winamp");
  testing_support::Mp3Tags tags;
  tags.frames = 40;
  const QString other = root.write("music/other.mp3", testing_support::makeMp3(tags));
  app::settings.WinampPath = winamp.path();
  app::settings.PlayCountEnabled = true;
  const struct {
    const char* how;
    int mode;
    std::function<void()> run;
  } starts[] = {
      {"Play All in Winamp's mode", 1, [this] { window.cmdPlayAll_Click(); }},
      {"Play Selected in the media player's mode", 2, [this] { window.cmdPlaySelected_Click(); }},
      {"the toolbar's Play All in Winamp's mode", 1, [this] { window.runCommand("playall"); }},
      {"the toolbar's Play Selected in the media player's mode", 2, [this] { window.runCommand("playselected"); }},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.how);
    app::settings.PlayerMode = start.mode;
    libraryOf({noise, good, other});
    if (HasFatalFailure()) return;
    start.run();
    EXPECT_EQ(counted(1) + historyRows(1), 0) << "the track of noise counted";
    EXPECT_EQ(counted(2), 1);
    EXPECT_EQ(historyRows(2), 1);
    EXPECT_EQ(counted(3) + historyRows(3), 0) << "a track only listed counted";
  }
}

// Play Favourites, an opened or recent playlist, and what Winamp's and the desktop player's own
// items hand over count no play: not when handed over, and not when heard.
TEST_F(PlayRoadsTest, CommandsThatCountNoPlayCountNothingHeardOrNot) {
  testing_support::StubProgram winamp(root.file("bin/"), "winamp");
  app::settings.WinampPath = winamp.path();
  app::settings.PlayCountEnabled = true;
  for (const Uncounted& command : uncounted()) {
    SCOPED_TRACE(command.name);
    const auto walked = std::find_if(mainwindow::commands().begin(), mainwindow::commands().end(),
                                     [&](const mainwindow::Command& c) { return command.name == QLatin1String(c.name); });
    ASSERT_NE(walked, mainwindow::commands().end()) << "not in the window's table";
    EXPECT_FALSE(walked->plays) << "declares a road that counts";
    testing_support::FakePanel fake;
    playback::setPanel(&fake.panel);
    libraryOf({good});
    if (HasFatalFailure()) return;
    window.runCommand(command.name, command.prepare(good));
    if (command.embedded) EXPECT_FALSE(fake.player.currentItem().isEmpty()) << "nothing was played";
    EXPECT_EQ(counted(), 0);
    EXPECT_EQ(historyRows(), 0);
    playback::setPanel(window.PlaybackPanel);
  }
}

// The random picker lists its picks without playing them: listing counts nothing, whatever the
// option says; Auto Play then counts each pick as it is heard.
TEST_F(PlayRoadsTest, RandomizeCountsNothingForListingTracks) {
  testing_support::FakePanel fake;
  playback::setPanel(&fake.panel);
  app::settings.PlayCountEnabled = true;
  libraryOf({good});
  frmRandomize& picker = frmRandomize::Get();
  picker.txtNumber->setText("5");
  picker.chkAutoPlay->setChecked(false);
  picker.cmdFind_Click();
  EXPECT_EQ(window.ListView1->itemCount(), 1);
  EXPECT_TRUE(fake.player.currentItem().isEmpty());
  EXPECT_EQ(counted(), 0);
  EXPECT_EQ(historyRows(), 0);
}

// An external player is handed a file it can play only when the file holds an audio stream:
// a frame header met by chance in other bytes is none.
TEST_F(PlayRoadsTest, AnExternalPlayerHearsOnlyAnAudioStream) {
  testing_support::Mp3Tags tagOnly;
  tagOnly.frames = 0;
  testing_support::Mp3Tags tagged;
  tagged.title = "A title";
  tagged.withV1 = true;
  tagged.frames = 5;
  // A frame header (MPEG-1 Layer III, 128 kbit/s, 44.1 kHz) with no frame after it.
  const QByteArray lone = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(2000, '\x55');
  const struct {
    const char* name;
    QByteArray bytes;
    bool heard;
  } rows[] = {
      {"a track", testing_support::makeMp3(tagged), true},
      {"a track behind junk", QByteArray(700, '\xFF') + testing_support::makeMp3(tagged), true},
      {"a tag and no audio", testing_support::makeMp3(tagOnly), false},
      {"a lone header in other bytes", lone, false},
      {"text", QByteArray("Not music at all, only words.\n"), false},
      {"an empty file", QByteArray(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(modPlayCounts::holdsAudio(root.write(QString("music/%1.mp3").arg(row.name), row.bytes)), row.heard);
  }
  EXPECT_FALSE(modPlayCounts::holdsAudio(root.file("music/missing.mp3")));
  EXPECT_TRUE(modPlayCounts::holdsAudio(good));
  EXPECT_FALSE(modPlayCounts::holdsAudio(noise));
}

}  // namespace

// A queue is a listing: Enqueue in Winamp's mode hands each selected track to Winamp with /ADD,
// and of all it queued counts at most one play and one history row, of the selected track (the
// one holding the selection), however many were selected, as Play All in that mode counts only
// the track its list starts with; a selected track of noise counts nothing, and no other track
// counts in its place. Judged by the library file itself, read apart from the program.
TEST_F(PlayRoadsTest, EnqueueOfASelectionCountsAtMostOnePlayOfTheSelectedTrack) {
  testing_support::StubProgram winamp(root.file("bin/"), "winamp");
  app::settings.WinampPath = winamp.path();
  app::settings.PlayerMode = 1;
  app::settings.PlayCountEnabled = true;
  // Plays and history rows of each track, as the library file holds them.
  const auto stored = [&] {
    std::map<int, std::pair<int, int>> byId;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(modDB::DatabasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const char* sql =
        "select id, playcount, (select count(*) from tester_playhistory h where h.mytableID = s.id) "
        "from tester_statstable s where playcount <> 0 or id in (select mytableID from tester_playhistory)";
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
      byId[sqlite3_column_int(statement, 0)] = {sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2)};
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return byId;
  };
  const struct {
    int tracks;
    int selected;  // the row holding the selection
    bool noise = false;  // the selected track holds no audio
  } cases[] = {{1, 1}, {5, 3}, {5, 1}, {5, 2, true}, {1000, 617}};
  QStringList files;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tracks << " selected, row " << c.selected << " holding the selection");
    while (files.size() < c.tracks) {
      const QString copy = root.file(QStringLiteral("music/queued/%1.mp3").arg(files.size() + 1));
      QDir().mkpath(QFileInfo(copy).path());
      ASSERT_TRUE(QFile::copy(good, copy));
      files << copy;
    }
    const int startsBefore = winamp.calls().size();
    QStringList listed = files.mid(0, c.tracks);
    if (c.noise) listed[c.selected - 1] = noise;
    libraryOf(listed);
    if (HasFatalFailure()) return;
    window.ListView1->setCurrentIndex(window.ListView1->model()->index(c.selected - 1, 0));
    for (int row = 1; row <= c.tracks; ++row) window.ListView1->setSelected(row, true);

    window.runCommand("cmdEnqueue");

    // Every track was queued ...
    EXPECT_EQ(winamp.calls(startsBefore + c.tracks, 60000).size(), startsBefore + c.tracks);
    // ... and one play counted, of the selected track.
    const std::map<int, std::pair<int, int>> counts = stored();
    if (c.noise) {
      EXPECT_TRUE(counts.empty()) << counts.size() << " tracks counted";
      continue;
    }
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts.count(c.selected), 1u) << "the track counted is not the selected one";
    if (counts.count(c.selected)) EXPECT_EQ(counts.at(c.selected), std::make_pair(1, 1));
  }
}

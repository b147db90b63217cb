// Every road that plays library tracks counts a play once its audio is heard, and only then: a
// good track counts once, a track of noise, a play stopped at once and a program that never took
// the track count nothing, in the embedded player and in the external players. The roads are
// walked as the one place that counts plays lists them, so a road added there is walked here.

#include "dialogs/frmRandomize.h"
#include "library/modPlayHistory.h"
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

  // The library holds the one track, listed and selected; nothing of it counted yet.
  void libraryOf(const QString& file) {
    for (const char* table : {"tester_playhistory", "tester_statstable", "mytable"})
      modDB::MusicDB.execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track) values (1, %1, 'A', 'T')")
                               .arg(db::sqlQuote(file)));
    modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values (1, 0, 0, 0)"));
    modDB::Search_For("All", QString());
    window.ListView1->flush();
    ASSERT_EQ(window.ListView1->itemCount(), 1);
    window.ListView1->setSelected(1, true);
  }
  // The library's own word: plays counted and play-history rows of the track.
  int counted() {
    return modDB::MusicDB.openRecordset("select playcount from tester_statstable where id = 1").value(0).toInt();
  }
  int historyRows() {
    return modDB::MusicDB.openRecordset("select count(*) from tester_playhistory where mytableID = 1").value(0).toInt();
  }

  // How the user starts each road, whether the "playcount" option governs its counting (the Play
  // All and Play Selected of the list and of the toolbar), and whether it hands its track to an
  // external program of its own whatever the player mode.
  struct Start {
    std::function<void(const QString& file)> run;
    bool underOption = false;
    bool ownProgram = false;
  };
  std::map<Road, Start> starters() {
    return {
        {Road::DoubleClick, {[this](const QString&) { window.ListView1_DblClick(); }}},
        {Road::PlayAll, {[this](const QString&) { window.cmdPlayAll_Click(); }, true}},
        {Road::PlaySelected, {[this](const QString&) { window.cmdPlaySelected_Click(); }, true}},
        {Road::ToolbarPlayAll, {[this](const QString&) { window.Toolbar1_ButtonMenuClick("playall"); }, true}},
        {Road::ToolbarPlaySelected, {[this](const QString&) { window.Toolbar1_ButtonMenuClick("playselected"); }, true}},
        {Road::Enqueue,
         {[this](const QString&) {
            app::settings.PlayerMode = 1;
            window.cmdEnqueue_Click();
          },
          false, true}},
        {Road::RecentFile, {[](const QString& file) { frmMainPlayback::mnuFileMRU_Click(file); }}},
        {Road::RandomAutoPlay,
         {[](const QString&) {
           frmRandomize& picker = frmRandomize::Get();
           picker.txtNumber->setText("1");
           picker.chkAutoPlay->setChecked(true);
           picker.cmdFind_Click();
         }}},
        {Road::WinampButton, {[this](const QString&) { window.Toolbar1_ButtonClick("winamp"); }, false, true}},
        {Road::DesktopPlayerFile,
         {[this](const QString&) { window.Toolbar1_ButtonMenuClick("mediaplayerplayfile"); }, false, true}},
    };
  }

  testing_support::ScriptedDialogs dialogs;
  testing_support::UrlRecorder desktop;
  QString good, noise;
};

TEST_F(PlayRoadsTest, EveryRoadCountsAPlayOnlyWhenItIsHeard) {
  ASSERT_TRUE(modPlayCounts::holdsAudio(good));
  ASSERT_FALSE(modPlayCounts::holdsAudio(noise));
  const auto start = starters();
  testing_support::StubProgram winamp(root.file("bin/"), "winamp");
  const QString noWinamp = root.file("bin/gone/winamp");
  for (const modPlayCounts::RoadRule& road : modPlayCounts::roads()) {
    SCOPED_TRACE(road.name);
    const auto starter = start.find(road.road);
    if (starter == start.end()) {
      ADD_FAILURE() << "no way to start the road " << road.name;
      continue;
    }
    // A road of the player mode is walked in each mode; one of its own program, once.
    const QVector<int> modes = starter->second.ownProgram ? QVector<int>{0} : QVector<int>{0, 1, 2};
    for (int mode : modes) {
      SCOPED_TRACE(testing::Message() << "player mode " << mode);
      const bool external = starter->second.ownProgram || mode != 0;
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
        libraryOf(file);
        if (HasFatalFailure()) return;

        starter->second.run(file);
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
                            (shape == Shape::OptionOff && !starter->second.underOption);
        EXPECT_EQ(counted(), counts ? 1 : 0);
        EXPECT_EQ(historyRows(), counts ? 1 : 0);
        playback::setPanel(window.PlaybackPanel);
        frmRandomize::Unload();
      }
    }
  }
}

// The random picker lists its picks without playing them: listing counts nothing, whatever the
// option says; Auto Play then counts each pick as it is heard.
TEST_F(PlayRoadsTest, RandomizeCountsNothingForListingTracks) {
  testing_support::FakePanel fake;
  playback::setPanel(&fake.panel);
  app::settings.PlayCountEnabled = true;
  libraryOf(good);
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

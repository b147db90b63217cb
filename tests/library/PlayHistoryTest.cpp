// The play history (table, plays, days, the day's view) and the favourite artists and albums
// of the tree.

#include "library/ModFavs.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Tracks.h"
#include "library/modPlayHistory.h"
#include "platform/db/JetFunctions.h"
#include "tests/library/QueryFixture.h"

namespace {

using testing_support::QueryTest;
using testing_support::ScriptedDialogs;

QString today() { return QDate::currentDate().toString(Qt::ISODate); }
QString daySql(const QString& day) {
  return "SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre, mytable.stime, "
         "mytable.year, mytable.comment, mytable.addeddate,tester_playhistory.dateplayed, tester_playhistory.mytableID "
         "FROM mytable INNER JOIN tester_playhistory ON mytable.ID = tester_playhistory.mytableID where "
         "tester_playhistory.dateplayed = " +
         modDB::Format_SQLDate(day);
}

class PlayHistoryTest : public QueryTest {
protected:
  void SetUp() override {
    QueryTest::SetUp();
    app::settings.ShowErrorsEnabled = true;
    modPlayHistory::PlayHistoryDates.clear();
  }
  ScriptedDialogs dialogs;
};

TEST_F(PlayHistoryTest, TheTableIsMadeOnceAndKeepsItsRows) {
  const QString table = "tester_playhistory";
  EXPECT_TRUE(modPlayHistory::Create_PlayHistoryTable());
  EXPECT_TRUE(modDB::MusicDB.tableExists(table));
  EXPECT_EQ(modDB::MusicDB.columnNames(table), (QStringList{"ID", "mytableID", "file", "dateplayed"}));
  modPlayHistory::Add_Playhistory("/music/abba/SOS.mp3", 2);
  EXPECT_FALSE(modPlayHistory::CreateTable(modDB::DatabasePath, table));  // there already
  EXPECT_TRUE(modPlayHistory::Create_PlayHistoryTable());
  EXPECT_EQ(scalar("select count(*) from tester_playhistory").toInt(), 1);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(PlayHistoryTest, AnEmptyHistoryHasNoDays) {
  modPlayHistory::Create_PlayHistoryTable();
  modPlayHistory::PlayHistoryDates = {"", "kept"};
  modPlayHistory::Setup_PlayHistoryDates();  // no current record: silent, the days stay
  EXPECT_EQ(modPlayHistory::PlayHistoryDates, (QStringList{"", "kept"}));
  EXPECT_EQ(browser.treeValues.size(), 1u);
  EXPECT_TRUE(dialogs.prompts().empty());
}

// A day another program wrote into the play history as no date is told with the library and the
// text it holds; the list stays as it was.
TEST_F(PlayHistoryTest, ADayThatIsNoDateIsToldWithTheLibraryAndTheText) {
  modPlayHistory::Create_PlayHistoryTable();
  const int clears = browser.clears;
  modPlayHistory::Get_PlayHistory("yesterday");
  EXPECT_EQ(browser.clears, clears);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.contains(modDB::DatabasePath +
                                                 ": the play history holds \"yesterday\", which is not a day"))
      << dialogs.prompts()[0].text.toStdString();
}

TEST_F(PlayHistoryTest, TwoPlaysOnOneDayGiveTwoRowsOneDayAndTheDaysView) {
  modPlayHistory::Create_PlayHistoryTable();
  const QString lastWeek = testing_support::daysAgo(7);
  modPlayHistory::Add_Playhistory("/music/abba/SOS.mp3", 2);
  modPlayHistory::Add_Playhistory("/music/abba/SOS.mp3", 2);
  modPlayHistory::Add_Playhistory("/music/queen/Radio.mp3", 27, QDate::currentDate().addDays(-7));
  modPlayHistory::Add_Playhistory("/music/high/Second High.mp3", 40000);
  EXPECT_EQ(scalar("select count(*) from tester_playhistory where mytableID = 2").toInt(), 2);
  EXPECT_EQ(scalar("select dateplayed from tester_playhistory where mytableID = 27").toString(), lastWeek);

  modPlayHistory::Setup_PlayHistoryDates();
  EXPECT_EQ(modPlayHistory::PlayHistoryDates, (QStringList{"", lastWeek, today()}));
  ASSERT_EQ(browser.treeValues.size(), 2u);
  EXPECT_EQ(browser.treeValues[1].parent, "PlayHistory");
  EXPECT_EQ(browser.treeValues[1].value, today());
  EXPECT_EQ(browser.treeValues[1].text, today());
  EXPECT_EQ(browser.treeValues[1].image, 58);

  // The day's view lists every play of the day, through the category query of the tree.
  browser.items.push_back({RecordInfo{}, false});
  modDB::Search_For("PlayHistory", today());
  EXPECT_EQ(browser.clears, 1);
  QVector<int> ids = browser.itemIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QVector<int>{2, 2, 40000}));
  EXPECT_EQ(browser.resizes, 1);
  EXPECT_EQ(modDB::CurrentViewSQL, daySql(today()));
  ASSERT_EQ(modDB::ViewHistory.size(), 2);
  EXPECT_EQ(modDB::ViewHistory[1].sql, daySql(today()));
  EXPECT_EQ(modDB::ViewHistoryIndex, 1);

  // A removed track keeps its plays and its day, but its view no longer lists it.
  modDB::Delete_Record(27);
  EXPECT_EQ(scalar("select count(*) from tester_playhistory where mytableID = 27").toInt(), 1);
  modPlayHistory::Get_PlayHistory(lastWeek);  // nothing to show: the list stays as it was
  EXPECT_EQ(browser.clears, 1);
  EXPECT_EQ(browser.items.size(), 3u);
  EXPECT_EQ(modDB::ViewHistory.size(), 2);
  modPlayHistory::Setup_PlayHistoryDates();
  EXPECT_EQ(modPlayHistory::PlayHistoryDates, (QStringList{"", lastWeek, today()}));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(PlayHistoryTest, AReplayAddsNoViewHistoryEntry) {
  modPlayHistory::Create_PlayHistoryTable();
  modPlayHistory::Add_Playhistory("/music/abba/SOS.mp3", 2);
  modDB::ViewHistoryReplay = true;
  modPlayHistory::Get_PlayHistory(today());
  EXPECT_TRUE(modDB::ViewHistory.isEmpty());
  EXPECT_EQ(browser.itemIds(), QVector<int>{2});
}

TEST_F(PlayHistoryTest, FavouriteArtistsAndAlbumsBecomeNodes) {
  // Up\Down, a blank artist and album and a trailing blank join the favourites.
  modDB::MusicDB.execute("update tester_statstable set fav = 1 where id in (5, 20, 21, 10)");
  ModFavs::Setup_FavoriteArtistAlbum("Artist");
  ModFavs::Setup_FavoriteArtistAlbum("Album");
  ModFavs::Setup_FavoriteArtistAlbum("artist");  // kinds are exact: nothing

  QStringList artists, albums;
  for (const auto& v : browser.treeValues) {
    EXPECT_EQ(v.image, 4);
    EXPECT_EQ(v.value, v.text);
    if (v.parent == "Favorites\\Artist") artists << v.value;
    else if (v.parent == "Favorites\\Album") albums << v.value;
    else ADD_FAILURE() << v.parent.toStdString();
  }
  const auto inOrder = [](QStringList l) {
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return db::jetCompareText(a, b) < 0; });
    return l;
  };
  // One node per artist (Beatles has two favourites), blanks trimmed, no node for an empty value.
  EXPECT_EQ(artists, inOrder({"ABBA", "Beatles", "O'Brien", "Queen", "[Live]", "Up\\Down", "Trailing"}));
  EXPECT_EQ(albums, inOrder({"Arrival", "Green Fields", "Live at Home [Live]", "Help", "A Night at the Opera",
                             "Flip", "Ends"}));
  // The two queries went through the common query and so into the view history.
  ASSERT_EQ(modDB::ViewHistory.size(), 3);
  EXPECT_EQ(modDB::ViewHistory[1].sql,
            "SELECT distinct mytable.Artist FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = "
            "tester_StatsTable.ID  WHERE tester_StatsTable.fav = 1 ORDER BY mytable.Artist");
  EXPECT_TRUE(modDB::ViewHistory[2].sql.startsWith("SELECT distinct mytable.Album "));
}

TEST_F(PlayHistoryTest, AUserWithoutFavouritesGetsNoNodes) {
  modDB::MusicDB.execute("update tester_statstable set fav = 0");
  ModFavs::Setup_FavoriteArtistAlbum("Artist");
  ModFavs::Setup_FavoriteArtistAlbum("Album");
  EXPECT_TRUE(browser.treeValues.empty());
}

}  // namespace

// The category views: which tracks each (category, value) pair shows, the SQL text each view
// keeps (the view history and the filter replay it), and what the result list is asked to do.

#include "library/modDB_Categories.h"
#include "platform/base/VbError.h"
#include "tests/library/QueryFixture.h"

#include <functional>

namespace {

using testing_support::QueryTest;
using testing_support::Track;
using testing_support::fixtureIds;

// A date literal counted back from today, so the rows for added and modified dates hold on
// whatever day the test runs.
QString date(int daysAgo) { return modDB::Format_SQLDate(QDate::currentDate().addDays(-daysAgo)); }

// The ids are compared with the sorted result, so these cases say nothing about the order of a
// view; OrderedViewsComeInTheirOrder covers that.
struct IdCase {
  const char* name;
  QString category;
  QString value;
  QVector<int> ids;  // in id order
};

// Runs each pair through Search_For and compares the ids shown. Ids written out as numbers depend
// on the fixture's tracks, so a change to a fixture track can change several rows; rows built with
// fixtureIds follow the fixture by themselves.
TEST_F(QueryTest, EveryCategoryShowsTheTracksJetWould) {
  const auto all = fixtureIds([](const Track&) { return true; });
  const auto year = [](int from, int to) {
    // The year is tested before it is read, so tracks without one are left out. Both ends count:
    // 1950 and 1959 are both in the 50's.
    return fixtureIds([=](const Track& t) { return t.year && *t.year >= from && *t.year <= to; });
  };
  // Text before the first backslash is a prefix and the rest an exact value: "U\Up\Down" looks for
  // "Up\Down" under U, while "Up\Down" alone looks for exactly "Down" under "Up" and finds
  // nothing. For File, the part up to the backslash is dropped instead. Category names must be
  // given as spelled here, such as "addedate", although the column is addeddate. Ids above 32767
  // would not fit a 16-bit integer.
  const std::vector<IdCase> cases{
      {"artist prefix, any case", "Artist", "ab", {1, 2, 3}},
      {"umlaut upper matches lower", "Artist", "ÄBC", {8, 9}},
      {"umlaut lower matches upper", "Artist", "äbc", {8, 9}},
      {"apostrophe", "Artist", "O'Brien", {4}},
      {"apostrophe prefix", "Artist", "o'", {4, 15}},
      {"percent is literal", "Artist", "50%", {6}},
      {"brackets are literal", "Artist", "[Live]", {7}},
      {"star is literal", "Artist", "A*", {16}},
      {"question mark is literal", "Artist", "Who?", {17}},
      {"hash is literal", "Artist", "#1", {18}},
      {"letter and exact value", "Artist", "B\\Beatles", {10, 11}},
      {"letter and value holding a backslash", "Artist", "U\\Up\\Down", {5}},
      {"a backslash value alone is letter and exact", "Artist", "Up\\Down", {}},
      {"ids above 32767", "Artist", "Zed", {32768, 40000}},
      {"trailing blank stored", "Artist", "Trailing", {21}},
      {"title", "Track", "help", {10}},
      {"title with apostrophe", "Track", "i'm", {14}},
      {"album", "Album", "Zeichen", {8, 9}},
      {"album with an open bracket", "Album", "Live at Home [", {7}},
      {"album with apostrophe", "Album", "i'm", {24}},
      {"year prefix", "Year", "1983", {8, 9}},
      {"decade 50's", "Year", "50's", year(1950, 1959)},
      {"decade 70's", "Year", "70's", {1, 2, 14, 22, 23, 26}},
      {"decade 80's with ids above 32767", "Year", "80's", {3, 5, 8, 9, 27, 32768, 40000}},
      {"decade 00's", "Year", "00's", {6, 16, 17, 18, 25}},
      {"decade 00's as the tree doubles it", "Year", "00''s", {6, 16, 17, 18, 25}},
      {"decade 70's as the tree doubles it", "Year", "70''s", {1, 2, 14, 22, 23, 26}},
      {"genre", "Genre", "pop", {1, 2, 3, 8, 9, 16, 18, 24, 25}},
      {"length is the playing time", "Length", "3", {1, 2, 3}},
      {"playing time", "stime", "5", {6, 13}},
      {"bitrate is never stored", "Bitrate", "1", {}},
      {"all", "All", "", all},
      {"file part", "File", "/music/abba/", {1, 2}},
      {"file part after a backslash", "File", "x\\/music/abba", {1, 2}},
      {"file part with brackets", "File", "[Live]", {7}},
      {"file part, any case", "File", "/MUSIC/case/", {29, 30}},
      {"added today", "addedate", "= " + date(0), {1}},
      {"added yesterday", "addedate", " = " + date(1), {2}},
      {"added in two weeks", "addedate", " <= " + date(0) + " and addeddate >= " + date(14), {1, 2, 3, 4}},
      {"modified today", "modifieddate", "= " + date(0), {1}},
      {"modified in a week", "modifieddate", " <= " + date(0) + " and modifieddate >= " + date(7), {1, 2, 3, 4}},
      {"rating by name", "Ratings", "Classic", {4, 11, 26}},
      {"rating by part of a name", "Ratings", "Aver", {3}},
      {"not rated", "Ratings", "NotRated", fixtureIds([](const Track& t) { return t.rating == 0; })},
      {"unknown rating", "Ratings", "Brilliant", {}},
      {"mood none is 0, not Null", "Moods", "None", {4, 5}},
      {"mood happy", "Moods", "Happy", {1, 14}},
      {"mood mellow", "Moods", "Mellow", {6, 13, 15}},
      {"never played", "Playcount", "NeverPlayed", fixtureIds([](const Track& t) { return t.playcount == 0; })},
      {"most played", "Playcount", "MostPlayed", {1, 2, 4, 7, 11, 22, 26, 32768}},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.name);
    modDB::ResultRecords = {RecordInfo{}, RecordInfo{}};  // something the view must replace
    const int displays = browser.displays;
    modDB::Search_For(c.category, c.value);
    EXPECT_EQ(sortedResultIds(), c.ids);
    // One display for each search, also when the view is empty, as for the unknown rating;
    // otherwise the list would go on showing the previous view.
    EXPECT_EQ(browser.displays, displays + 1);
  }
}

TEST_F(QueryTest, DecadesBelowTheFiftiesAreThoseOfThisCentury) {
  // The 1915 track must not appear under "10's", which means 2010 to 2019.
  insert({101, "/music/old/1915.mp3", "Old", "Old", "Old", 1915, "Pop"});
  insert({102, "/music/new/2015.mp3", "New", "New", "New", 2015, "Pop"});
  insert({103, "/music/new/2024.mp3", "New", "Newer", "New", 2024, "Pop"});
  const struct {
    const char* value;
    QVector<int> ids;
  } cases[] = {{"10's", {102}}, {"10''s", {102}}, {"20's", {103}}, {"00's", {6, 16, 17, 18, 25}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    modDB::Search_For("Year", c.value);
    EXPECT_EQ(sortedResultIds(), c.ids);
  }
  // "50's" is the first decade placed in the 1900s; "40's" already gives 2040. Text that is no
  // decade gives 0, and a plain year such as "1984" is then searched as a prefix.
  EXPECT_EQ(modDB::DecadeStart("50's"), 1950);
  EXPECT_EQ(modDB::DecadeStart("40's"), 2040);
  EXPECT_EQ(modDB::DecadeStart("1984"), 0);
}

TEST_F(QueryTest, OrderedViewsComeInTheirOrder) {
  modDB::Search_For("Playcount", "MostPlayed");
  // Only the first six of the eight tracks are compared; the order of the last two, 4 and 32768,
  // is left open.
  EXPECT_EQ(resultIds().mid(0, 6), (QVector<int>{1, 26, 11, 22, 7, 2}));
  modDB::Search_For("Artist", "B\\Beatles");  // by album, then track number
  EXPECT_EQ(resultIds(), (QVector<int>{10, 11}));
  modDB::Search_For("Ratings", "Excellent");
  // The view sorts by the rating it also selects on, so its rows tie, and the test expects them in
  // id order.
  EXPECT_EQ(resultIds(), (QVector<int>{1, 7, 22}));
  modDB::Get_Favorites();  // most played first
  EXPECT_EQ(resultIds(), (QVector<int>{1, 26, 11, 7, 4}));
  // Records are counted from 1; slot 0 holds no track. Record 1 is therefore the first favourite,
  // the track with id 1.
  EXPECT_EQ(modDB::ResultRecords[1].fav, 1);
  EXPECT_EQ(modDB::ResultRecords[1].playcount, 10);
  // The three searches displayed once each, and Get_Favorites added none.
  EXPECT_EQ(browser.displays, 3);  // the favourites' callers fill the list themselves
}

struct SqlCase {
  const char* name;
  QString category;
  QString value;
  QString sql;
};

// The texts are compared character by character, doubled and trailing blanks included, because the
// kept text is what gets replayed.
TEST_F(QueryTest, EachViewKeepsItsSqlText) {
  // The head ends in a blank and most rows add another before "where". The letter and exact view
  // has a single blank there, so its row spells out the whole statement.
  const QString h = "select * from mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID ";
  // Quotes in a value are doubled, and "[" and "*" are each wrapped in brackets so they match
  // themselves: "[Live]*" becomes "[[]Live][*]", followed by the one star that is a wildcard. A
  // closing bracket stays as it is. A decade becomes a range, "70's" giving 1970 to 1979, with no
  // sort order.
  const std::vector<SqlCase> cases{
      {"length", "Length", "3", h + " where stime like '3*' Order by artist "},
      {"letter and exact", "Artist", "B\\Beatles",
       "select * from mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID where Artist like 'B*' "
       "AND Artist = 'Beatles' Order by album, tracknumber"},
      {"letter", "Artist", "B", h + " where Artist like 'B*' Order by artist "},
      {"apostrophe doubled", "Artist", "O'Brien", h + " where Artist like 'O''Brien*' Order by artist "},
      {"pattern characters escaped", "Album", "[Live]*", h + " where Album like '[[]Live][*]*' Order by artist "},
      {"decade", "Year", "70's", h + " where year >= 1970 and year <= 1979"},
      {"decade 00's", "Year", "00''s", h + " where year >= 2000 and year <= 2009"},
      {"year", "Year", "1984", h + " where Year like '1984*' Order by artist "},
      {"genre", "Genre", "Rock", h + " where Genre like 'Rock*' Order by artist "},
      {"all", "All", "", h},
      {"file", "File", "abba", h + " where File like '*abba*'"},
      {"added", "addedate", "= #3/5/2007#", h + " WHERE addeddate = #3/5/2007# order by album, tracknumber"},
      {"modified", "modifieddate", " <= #3/5/2007# and modifieddate >= #2/5/2007#",
       h + " WHERE modifieddate  <= #3/5/2007# and modifieddate >= #2/5/2007#"},
      {"rating", "Ratings", "NotRated",
       h + " WHERE tester_StatsTable.rating = 0 ORDER BY tester_StatsTable.rating DESC"},
      {"mood", "Moods", "Romantic", h + " WHERE myTable.mood = 4"},
      {"never played", "Playcount", "NeverPlayed", h + " WHERE tester_StatsTable.playcount = 0 "},
      {"most played", "Playcount", "MostPlayed",
       h + " WHERE tester_StatsTable.playcount > 1 ORDER BY tester_StatsTable.playcount DESC"},
  };
  for (const SqlCase& c : cases) {
    SCOPED_TRACE(c.name);
    modDB::Search_For(c.category, c.value);
    EXPECT_EQ(modDB::CurrentViewSQL, c.sql);
    // last() must not be called on an empty list, so the test stops here if no history was kept.
    ASSERT_FALSE(modDB::ViewHistory.isEmpty());
    EXPECT_EQ(modDB::ViewHistory.last().sql, c.sql);
  }
  modDB::Get_Favorites();
  // The favourites name their columns instead of using "*", and sort by play count first, then by
  // rating.
  EXPECT_EQ(modDB::CurrentViewSQL,
            "SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre, "
            "mytable.stime, mytable.year, mytable.comment, mytable.addeddate,tester_StatsTable.playcount, "
            "tester_StatsTable.rating, tester_StatsTable.fav FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = "
            "tester_StatsTable.ID  WHERE tester_StatsTable.fav = 1  ORDER BY tester_StatsTable.playcount DESC , "
            "tester_StatsTable.rating ");
}

TEST_F(QueryTest, OnlyTheLetterAndExactViewTurnsTheListsSortingOff) {
  modDB::Search_For("Artist", "A");
  EXPECT_TRUE(browser.sortedCalls.empty());
  modDB::Search_For("Album", "H\\Help");
  // This view comes ordered by album and track number, which the list's own sorting would undo.
  // The letter view before it made no such call.
  EXPECT_EQ(browser.sortedCalls, std::vector<bool>{false});
  EXPECT_EQ(browser.displays, 2);
}

TEST_F(QueryTest, CategoriesWithoutAViewChangeNothing) {
  modDB::Search_For("All", "");
  const QString shown = modDB::CurrentViewSQL;
  // Category names are case-sensitive, so "artist" is not "Artist". "Favorites" is no category of
  // Search_For either; that view comes from Get_Favorites.
  for (const QString category : {"Favorites", "", "artist", "Unknown"}) {
    SCOPED_TRACE(category.toStdString());
    modDB::Search_For(category, "ABBA");
    EXPECT_EQ(modDB::CurrentViewSQL, shown);
  }
  // Only the first search displayed; the four unknown categories did not refresh the list.
  EXPECT_EQ(browser.displays, 1);
}

TEST_F(QueryTest, NoFavoritesSaysSo) {
  modDB::MusicDB.execute("update tester_statstable set fav = 0");
  modDB::Get_Favorites();
  // One record is the empty view: just slot 0, with no track after it.
  EXPECT_EQ(modDB::ResultRecords.size(), 1);
  EXPECT_EQ(window.panels.value(1), "No Favorites");
}

TEST_F(QueryTest, OutsideTextNeverChangesTheStatement) {
  testing_support::ScriptedDialogs dialogs;
  // With this setting on, errors come up as prompts, which the scripted dialogs collect for the
  // checks below.
  app::settings.ShowErrorsEnabled = true;
  modDB::Search_For("All", "");
  // The text and row count of the full view are the baseline: the refused searches must leave the
  // text alone, and a last search for everything must find as many rows.
  const QString shown = modDB::CurrentViewSQL;
  const int rows = modDB::ResultRecords.size();
  // A comparison of another shape, a decade that is no number, a pattern with a quote.
  modDB::Search_For("addedate", "= #1/1/2000# or 1=1");
  modDB::Search_For("modifieddate", "; delete * from mytable");
  modDB::Search_For("Year", "7x's");
  EXPECT_EQ(modDB::CurrentViewSQL, shown);
  // One prompt for each of the three refused searches. All are type mismatches raised before the
  // kept view text changes.
  ASSERT_EQ(dialogs.prompts().size(), 3u);
  for (const auto& p : dialogs.prompts())
    EXPECT_EQ(p.text, "Error 13 (Type mismatch) in procedure Search_For of Module modDB");
  // Here the quotes are doubled, so the whole text is searched as an artist name. That raises no
  // error and matches no track.
  modDB::Search_For("Artist", "x' or ''='");
  EXPECT_EQ(modDB::ResultRecords.size(), 1);  // a valid, empty view
  modDB::Search_For("All", "");
  // The same count as at the start shows that the delete text removed no rows.
  EXPECT_EQ(modDB::ResultRecords.size(), rows);
}

TEST(FormatSQLDate, WritesTheDatabasesDateLiteral) {
  // Month first and without leading zeros, whatever the local date format: 5 March 2007 is
  // 3/5/2007.
  EXPECT_EQ(modDB::Format_SQLDate(QDate(2007, 3, 5)), "#3/5/2007#");
  EXPECT_EQ(modDB::Format_SQLDate(QDate(2026, 12, 13)), "#12/13/2026#");
  EXPECT_EQ(modDB::Format_SQLDate(QStringLiteral("2026-12-13")), "#12/13/2026#");
  // The time of day is dropped, leaving a plain date.
  EXPECT_EQ(modDB::Format_SQLDate(QStringLiteral("2026-01-02 10:11:12")), "#1/2/2026#");
  // Text with slashes is read month first too, so this is 2 January, the same day as in the line
  // above.
  EXPECT_EQ(modDB::Format_SQLDate(QStringLiteral("1/2/2026")), "#1/2/2026#");
  // Text has to be a date as a whole. This one starts and ends like a date, but put between the #
  // signs it would add a condition to the statement, so it raises an error.
  EXPECT_THROW(modDB::Format_SQLDate(QStringLiteral("1/1/2000# or 1=1 or #1/1/2000")), vb::VbError);
  // Empty text raises an error as well, rather than giving an empty literal.
  EXPECT_THROW(modDB::Format_SQLDate(QStringLiteral("")), vb::VbError);
}

}  // namespace

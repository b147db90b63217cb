// The filter's rewrite of a view's SQL: where it cuts, what it appends, what it refuses; and the
// rewritten views run on a small library.

#include "browser/ViewFilter.h"
#include "library/modDB_Categories.h"
#include "platform/db/SqlQuote.h"
#include "tests/browser/BrowserFixture.h"

#include <QSet>

using viewfilter::FilterChoice;
using viewfilter::filteredSql;
using viewfilter::splitView;

// Joining the three parts in order gives back the whole input in every row. No character is lost:
// the blank before "where" stays at the end of the base, while the blank before "order by" opens
// the ordering.
TEST(ViewFilterTest, CutsOnlyOutsideQuotedTextAtTheLastTopLevelOrderBy) {
  struct Row {
    const char* name;
    const char* sql;
    const char* base;
    const char* conditions;
    const char* ordering;
  } rows[] = {
      {"where and order", "select * from t where a = 1 Order by artist ", "select * from t ", "where a = 1",
       " Order by artist "},
      {"no where", "select * from t ORDER BY x DESC", "select * from t", "", " ORDER BY x DESC"},
      {"neither", "select * from t", "select * from t", "", ""},
      {"title holding where", "select * from t where track = 'Nowhere Man'", "select * from t ",
       "where track = 'Nowhere Man'", ""},
      {"quoted order by", "select * from t where file like '*order by*'", "select * from t ",
       "where file like '*order by*'", ""},
      {"doubled apostrophe", "select * from t where a = 'it''s where order by' order by a",
       "select * from t ", "where a = 'it''s where order by'", " order by a"},
      {"double quotes", "select * from t where a = \"x where y\"", "select * from t ", "where a = \"x where y\"", ""},
      {"word inside a name", "select somewhere from t", "select somewhere from t", "", ""},
      {"sub-query", "select * from t where id in (select id from u where b = 1 order by b) order by c",
       "select * from t ", "where id in (select id from u where b = 1 order by b)", " order by c"},
      {"blanks inside the keyword", "select * from t ORDER   BY a", "select * from t", "", " ORDER   BY a"},
  };
  // The row's name goes into each message, because a failed EXPECT lets the loop go on and several
  // rows can fail in one run.
  for (const Row& r : rows) {
    const auto parts = splitView(QString::fromUtf8(r.sql));
    EXPECT_EQ(parts.base, QString::fromUtf8(r.base)) << r.name;
    EXPECT_EQ(parts.conditions, QString::fromUtf8(r.conditions)) << r.name;
    EXPECT_EQ(parts.ordering, QString::fromUtf8(r.ordering)) << r.name;
  }
}

// The new condition joins the view's own with AND, or opens a WHERE when there is none. The view's
// old ordering is not carried over: none of the expected texts built from "view" still holds
// "Order by artist".
TEST(ViewFilterTest, AppendsEachFieldsConditionAndRefusesBadValues) {
  const QString view = "select * from t where a = 1 Order by artist ";
  const QString bare = "select * from t";
  struct Row {
    const char* name;
    QString view;
    // In order: the field's number, the operator, the value as text and the value's place in its
    // list. A rating is compared by that place plus one, so 3 for "Good" gives 4, 0 gives 1, and
    // -1 for nothing chosen gives 0.
    FilterChoice choice;
    const char* sql;  // empty: refused
  } rows[] = {
      {"fourth rating name", view, {0, ">=", "Good", 3}, "select * from t where a = 1 AND u_statstable.rating  >=4"},
      {"rating without conditions", bare, {0, "=", "Awfull", 0}, "select * from t WHERE u_statstable.rating =1"},
      {"no rating chosen", bare, {0, "<", "", -1}, "select * from t WHERE u_statstable.rating <0"},
      {"favourite ignores operator and value", view, {1, "<", "Good", 3},
       "select * from t where a = 1 AND u_statstable.fav = 1"},
      {"play count", bare, {2, "=", "5", -1}, "select * from t WHERE u_statstable.playcount = 5"},
      {"play count above", view, {2, "=", ">5", -1}, "select * from t where a = 1 AND u_statstable.playcount > 5"},
      {"play count keeps <=", view, {2, "=", "<=5", -1},
       "select * from t where a = 1 AND u_statstable.playcount <= 5"},
      {"play count <>", bare, {2, "=", " <> 0 ", -1}, "select * from t WHERE u_statstable.playcount <> 0"},
      {"play count not a number", bare, {2, "=", "abc", -1}, ""},
      {"play count empty", bare, {2, "=", "", -1}, ""},
      {"play count with SQL", bare, {2, "=", "1 or 1=1", -1}, ""},
      {"artist with apostrophe and where", view, {3, "=", "Guns 'n' where", 0},
       "select * from t where a = 1 AND mytable.artist = 'Guns ''n'' where'"},
      {"year as a number", bare, {4, "=", "1984", 0}, "select * from t WHERE mytable.year = 1984"},
      {"year not a number", bare, {4, "=", "<Unknown>", 0}, ""},
      {"album", bare, {5, "=", "Vol. 2", 0}, "select * from t WHERE mytable.album = 'Vol. 2'"},
      {"genre", view, {6, "=", "Rock", 0}, "select * from t where a = 1 AND mytable.genre = 'Rock'"},
      {"order by year", view, {7, "=", "Year", 4}, "select * from t where a = 1 ORDER BY Year ASC"},
      {"order by an unknown column", view, {7, "=", "x; drop", 0}, ""},
      {"rating with a strange operator", bare, {0, "=1 or 1", "Good", 3}, ""},
      {"no field", bare, {-1, "=", "", -1}, ""},
  };
  for (const Row& r : rows) {
    // The last argument is the user's name, which becomes the front of the statistics table's
    // name: "u" gives u_statstable.
    const auto result = filteredSql(r.view, r.choice, "u");
    EXPECT_EQ(result.sql, QString::fromUtf8(r.sql)) << r.name;
    // Exactly one of the two results is filled: an accepted choice has SQL and no error, a refused
    // one has an error and empty SQL.
    EXPECT_EQ(result.error.isEmpty(), QString::fromUtf8(r.sql).size() > 0) << r.name;
  }
}

namespace {

// Gives each test a library of five tracks with one statistics row apiece. The values are picked
// so that the filters below each choose a different group, and two artists hold words or signs
// that could upset the SQL: "where" inside a name, and apostrophes.
class FilterLibraryTest : public testing_support::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    openLibrary();
    // The user's table has to be there before the loop fills the statistics. A failure here ends
    // SetUp, and the test body is then not run.
    ASSERT_TRUE(modDB::Create_UserTable(app::UserName));
    // id, artist, year, rating, playcount, fav
    struct Row { int id; const char* artist; int year; int rating; int playcount; int fav; } rows[] = {
        {1, "Abba", 1976, 5, 10, 1}, {2, "Abba", 1980, 2, 3, 0}, {3, "Guns 'n' where", 1987, 4, 5, 0},
        {4, "Nowhere Man", 1965, 6, 6, 1}, {5, "Beck", 1996, 4, 0, 0},
    };
    for (const Row& r : rows) {
      // After the id has taken %1, the two-string arg fills %2 and %3 in a single pass and the
      // year takes %4. Path and artist go through sqlQuote, since the apostrophes of track 3's
      // artist would otherwise end the literal early.
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track, Year) values (%1, %2, %3, "
                                            "'Song', %4)")
                                 .arg(r.id)
                                 .arg(db::sqlQuote(musicFile(QStringLiteral("%1.mp3").arg(r.id))),
                                      db::sqlQuote(QString::fromUtf8(r.artist)))
                                 .arg(r.year));
      // This insert names no columns, so the order of the values matters: play count comes before
      // rating, the other way round from the fields of Row.
      modDB::MusicDB.execute(QStringLiteral("insert into %1_statstable values(%2, %3, %4, %5)")
                                 .arg(app::UserName)
                                 .arg(r.id)
                                 .arg(r.playcount)
                                 .arg(r.rating)
                                 .arg(r.fav));
    }
  }

  // The ids the SQL lists, in order.
  QVector<int> ids(const QString& sql) {
    // The query leaves its rows in the shared modDB::ResultRecords, so the ids are copied out
    // before another query runs. Reading starts at index 1, where the first result is, and a list
    // with nothing past index 0 gives an empty vector.
    modDB::Get_SQLResults(sql);
    QVector<int> out;
    for (int i = 1; i < modDB::ResultRecords.size(); ++i) out << modDB::ResultRecords[i].id;
    return out;
  }
  // For checks where the order does not matter. A set also folds duplicates, so a track listed
  // twice would not show up here; ids() would show it.
  QSet<int> idSet(const QString& sql) {
    const QVector<int> v = ids(sql);
    return QSet<int>(v.begin(), v.end());
  }
  // Filters the view for the fixture's user. A refusal is recorded as a failure but does not stop
  // the test, which goes on with whatever SQL came back.
  QString apply(const QString& view, FilterChoice c) {
    const auto r = filteredSql(view, c, app::UserName);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    return r.sql;
  }
};

}  // namespace

TEST_F(FilterLibraryTest, FilteredViewsSelectWhatTheyName) {
  const QString all = modDB::ViewHead() + " Order by artist ";
  const QString abba = modDB::ViewHead() + " where Artist like 'Ab*' Order by artist ";
  // Place 3 means a rating of at least 4. The ratings are 5, 2, 4, 6 and 4, so only track 2 drops
  // out.
  const QString good = apply(all, {0, ">=", "Good", 3});
  EXPECT_EQ(idSet(good), (QSet<int>{1, 3, 4, 5}));
  // Filtering twice narrows further; ordering by year sorts ascending and keeps both conditions.
  const QString goodFav = apply(good, {1, "=", "", -1});
  // Of tracks 1, 3, 4 and 5 only 1 and 4 are favourites, and 1965 comes before 1976, hence the
  // order 4, 1. The result of one filter is the view for the next, which works because the output
  // is again SQL that splitView can cut.
  const QString byYear = apply(goodFav, {7, "=", "Year", 4});
  EXPECT_EQ(ids(byYear), (QVector<int>{4, 1}));
  // The view's own condition keeps tracks 1 and 2, with play counts of 10 and 3; more than 5
  // leaves track 1.
  EXPECT_EQ(ids(apply(abba, {2, "=", ">5", -1})), (QVector<int>{1}));
  // Track 3 has exactly 5 plays and is in the result, so the bound itself counts.
  EXPECT_EQ(idSet(apply(all, {2, "=", "<=5", -1})), (QSet<int>{2, 3, 5}));
  EXPECT_EQ(ids(apply(all, {3, "=", "Guns 'n' where", 0})), (QVector<int>{3}));
  // The artist is typed in small letters and still finds "Nowhere Man": the comparison ignores
  // case.
  EXPECT_EQ(ids(apply(all, {3, "=", "nowhere man", 0})), (QVector<int>{4}));
  EXPECT_EQ(ids(apply(all, {4, "=", "1987", 0})), (QVector<int>{3}));
  // The quick search looks for the text as typed.
  EXPECT_EQ(ids(viewfilter::quickSearchSql("3.mp3", app::UserName)), (QVector<int>{3}));
  // Taken as a wildcard, the star would list all five tracks; taken as a plain character, it
  // matches none of them.
  EXPECT_TRUE(ids(viewfilter::quickSearchSql("*", app::UserName)).isEmpty());
  EXPECT_TRUE(ids(viewfilter::quickSearchSql("'", app::UserName)).isEmpty());
}


// One file is written in small letters and one with a capital, while both are asked for with a
// capital. The path that comes back has the spelling on disk, so it can be opened where file names
// are case-sensitive.
TEST_F(FilterLibraryTest, FieldCachesAreFoundWhateverTheCaseOfTheirNames) {
  const QString artist = root.write("dat/artist.dat", "Abba\r\n");
  const QString year = root.write("dat/Year.dat", "1984\r\n");
  EXPECT_EQ(viewfilter::fieldCacheFile(root.path(), "Artist"), artist);
  // A trailing "=" on the field's name is dropped before the lookup.
  EXPECT_EQ(viewfilter::fieldCacheFile(root.path(), "Year="), year);
  // With no cache for the field the answer is an empty string, not the path where one would be.
  EXPECT_EQ(viewfilter::fieldCacheFile(root.path(), "Genre"), "");
}

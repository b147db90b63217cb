// Every kind of SQL text the suite builds (library store, browser, filter, search window,
// random picker, exports, restore, disc catalogue), run on a small library with awkward values,
// checked against the rows Jet gives for it.

#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"
#include "tests/library/LibraryFixture.h"

#include <algorithm>

namespace {

// The trailing space matters: some cases append "where" directly. Cases that test a statement
// without it use H.trimmed() and bring their own space.
const QString H = QStringLiteral("select * from mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID ");
// Ends in "WHERE ", so a case appends just its condition, with an optional order.
const QString Cols = QStringLiteral(
    "SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre,  mytable.year, "
    "mytable.comment, mytable.addeddate,tester_StatsTable.playcount, tester_StatsTable.rating, tester_StatsTable.fav "
    "FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID  WHERE ");

// The library is built anew for each test, so a test may change or delete rows without upsetting
// the others.
class LibrarySqlTest : public testing_support::LibraryTest {
protected:
  // The order is fixed: the base class puts the template in place, the start-up code opens a
  // library from it, the tracks go in, and the statistics come last because they refer to the
  // tracks.
  void SetUp() override {
    LibraryTest::SetUp();
    modDB::openLibraryAtStartup();
    // A fatal failure in SetUp keeps the test body from running, so no statement is sent to a
    // library that did not open.
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    // The values follow the column list of the insert below, so 40001 has track number 1, mood 2
    // and crc 'AB12'. The rows hold what SQL text trips over: an apostrophe, a backslash, a
    // percent sign, square brackets, a trailing space in 'ABBA ', spellings that differ in case
    // (ÄBC and äbc, Pop and pop, AB12 and ab12), and Null beside empty text. Changing a value here
    // changes the expected rows of many cases below.
    const char* tracks[] = {
        "(40001, '/m/obrien.mp3', 'O''Brien', 'Irish Song', 'Green', 1984, 'Folk', NULL, #3/5/2007#, #3/5/2007#, "
        "'3:10', 1, 2, 'AB12', NULL)",
        "(40002, '/m/Up/down.mp3', 'Up\\Down', 'Slash', 'Paths', 1999, 'Rock', 'c', #3/1/2007#, #3/8/2007#, "
        "'4:00', 2, 5, NULL, '')",
        "(40003, '/m/fifty.mp3', '50%', 'Percent', '[Live]', 1984, 'Rock', '', #2/20/2007#, #2/20/2007#, '', 3, 1, "
        "'CD34', 'x.lrc')",
        "(40004, '/m/help.mp3', 'Beatles', 'Help', '[Live] Set', 1965, 'Pop', '', #3/5/2007#, #3/5/2007#, '', 1, 0, "
        "NULL, NULL)",
        "(40005, '/m/umlaut1.mp3', 'ÄBC', 'Eins', 'Umlaut', NULL, 'Pop', '', #3/4/2007#, #3/4/2007#, '', NULL, NULL, "
        "NULL, NULL)",
        "(40006, '/m/Umlaut2.MP3', 'äbc', 'Zwei', 'umlaut', 2001, 'pop', '', #3/4/2007#, #3/4/2007#, '', 2, 0, "
        "'ef56', NULL)",
        "(40007, '/m/abba.mp3', 'ABBA ', 'Waterloo', 'Waterloo', 1974, 'Pop', '', #12/31/2006#, #12/31/2006#, '', 1, "
        "6, 'ab12', NULL)",
    };
    for (const char* t : tracks) {
      // The text is decoded as UTF-8 for the sake of the umlauts; the doubled apostrophes are
      // already part of it.
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track, Album, Year, Genre, Comment, "
                                            "AddedDate, ModifiedDate, sTime, TrackNumber, mood, crc, lyricfile) "
                                            "values ") +
                             QString::fromUtf8(t));
    }
    // Runs after the inserts because the updates below can change a statistics row but not create
    // one. Track 40002 has no entry in the list below and keeps the values it gets here, which is
    // why "never played" expects it with a play count of 0.
    ASSERT_TRUE(modDB::Init_UserTable());
    // Track ID, play count, rating, favourite. 40001 and 40003 share rating 4, so an order by
    // rating needs a second key to tell them apart.
    const int stats[][4] = {{40001, 5, 4, 1}, {40003, 2, 4, 1}, {40004, 1, 6, 0},
                            {40005, 0, 1, 0}, {40006, 3, 2, 1}, {40007, 7, 5, 0}};
    for (const auto& s : stats) {
      // arg() fills the lowest-numbered marker first, wherever it stands in the text. The ID
      // therefore goes to %1 at the end and the value to %2: for the first entry, "set playcount =
      // 5 where id= 40001".
      modDB::MusicDB.execute(QStringLiteral("update tester_statstable set playcount = %2 where id= %1").arg(s[0]).arg(s[1]));
      modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = %2 where id= %1").arg(s[0]).arg(s[2]));
      modDB::MusicDB.execute(QStringLiteral("update tester_statstable set fav = %2 where id= %1").arg(s[0]).arg(s[3]));
    }
  }

  // Reads one column by its zero-based position. An error does not leave the function: it is added
  // as "error" and its number after the rows read so far, so the comparison fails and shows it.
  QStringList firstColumn(const QString& sql, int column = 0) {
    QStringList out;
    try {
      db::Recordset rs = modDB::MusicDB.openRecordset(sql);
      for (; !rs.eof(); rs.moveNext())
        out << (rs.field(column).isNull() ? QStringLiteral("<null>") : rs.field(column).text());
    } catch (const vb::VbError& e) {
      out << QStringLiteral("error %1").arg(e.number());
    }
    return out;
  }
};

// One statement and the track IDs it must bring into the result list.
struct ViewCase {
  const char* name;
  QString sql;
  QVector<int> ids;
  // True where the statement's order is part of the expectation. False lets both lists be sorted
  // before they are compared, for statements without an order or with ties in it.
  bool ordered;
};

// Patterns: like '[Live]*' means one of the letters L, i, v, e at the start, and no album begins
// so, hence no rows; '*[[]Live]*' is the way to ask for the bracket itself. A percent sign is an
// ordinary character, so '*50%*' finds just 40003. 'ä*' finds both ÄBC and äbc, while 'A*' finds
// ABBA alone. On File, like ignores case but "=" does not: '*umlaut*' finds two files,
// '/m/umlaut2.mp3' none.
TEST_F(LibrarySqlTest, ViewsReturnTheTracksJetReturns) {
  // Comparing with Null is never true. "mood = 0" leaves out 40005, whose mood is Null, and
  // lyricfile <> "" leaves out the Null entries as well as the empty one of 40002, so 40003
  // remains.
  const QVector<int> all{40001, 40002, 40003, 40004, 40005, 40006, 40007};
  // Orders can be traced from the set-up. "added in a week" sorts by album: "[Live] Set" comes
  // before the letters, then Green and Paths. Umlaut and umlaut count as equal, so the track
  // number decides, and the Null of 40005 comes before the 2 of 40006. "export favourites" puts
  // 40003 before 40001: both are rated 4, and 2 plays come before 5. In "search and/or", And binds
  // tighter than or, so 40004 comes in by its rating of 6 alone.
  const ViewCase cases[] = {
      {"all tracks", QStringLiteral("select * from mytable"), all, false},
      {"all with statistics", H, QVector<int>{40001, 40003, 40004, 40005, 40006, 40007, 40002}, false},
      {"tree exact artist", H.trimmed() + QStringLiteral(" where Artist like 'B*' AND Artist = 'Beatles' Order by album, tracknumber"), {40004}, true},
      {"decade", H + QStringLiteral(" where year >= 1980 and year <= 1989"), {40001, 40003}, false},
      {"decade 00's", H + QStringLiteral(" where year >= 2000 and year <= 2009"), {40006}, false},
      {"letter with umlaut", H + QStringLiteral(" where Artist like 'ä*' Order by artist "), {40005, 40006}, false},
      {"year prefix as text", H + QStringLiteral(" where Year like '1984*' Order by artist "), {40003, 40001}, true},
      {"bracket value is a list", H + QStringLiteral(" where Album like '[Live]*' Order by artist "), {}, false},
      {"file part", H + QStringLiteral(" where File like '*umlaut*'"), {40005, 40006}, false},
      {"added on a day", H + QStringLiteral(" WHERE addeddate = #3/5/2007# order by album, tracknumber"), {40004, 40001}, true},
      {"added in a week", H + QStringLiteral(" WHERE addeddate <= #3/5/2007# and addeddate >= #3/1/2007# order by album, tracknumber"),
       {40004, 40001, 40002, 40005, 40006}, true},
      {"modified", H + QStringLiteral(" WHERE modifieddate = #3/8/2007#"), {40002}, false},
      {"rating", H + QStringLiteral(" WHERE tester_StatsTable.rating = 4 ORDER BY tester_StatsTable.rating DESC"), {40001, 40003}, false},
      {"mood none, not Null", H + QStringLiteral(" WHERE myTable.mood = 0"), {40004, 40006}, false},
      {"never played", H + QStringLiteral(" WHERE tester_StatsTable.playcount = 0 "), {40002, 40005}, false},
      {"most played", H + QStringLiteral(" WHERE tester_StatsTable.playcount > 1 ORDER BY tester_StatsTable.playcount DESC"),
       {40007, 40001, 40006, 40003}, true},
      {"favourites",
       QStringLiteral("SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre, "
                      "mytable.stime, mytable.year, mytable.comment, mytable.addeddate,tester_StatsTable.playcount, "
                      "tester_StatsTable.rating, tester_StatsTable.fav FROM mytable INNER JOIN tester_StatsTable ON "
                      "mytable.ID = tester_StatsTable.ID  WHERE tester_StatsTable.fav = 1  ORDER BY "
                      "tester_StatsTable.playcount DESC , tester_StatsTable.rating "),
       {40001, 40006, 40003}, true},
      {"file exact", QStringLiteral("select * from mytable where file = '/m/obrien.mp3'"), {40001}, false},
      {"file case counts", QStringLiteral("select * from mytable where file='/m/umlaut2.mp3'"), {}, false},
      {"file as stored", QStringLiteral("select * from mytable where file='/m/Umlaut2.MP3'"), {40006}, false},
      {"by id", QStringLiteral("select * from mytable where id =40003"), {40003}, false},
      {"one statistic", QStringLiteral("SELECT mytable.ID ,tester_StatsTable.rating FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID where mytable.id= 40007"),
       {40007}, false},
      {"genre any case", QStringLiteral("select * from mytable where genre = 'pop'"), {40004, 40005, 40006, 40007}, false},
      {"lyrics files", QStringLiteral("SELECT * from mytable where lyricfile <> \"\""), {40003}, false},
      {"favourite part", H + QStringLiteral(" where mytable.artist like '*bc*' Order by artist "), {40005, 40006}, false},
      {"moved folder", QStringLiteral("SELECT * FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID  WHERE mytable.file like '*/m/Up/*'"),
       {40002}, false},
      {"move folder", H.trimmed() + QStringLiteral(" where file like '*") + QStringLiteral("/m/Up") + QStringLiteral("/*'"), {40002}, false},
      {"search history value", QStringLiteral("SELECT * FROM mytable where artist = '50%'"), {40003}, false},
      {"apostrophe doubled", QStringLiteral("SELECT * FROM mytable where artist = ") + db::sqlQuote(QStringLiteral("O'Brien")), {40001}, false},
      {"apostrophe not doubled", QStringLiteral("SELECT * FROM mytable where artist = 'O'Brien'"), {}, false},
      {"backslash value", QStringLiteral("SELECT * FROM mytable where artist = 'Up\\Down'"), {40002}, false},
      {"filter rating", H + QStringLiteral(" WHERE myTable.mood = 0 AND tester_statstable.rating  >=4"), {40004}, false},
      {"filter year text", H + QStringLiteral(" WHERE tester_StatsTable.rating = 4 AND mytable.year = '1984'"), {40001, 40003}, false},
      {"filter year below", H + QStringLiteral(" WHERE myTable.mood = 0 AND mytable.year < '1990'"), {40004}, false},
      {"filter order", H + QStringLiteral(" WHERE myTable.mood = 0 ORDER BY Track ASC"), {40004, 40006}, true},
      {"filter playcount", H + QStringLiteral(" WHERE tester_statstable.playcount > 4"), {40001, 40007}, false},
      {"search and/or", Cols + QStringLiteral("Album Like '*[[]Live]*' and Year=  1984   or Rating=  6  "), {40003, 40004}, false},
      {"search mood", Cols + QStringLiteral("Mood=  6  "), {40007}, false},
      {"search favourite", Cols + QStringLiteral("fav=  1  "), {40001, 40003, 40006}, false},
      {"search percent", Cols + QStringLiteral("Artist Like '*50%*'"), {40003}, false},
      {"search apostrophe breaks", Cols + QStringLiteral("Artist Like '*O'Brien*'"), {}, false},
      {"quick search", Cols + QStringLiteral("myTable.file like '*ABBA*' ORDER BY tester_StatsTable.rating DESC"), {40007}, false},
      {"random value", H + QStringLiteral(" WHERE mytable.Genre = 'Rock' And tester_StatsTable.rating = 4"), {40003}, false},
      {"random favourite or", H + QStringLiteral(" WHERE tester_StatsTable.fav = 1 Or mytable.Year = 1965"), {40001, 40003, 40004, 40006}, false},
      {"export album", H + QStringLiteral(" where album = '[Live]' order by album"), {40003}, false},
      {"export year", H + QStringLiteral(" where year = '1984'"), {40001, 40003}, false},
      {"export letter", H + QStringLiteral(" where artist like 'A*' order by artist"), {40007}, false},
      {"export favourites", H + QStringLiteral(" where fav = 1  order by rating desc,playcount"), {40003, 40001, 40006}, true},
      {"export most played", H + QStringLiteral(" where playcount >1  order by playcount DESC"), {40007, 40001, 40006, 40003}, true},
      {"export rated", H + QStringLiteral(" where rating >=1  order by rating desc"), {40004, 40007, 40001, 40003, 40006, 40005}, false},
      {"restore by crc", H + QStringLiteral("where mytable.crc = 'ab12'"), {40001, 40007}, false},
      {"restore by id", H + QStringLiteral("where mytable.id = 40005"), {40005}, false},
      {"top", QStringLiteral("select top 2 * from mytable order by id desc"), {40007, 40006}, true},
  };
  for (const auto& c : cases) {
    // The cases with a stray apostrophe are broken SQL. They expect a count of 0 and an empty
    // list, so the call must neither throw nor leave the rows of the case before in the list.
    const int n = modDB::Get_SQLResults(c.sql);
    // Both lists are copies, as they may be sorted below while the case itself is const.
    QVector<int> got = resultIds(), want = c.ids;
    // The returned count must agree with the list. resultIds() starts at index 1, so the first
    // slot of ResultRecords is not counted as a track.
    EXPECT_EQ(n, got.size()) << c.name;
    if (!c.ordered) {
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(got, want) << c.name << ": " << c.sql.toStdString();
  }
}

// One statement and the texts expected in one of its columns.
struct ValueCase {
  const char* name;
  QString sql;
  QStringList values;
  bool ordered;
  // Zero-based column to read. "duplicate crcs" reads column 1, the ID, because its column 0 is
  // the crc, which would not tell which tracks were found.
  int column;
};

// Distinct and Group By go without regard to case, as "=" does on these columns. Pop and pop give
// one genre, and AB12 and ab12 form one group of two, so 40001 and 40007 are duplicates. The three
// tracks with a Null crc also form a group, but "In" never matches a Null, so they stay out.
TEST_F(LibrarySqlTest, ValueQueriesReturnTheValuesJetReturns) {
  const ValueCase cases[] = {
      {"record count", QStringLiteral("select count(id) from mytable "), {QStringLiteral("7")}, true, 0},
      {"artist cache", QStringLiteral("Select Distinct artist from mytable "),
       {QStringLiteral("50%"), QStringLiteral("ABBA "), QStringLiteral("Beatles"), QStringLiteral("O'Brien"),
        QStringLiteral("Up\\Down"), QStringLiteral("ÄBC")}, false, 0},
      {"genre cache", QStringLiteral("Select Distinct Genre from mytable"),
       {QStringLiteral("Folk"), QStringLiteral("Pop"), QStringLiteral("Rock")}, false, 0},
      {"browser letter", QStringLiteral("Select Distinct Artist from mytable where Artist like 'A*'"), {QStringLiteral("ABBA ")}, true, 0},
      {"artist's albums", QStringLiteral("select Distinct Album from mytable where Artist = 'O''Brien'"), {QStringLiteral("Green")}, true, 0},
      {"favourite lists", QStringLiteral("SELECT distinct(mytable.artist)  FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID  WHERE tester_StatsTable.fav = 1 "),
       {QStringLiteral("50%"), QStringLiteral("O'Brien"), QStringLiteral("äbc")}, false, 0},
      {"favourite albums", QStringLiteral("SELECT distinct mytable.album FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID  WHERE tester_StatsTable.fav = 1"),
       {QStringLiteral("Green"), QStringLiteral("[Live]"), QStringLiteral("umlaut")}, false, 0},
      {"mood of a track", QStringLiteral("SELECT mood from mytable where id = 40005"), {QStringLiteral("<null>")}, true, 0},
      {"genres", QStringLiteral("SELECT distinct(genre) from mytable"), {QStringLiteral("Folk"), QStringLiteral("Pop"), QStringLiteral("Rock")}, false, 0},
      {"artists of a genre", QStringLiteral("SELECT distinct(artist) from mytable where genre like '*ol*'"), {QStringLiteral("O'Brien")}, true, 0},
      {"crc of a track", QStringLiteral("select crc from mytable where id=40001"), {QStringLiteral("AB12")}, true, 0},
      {"duplicate crcs",
       QStringLiteral("SELECT [crc], [ID], [File], [Artist], [Track], [Album], [sTime],[Year], [Genre], [Comment], "
                      "[AddedDate], [ModifiedDate]From mytable WHERE [crc] In (SELECT [crc] FROM [mytable] As Tmp  "
                      "GROUP BY [crc] HAVING Count(*)>1 ) ORDER BY [crc];"),
       {QStringLiteral("40001"), QStringLiteral("40007")}, false, 1},
      {"track count", QStringLiteral("select count(artist) from mytable where year = '1984'"), {QStringLiteral("2")}, true, 0},
      {"statistic", QStringLiteral("SELECT mytable.ID ,tester_StatsTable.playcount FROM mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID where mytable.id= 40006"),
       {QStringLiteral("3")}, true, 1},
  };
  for (const auto& c : cases) {
    // firstColumn() turns an error into a text, so a failing statement shows up in this comparison
    // under the name of its case.
    QStringList got = firstColumn(c.sql, c.column), want = c.values;
    if (!c.ordered) {
      got.sort();
      want.sort();
    }
    // In these two cases either spelling is accepted. The other cases compare the spelling
    // exactly.
    if (QString::fromUtf8(c.name) == u"artist cache" || QString::fromUtf8(c.name) == u"favourite lists") {
      // ÄBC and äbc are one value; which spelling stands for it is the engine's choice.
      for (QStringList* list : {&got, &want}) {
        // Rewrites both lists to the lower-case spelling, so that whichever one the engine picked
        // compares equal.
        for (QString& v : *list) {
          if (v.compare(QStringLiteral("äbc"), Qt::CaseInsensitive) == 0) v = QStringLiteral("äbc");
        }
        // The new spelling may sort elsewhere than the old one, so the lists are put in order
        // again.
        list->sort();
      }
    }
    EXPECT_EQ(got, want) << c.name;
  }
}

// Changes go in as SQL text and are read back as SQL text, so the literal forms are checked both
// ways.
TEST_F(LibrarySqlTest, TrackChangesKeepJetMeaning) {
  auto& lib = modDB::MusicDB;
  // The doubled apostrophe is one character of the value: what is stored, and read back below, is
  // O'Connor.
  lib.execute(QStringLiteral("UPDATE mytable set artist = '") + QStringLiteral("Sinéad O''Connor") + QStringLiteral("' where id = 40002"));
  lib.execute(QStringLiteral("UPDATE mytable set mood = 3 where id = 40002"));
  // 13 can only be the day, so the date is read month first, as 13 December.
  lib.execute(QStringLiteral("UPDATE mytable set modifieddate = #12/13/2026# where id = 40002"));
  // This statement is checked for running without an error; its values are not read back.
  lib.execute(QStringLiteral("update mytable set artist='Zed',album='Zee', track='Zz' where id= 40005"));
  lib.execute(QStringLiteral("update mytable set CRC = 'FFEE' where id = 40006"));
  lib.execute(QStringLiteral("update tester_statstable set rating = 6 where id= 40002"));
  // Joining with & turns the number and the date into text, so one comparison covers three of the
  // updates. A date without a time of day comes out as the date alone.
  EXPECT_EQ(firstColumn(QStringLiteral("select artist & '|' & mood & '|' & modifieddate from mytable where id = 40002")),
            QStringList{QStringLiteral("Sinéad O'Connor|3|2026-12-13")});
  EXPECT_EQ(firstColumn(QStringLiteral("select crc from mytable where id=40006")), QStringList{QStringLiteral("FFEE")});

  // Jet's "delete *" form. The test never deletes the statistics row itself, so the count of 0
  // shows that it goes together with its track.
  lib.execute(QStringLiteral("delete * from mytable where id= 40002"));
  EXPECT_EQ(firstColumn(QStringLiteral("select count(*) from tester_statstable where id = 40002")), QStringList{QStringLiteral("0")});
  lib.execute(QStringLiteral("insert into mytable (ID, File) values (40002, '/m/again.mp3')"));
  // The values are given as text although they are read as numbers elsewhere. The insert would
  // fail if the old row of 40002 were still there, and the rating of 0 read back below shows that
  // the 6 set earlier is gone.
  lib.execute(QStringLiteral("insert into tester_statstable values('40002','0','0','0')"));  // Init_UserStat
  EXPECT_EQ(firstColumn(QStringLiteral("select rating from tester_statstable where id= 40002")), QStringList{QStringLiteral("0")});
  try {
    // The same ID a second time must be refused with 3022, the duplicate key error. If the insert
    // passes, the test is failed by hand.
    lib.execute(QStringLiteral("insert into tester_statstable values('40002','0','0','0')"));
    ADD_FAILURE() << "duplicate statistics row";
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.number(), 3022);
  }
}

// Follows one disc through its life: added by recordset, looked up, given files, searched, edited
// by SQL, and deleted again. The steps build on one another, so their order matters.
TEST_F(LibrarySqlTest, DiscCatalogueStatements) {
  auto& lib = modDB::MusicDB;
  // Opened as a table, by name and not by a select. addNew() starts a row, setValue() fills it,
  // and update() stores it; without update() the row would not be there for the lookups below.
  db::Recordset cds = lib.openRecordset(QStringLiteral("cds"), db::RecordsetType::Table);
  cds.addNew();
  cds.setValue(QStringLiteral("cdid"), QStringLiteral("A1B2"));
  cds.setValue(QStringLiteral("label"), QStringLiteral("Disc"));
  cds.setValue(QStringLiteral("addeddate"), QDateTime(QDate(2007, 3, 5), QTime(10, 0)));
  cds.update();
  {
    // The disc was stored as A1B2 and is asked for as a1b2, so the lookup has to ignore case.
    db::Recordset rs = lib.openRecordset(QStringLiteral("SELECT * from cds where cdid = 'a1b2'"));
    // Fatal, because the checks after it read the current row, which an empty result does not
    // have.
    ASSERT_EQ(rs.recordCount(), 1);
    // Apart from label, these columns were never set above. They must come back as something other
    // than Null, so the table itself has to supply a value; the same goes for the category of 0.
    for (const char* f : {"label", "mylabel", "comment", "password"}) EXPECT_FALSE(rs.field(QString::fromUtf8(f)).isNull()) << f;
    EXPECT_EQ(rs.field(QStringLiteral("category")).toInt(), 0);
    EXPECT_EQ(rs.field(0).text(), QStringLiteral("A1B2"));
    // Here the time of day is not midnight, so it is part of the text.
    EXPECT_EQ(rs.field(QStringLiteral("addeddate")).text(), QStringLiteral("2007-03-05 10:00:00"));
  }
  const char* files[][4] = {{"\\A\\B\\", "Song.mp3", "3 MB", "mp3"}, {"\\", "song.MP3", "2 MB", "mp3"}, {"\\A\\B\\", "pic.jpg", "1 KB", "jpg"}};
  for (const auto& f : files) {
    db::Recordset rs = lib.openRecordset(QStringLiteral("cd_files"), db::RecordsetType::Table);
    rs.addNew();
    rs.setValue(QStringLiteral("cdid"), QStringLiteral("A1B2"));
    rs.setValue(QStringLiteral("Filename"), QString::fromUtf8(f[1]));
    rs.setValue(QStringLiteral("path"), QString::fromUtf8(f[0]));
    rs.setValue(QStringLiteral("size"), QString::fromUtf8(f[2]));
    rs.setValue(QStringLiteral("ext"), QString::fromUtf8(f[3]));
    rs.update();
  }
  // Without a wildcard, like compares the whole value, still without regard to case.
  EXPECT_EQ(firstColumn(QStringLiteral("select * from cds where cdid like 'a1b2'")).size(), 1);
  EXPECT_EQ(firstColumn(QStringLiteral("SELECT * from cds where category = 0")).size(), 1);
  EXPECT_EQ(firstColumn(QStringLiteral("SELECT distinct path from cd_files where cdid = 'A1B2'")).size(), 2);
  // Column 2 is the file name. The backslashes, the last one before the closing quote included,
  // must be taken as plain characters, or the path would not match or the text would not end.
  EXPECT_EQ(firstColumn(QStringLiteral("Select * from cd_files where path = '\\A\\B\\' and cdid= 'A1B2'"), 2),
            (QStringList{QStringLiteral("Song.mp3"), QStringLiteral("pic.jpg")}));
  // Both songs are stored with the extension mp3 and must be found by MP3.
  EXPECT_EQ(firstColumn(QStringLiteral("Select * from cd_files where filename like '*SONG*' AND cdid= 'A1B2' AND ext = 'MP3'")).size(), 2);
  // The inner select groups the two spellings of the song into one name with a count of 2, so both
  // rows come back, and pic.jpg with a count of 1 does not.
  EXPECT_EQ(firstColumn(QStringLiteral("SELECT * From cd_files WHERE [filename] In (SELECT [filename] FROM [cd_files] As Tmp  GROUP BY "
                                       "[filename] HAVING Count(*)>1 ) ORDER BY [filename];"), 2).size(), 2);
  lib.execute(QStringLiteral("UPDATE cds set mylabel = 'Mine', comment = 'note', category=2 where cdid = 'A1B2'"));
  // The row numbers of a new library start at 1, so this is the first file added above.
  lib.execute(QStringLiteral("update cd_files set CRC = 'FF' where id = 1"));
  lib.execute(QStringLiteral("update cd_files set favorite = 1 where id = 1"));
  lib.execute(QStringLiteral("update cds set password = 'pw' where cdid = 'A1B2'"));
  // The row is found by its new category, which proves the earlier update; column 4 is the
  // password just set.
  EXPECT_EQ(firstColumn(QStringLiteral("SELECT * from cds where category = 2"), 4), QStringList{QStringLiteral("pw")});
  EXPECT_EQ(firstColumn(QStringLiteral("SELECT * from cd_files where id = 1"), 5), QStringList{QStringLiteral("FF")});
  EXPECT_EQ(firstColumn(QStringLiteral("SELECT distinct ext from cd_files")).size(), 2);
  // Disc and files are deleted by separate statements, and the counts below check both tables.
  lib.execute(QStringLiteral("DELETE * from cds where cdid = 'A1B2'"));
  lib.execute(QStringLiteral("DELETE * from cd_files where cdid = 'A1B2'"));
  EXPECT_EQ(firstColumn(QStringLiteral("select count(*) from cd_files")), QStringList{QStringLiteral("0")});
  EXPECT_EQ(firstColumn(QStringLiteral("select count(*) from cds")), QStringList{QStringLiteral("0")});
}

}  // namespace

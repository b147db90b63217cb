// Single track rows: adding, updating each column, deleting, the look-ups by path and id, the
// row loaders, the statistics and the road of one play.

#include "core/modGeneral.h"
#include "core/modLog.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "platform/base/VbError.h"
#include "tests/library/QueryFixture.h"

namespace {

using testing_support::QueryTest;
using testing_support::ScriptedDialogs;

// The computer's date, so it matches what the library stores only while no other day is set with
// setTodayForTests.
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

// Adds scripted dialogs to the filled library, so that an error report can be read as text.
class TrackRowsTest : public QueryTest {
protected:
  // Reports become prompts of the scripted dialogs.
  void SetUp() override {
    QueryTest::SetUp();
    app::settings.ShowErrorsEnabled = true;
  }
  // A member, so it is already in place when SetUp opens the library and catches prompts from
  // there too. Prompts pile up during a test, so the expected counts are running totals unless
  // clear() is called.
  ScriptedDialogs dialogs;

  QStringList reports() const {
    QStringList texts;
    for (const auto& p : dialogs.prompts()) texts << p.text;
    return texts;
  }
  // The row must exist, as scalar reads the first row of the result. A Null column gives an
  // invalid QVariant.
  static QVariant column(int id, const QString& name) {
    return scalar("select " + name + " from mytable where id = " + QString::number(id));
  }
};

TEST_F(TrackRowsTest, AddingAFileStoresItsTagsAndAStatisticsRow) {
  RecordInfo r;
  r.file = "/music/new/It's New.mp3";
  r.artist = "O'Neil";
  r.track = "Title";
  r.album = "Album";
  r.year = 2024;
  r.genre = "Pop";
  // 254 characters is the longest comment shown to be stored; the 255 used further down are one
  // too many.
  r.comment = QString(254, u'c');
  r.stime = "3:03";
  r.TrackNumber = 7;
  r.rating = 5;  // statistics and the rest are not stored
  r.crc = "ABCD";
  const int id = modDB::Add_File(r);
  // One more than 40000, the highest id in the fixture.
  EXPECT_EQ(id, 40001);
  EXPECT_EQ(column(id, "File").toString(), r.file);
  EXPECT_EQ(column(id, "Artist").toString(), "O'Neil");
  EXPECT_EQ(column(id, "Comment").toString(), r.comment);
  EXPECT_EQ(column(id, "Year").toInt(), 2024);
  EXPECT_EQ(column(id, "TrackNumber").toInt(), 7);
  EXPECT_EQ(column(id, "sTime").toString(), "3:03");
  EXPECT_EQ(column(id, "AddedDate").toString(), today());
  EXPECT_EQ(column(id, "ModifiedDate").toString(), today());
  // The record carried a checksum, but Add_File leaves the column Null.
  EXPECT_FALSE(column(id, "crc").isValid());
  // Joins the three numbers into one text so that a single query checks them. The rating of 5 in
  // the record is not taken over: a new track starts with zeros.
  EXPECT_EQ(scalar("select playcount & '/' & rating & '/' & fav from tester_statstable where id = 40001").toString(),
            "0/0/0");

  r.file = "/music/new/long.mp3";
  r.comment = QString(255, u'c');  // too long for the column: left out, not cut
  const int second = modDB::Add_File(r);
  EXPECT_EQ(second, 40002);
  EXPECT_FALSE(column(second, "Comment").isValid());

  // A run that goes on past midnight dates its later files by the new day.
  app::setTodayForTests(QDate(2030, 1, 31));
  r.file = "/music/new/before midnight.mp3";
  const int before = modDB::Add_File(r);
  app::setTodayForTests(QDate(2030, 2, 1));
  r.file = "/music/new/after midnight.mp3";
  const int after = modDB::Add_File(r);
  // The set day is kept outside the test object, so it has to be taken back here, or later tests
  // that compare with the real date would see the wrong day.
  app::setTodayForTests(QDate());
  EXPECT_EQ(column(before, "AddedDate").toString(), "2030-01-31");
  EXPECT_EQ(column(after, "AddedDate").toString(), "2030-02-01");
  EXPECT_EQ(column(after, "ModifiedDate").toString(), "2030-02-01");
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(TrackRowsTest, AFailingAddAnswersZeroAndIsCounted) {
  // The library stays open and just this recordset is closed, which is enough to make Add_File
  // fail, since it needs the recordset to add the row.
  modDB::MyTableRecordset.close();
  RecordInfo r;
  r.file = "/music/x.mp3";
  EXPECT_EQ(modDB::Add_File(r), 0);
  ASSERT_EQ(reports().size(), 1);
  // Compared up to "Error: " only, as the rest is the wording of the failure itself.
  EXPECT_TRUE(reports()[0].startsWith("Error Adding File to Database()\r\n/music/x.mp3\r\nmodDB.Add_File()\r\n\r\nError: "));
  EXPECT_EQ(modGeneral::ConsecutiveErrorCount(), 1);
}

TEST_F(TrackRowsTest, UpdatingEachColumn) {
  struct Case {
    QString column, value;
    // What the column must hold afterwards. It is compared as text, so the number 4 and the text
    // "4" count as equal; " 12 " must have lost its blanks and be stored as 12.
    QVariant stored;
  };
  const std::vector<Case> cases{
      {"file", "/music/it's.mp3", "/music/it's.mp3"}, {"artist", "Rock 'n' Roll", "Rock 'n' Roll"},
      {"track", "Don't", "Don't"},                    {"album", "50% [Live]", "50% [Live]"},
      {"genre", "Hip-Hop", "Hip-Hop"},                {"stime", "4:44", "4:44"},
      {"bitrate", "192", "192"},                      {"lyricfile", "/lyrics/a.lrc", "/lyrics/a.lrc"},
      {"crc", "0A1B2C3D", "0A1B2C3D"},                {"mood", "4", 4},
      {"tracknumber", " 12 ", 12},                    {"year", "1999", 1999},
      {"modifieddate", "2026-12-13", "2026-12-13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column.toStdString());
    // The column names must be in lower case here: a name with a capital letter is not recognised
    // and is run as a statement.
    modDB::Update_Record(40000, c.column, c.value);
    EXPECT_EQ(column(40000, c.column).toString(), c.stored.toString());
  }
  EXPECT_EQ(column(40000, "ModifiedDate").toString(), "2026-12-13");  // only its own column sets it
  EXPECT_EQ(column(1, "Artist").toString(), "ABBA");  // other rows untouched
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(TrackRowsTest, AValueThatIsNoWholeNumberIsRefusedLikeAFailedStatement) {
  for (const QString value : {"", "19x4", "7.5", "1 or 1=1", "1; delete * from mytable"}) {
    SCOPED_TRACE(value.toStdString());
    // Drops the report of the value before, so that the comparison below sees exactly one.
    dialogs.clear();
    modDB::Update_Record(2, "year", value);
    EXPECT_EQ(reports(), QStringList{"Error Updating Record:  13 (Type mismatch) in procedure Update_Record of Module modDB"});
  }
  // Mood and the modified date are checked in the same way: "x" is no number and "tomorrow" no
  // date, and the columns must keep their fixture values.
  modDB::Update_Record(2, "mood", "x");
  modDB::Update_Record(2, "modifieddate", "tomorrow");
  EXPECT_EQ(column(2, "Year").toInt(), 1975);
  EXPECT_EQ(column(2, "mood").toInt(), 5);
  EXPECT_EQ(column(2, "ModifiedDate").toString(), testing_support::daysAgo(1));
  // All 32 fixture rows are still there, so the delete inside the refused year value did not run.
  EXPECT_EQ(modDB::Get_RecordCount(), 32);
}

TEST_F(TrackRowsTest, AnyOtherColumnTextIsAStatementOfItsOwn) {
  // An unknown column name is executed as SQL and the value is ignored. "Artist" alone is no
  // statement, so it fails, and the row keeps both its artist and its modified date.
  modDB::Update_Record(3, "Artist", "ABBA");  // capital A: no column of the routine
  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports()[0].startsWith("Error Updating Record:  "));
  EXPECT_TRUE(reports()[0].endsWith(") in procedure Update_Record of Module modDB"));
  EXPECT_EQ(column(3, "Artist").toString(), "ABC");
  EXPECT_EQ(column(3, "ModifiedDate").toString(), testing_support::daysAgo(2));

  // A complete statement runs as given, and afterwards the row with the passed id is dated today.
  // The updates by column name do not do that.
  modDB::Update_Record(3, "update mytable set lyricfile = 'x.lrc' where id = 3", "");
  EXPECT_EQ(column(3, "lyricfile").toString(), "x.lrc");
  EXPECT_EQ(column(3, "ModifiedDate").toString(), today());
}

TEST_F(TrackRowsTest, DeletingARowTakesItsStatisticsRow) {
  modDB::Delete_Record(40000);
  EXPECT_EQ(scalar("select count(*) from mytable where id = 40000").toInt(), 0);
  EXPECT_EQ(scalar("select count(*) from tester_statstable where id = 40000").toInt(), 0);
  // One less than the 32 rows of the fixture.
  EXPECT_EQ(modDB::Get_RecordCount(), 31);
  modDB::Delete_Record(12345);  // no such row: nothing happens
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(TrackRowsTest, LookUpsByPathAndId) {
  QDir().mkpath(root.file("logs"));
  // The log has to be open before the look-ups, and its folder must exist, because the misses are
  // checked through what they write there.
  modLog::OpenErrorLogFile();
  // Paths compare exactly: two paths that differ in case are two files.
  EXPECT_TRUE(modDB::IsFileinDB("/Music/Case/Song.mp3"));
  EXPECT_TRUE(modDB::IsFileinDB("/music/case/song.mp3"));
  EXPECT_FALSE(modDB::IsFileinDB("/MUSIC/CASE/SONG.MP3"));
  EXPECT_TRUE(modDB::IsFileinDB("/music/live/[Live] Encore.mp3"));
  EXPECT_FALSE(modDB::IsFileinDB("/music/Don't Stop.mp3"));
  // Closed first, so that all lines are in the file when it is read.
  modLog::CloseErrorLogFile();
  const QString log = QString::fromUtf8(root.read("logs/errorlog.txt"));
  // Five look-ups, of which two find nothing. Just those two are logged, each with its statement,
  // where the apostrophe of the path is doubled.
  EXPECT_EQ(log.count("| IsFileinDB() "), 2);
  EXPECT_TRUE(log.contains(today() + "| IsFileinDB() /music/Don't Stop.mp3\r\n\r\n"
                                     "select * from mytable where file = '/music/Don''t Stop.mp3'"));

  EXPECT_EQ(modDB::Get_IDFromFile("/Music/Case/Song.mp3"), 29);
  EXPECT_EQ(modDB::Get_IDFromFile("/music/case/song.mp3"), 30);
  EXPECT_EQ(modDB::Get_IDFromFile("/music/high/Second High.mp3"), 40000);
  EXPECT_EQ(modDB::Get_IDFromFile("/music/none.mp3"), 0);
  // Row 2 already has this path. An ambiguous path must answer 0, like an unknown one, and not the
  // id of either row.
  testing_support::QueryTest::insert({50, "/music/abba/SOS.mp3", "ABBA", "SOS again", "ABBA", 1975, "Pop"});
  EXPECT_EQ(modDB::Get_IDFromFile("/music/abba/SOS.mp3"), 0);  // two rows hold that path

  EXPECT_EQ(modDB::Get_FileFromID(40000), "/music/high/Second High.mp3");
  EXPECT_EQ(modDB::Get_FileFromID(999), "");
  EXPECT_EQ(modDB::Get_GenreFromID(4), "Folk");
  EXPECT_EQ(modDB::Get_GenreFromID(19), "");  // Null
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(TrackRowsTest, RecordInfoAppendsOneRowPerCallAndANullStopsNothing) {
  const QString head = "select * from mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID ";
  modDB::ResultRecords.clear();
  modDB::Get_RecordInfo(head + "where mytable.id = 19", true);
  modDB::Get_RecordInfo(head + "where mytable.crc = 'none'", true);  // no row: nothing added
  modDB::Get_RecordInfo(head + "where mytable.id = 40000", true);
  // Slot 0 is a placeholder and the records count from 1, so two rows found after a clear make a
  // size of 3.
  ASSERT_EQ(modDB::ResultRecords.size(), 3);
  // A reference into the list: it must not be used after the next Get_RecordInfo call without
  // true, which makes the list anew.
  const RecordInfo& nulls = modDB::ResultRecords[1];
  EXPECT_EQ(nulls.id, 19);  // read after the Null artist, album, year and genre
  EXPECT_EQ(nulls.file, "/music/misc/Untitled.mp3");
  EXPECT_EQ(nulls.track, "Untitled");
  EXPECT_EQ(nulls.artist, "");
  EXPECT_EQ(nulls.year, 0);
  EXPECT_EQ(nulls.mood, 0);
  EXPECT_EQ(modDB::ResultRecords[2].id, 40000);
  EXPECT_EQ(modDB::ResultRecords[2].playcount, 0);

  // Without true the list is sized for both rows found, but one call reads one row. Slot 1
  // therefore stays blank with id 0, and track 1 stands in slot 2.
  modDB::Get_RecordInfo(head + "where mytable.id in (1, 2) order by mytable.id");
  ASSERT_EQ(modDB::ResultRecords.size(), 3);  // re-made: the first row goes to the last slot
  EXPECT_EQ(modDB::ResultRecords[1].id, 0);
  EXPECT_EQ(modDB::ResultRecords[2].id, 1);
  EXPECT_EQ(modDB::ResultRecords[2].playcount, 10);
  EXPECT_EQ(modDB::ResultRecords[2].rating, 5);
  EXPECT_EQ(modDB::ResultRecords[2].TrackNumber, 2);
  EXPECT_EQ(modDB::ResultRecords[2].mood, 6);
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(TrackRowsTest, DataAddsEveryRowToTheListAndNullsStopNothing) {
  app::settings.ShowFoldersEnabled = true;
  browser.items.push_back({RecordInfo{}, false});  // the list is not cleared first
  const QString sql = "select * from mytable where id in (10, 19, 20, 21) order by id";
  modDB::Get_Data(sql);
  // The 0 is the blank record put in above; its place at the front shows that the rows were added
  // behind it.
  EXPECT_EQ(browser.itemIds(), (QVector<int>{0, 10, 19, 20, 21}));
  EXPECT_TRUE(browser.items[1].withFolder);
  EXPECT_EQ(browser.items[1].record.year, 0);          // Null year
  EXPECT_EQ(browser.items[2].record.artist, "");       // Null artist
  EXPECT_EQ(browser.items[4].record.artist, "Trailing ");  // as stored
  // Four rows and the placeholder in slot 0.
  EXPECT_EQ(modDB::ResultRecords.size(), 5);
  EXPECT_EQ(modDB::CurrentViewSQL, sql);
  EXPECT_TRUE(modDB::ViewHistory.isEmpty());  // the loader adds no view-history entry

  // Runs the statement kept in CurrentViewSQL again. This time the list is cleared first, so the
  // blank record is gone.
  modDB::Reload_DisplayedFiles();
  EXPECT_EQ(browser.itemIds(), (QVector<int>{10, 19, 20, 21}));
  EXPECT_EQ(window.panels.value(2), "Reloaded Files");

  // A query without rows empties the list and ResultRecords, the placeholder included, but
  // CurrentViewSQL keeps the last statement that found something.
  modDB::Get_Data("select * from mytable where id = 12345");
  EXPECT_EQ(window.panels.value(1), "No Records Found.");
  EXPECT_TRUE(browser.items.empty());
  EXPECT_TRUE(modDB::ResultRecords.isEmpty());
  EXPECT_EQ(browser.beeps, 1);
  EXPECT_EQ(modDB::CurrentViewSQL, sql);
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(TrackRowsTest, StatisticsGetSetAndIncrement) {
  // With the library closed a query would fail, so an answer of 0 without a report shows that id 0
  // is settled before the database is asked.
  modDB::Close_Database();
  EXPECT_EQ(modDB::Get_Stat("rating", 0), 0);  // id 0 reads nothing
  EXPECT_TRUE(reports().isEmpty());
  modDB::openLibraryAtStartup();

  EXPECT_EQ(modDB::Get_Stat("playcount", 1), 10);
  EXPECT_EQ(modDB::Get_Stat("rating", 40000), 0);
  EXPECT_EQ(modDB::Get_Stat("fav", 26), 1);
  modDB::Set_Stat("rating", 3, 40000);
  EXPECT_EQ(modDB::Get_Stat("rating", 40000), 3);
  // No such track: nothing changes, and the write is reported as not stored.
  EXPECT_EQ(modDB::Set_Stat("fav", 1, 99999), modDB::Stored::TrackGone);
  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports()[0].contains("is no longer in the library")) << reports()[0].toStdString();
  // The refused write must not leave a statistics row for a track that does not exist.
  EXPECT_EQ(scalar("select count(*) from tester_statstable where id = 99999").toInt(), 0);

  // An unknown name and a missing statistics row both answer -1, but just the unknown name is
  // reported.
  EXPECT_EQ(modDB::Get_Stat("mood", 1), -1);  // only the three statistics are known
  modDB::Set_Stat("mood", 1, 1);
  modDB::MusicDB.execute("delete * from tester_statstable where id = 2");
  // A track without a statistics row reads -1, and that is no failure.
  EXPECT_EQ(modDB::Get_Stat("playcount", 2), -1);
  // The lost track, the unknown name in Get_Stat and the unknown name in Set_Stat. The missing
  // statistics row added none.
  ASSERT_EQ(reports().size(), 3);
  EXPECT_TRUE(reports()[1].endsWith("in procedure Get_Stat of Module modDB"));
  EXPECT_TRUE(reports()[2].endsWith("in procedure Set_Stat of Module modDB"));

  modDB::Increment_PlayCount(1);
  EXPECT_EQ(modDB::Get_Stat("playcount", 1), 11);
  modDB::Set_Stat("playcount", 32767, 1);
  modDB::Increment_PlayCount(1);  // counts go on past 16 bits
  EXPECT_EQ(modDB::Get_Stat("playcount", 1), 32768);
}

TEST_F(TrackRowsTest, APlayCountsUpShowsTheFileAndDatesTheTrack) {
  // Track 12 starts with a play count of 1 and a modified date 100 days back, so both changes can
  // be seen. The status text shows the file name without its folder.
  library::Update_Playcount(12, "/music/thebeatles/Hey Jude.mp3");
  EXPECT_EQ(modDB::Get_Stat("playcount", 12), 2);
  EXPECT_EQ(window.panels.value(1), "Updating Playcount  For Hey Jude.mp3");
  EXPECT_EQ(column(12, "ModifiedDate").toString(), today());

  // Emptied so that the check below sees the second call alone.
  window.panels.clear();
  library::Update_Playcount(0, "/music/elsewhere.mp3");  // not in the library: nothing happens
  EXPECT_TRUE(window.panels.isEmpty());
  EXPECT_TRUE(reports().isEmpty());
}

}  // namespace

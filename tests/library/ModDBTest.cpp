// Opening and first-run creation of the library, the statistics table and relation, and the
// common query's rules.

#include "core/UiHooks.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "library/modPlayHistory.h"
#include "platform/base/ScopedFlag.h"
#include "platform/db/SqlQuote.h"
#include "platform/base/VbError.h"
#include "tests/library/LibraryFixture.h"

#include <QDate>

#include <functional>
#include <sqlite3.h>

namespace {

using testing_support::LibraryTest;

int count(const QString& sql) {
  db::Recordset rs = modDB::MusicDB.openRecordset(sql);
  return rs.field(0).toInt();
}

TEST_F(LibraryTest, FirstRunCreatesTheLibraryWithTheUsersTableRelationAndRows) {
  int cachesDeleted = 0, setupShown = 0;
  modDB::openLibraryAtStartup({[&] { ++cachesDeleted; }, [&] { ++setupShown; }});
  const QString library = root.file(QStringLiteral("db/vexodb.mdb"));
  // Stored relative to the data folder, so a copied or moved data folder keeps naming its own.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("database")), QStringLiteral("db/vexodb.mdb"));
  EXPECT_EQ(modDB::DatabasePath, library);
  ASSERT_TRUE(modDB::MusicDB.isOpen());
  EXPECT_TRUE(modDB::MusicDB.tableExists(QStringLiteral("tester_StatsTable")));
  EXPECT_TRUE(modDB::MusicDB.tableExists(QStringLiteral("cds")));
  EXPECT_TRUE(modDB::MusicDB.tableExists(QStringLiteral("cd_files")));
  EXPECT_EQ(cachesDeleted, 1);
  EXPECT_EQ(setupShown, 1);

  // The table recordset adds tracks; the relation gives them statistics rows to delete with them.
  for (int i = 0; i < 3; ++i) {
    modDB::MyTableRecordset.addNew();
    modDB::MyTableRecordset.setValue(QStringLiteral("File"), QStringLiteral("/m/%1.mp3").arg(i));
    modDB::MyTableRecordset.update();
  }
  EXPECT_EQ(modDB::Get_RecordCount(), 3);
  EXPECT_TRUE(modDB::Init_UserTable());
  EXPECT_EQ(count(QStringLiteral("select count(*) from tester_statstable where playcount = 0 and rating = 0 and fav = 0")), 3);
  EXPECT_TRUE(modDB::Init_UserTable());  // nothing missing, nothing doubled
  EXPECT_EQ(count(QStringLiteral("select count(*) from tester_statstable")), 3);
  modDB::MusicDB.execute(QStringLiteral("delete * from mytable where id= 2"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from tester_statstable")), 2);
}

TEST_F(LibraryTest, SecondStartCreatesNothingAndANewUserGetsRows) {
  modDB::openLibraryAtStartup();
  modDB::MusicDB.execute(QStringLiteral("insert into mytable (File) values('/m/a.mp3')"));
  modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values('1','4','5','1')"));
  modDB::Close_Database();

  int firstRunSteps = 0;
  modDB::openLibraryAtStartup({[&] { ++firstRunSteps; }, [&] { ++firstRunSteps; }});
  EXPECT_EQ(firstRunSteps, 0);
  EXPECT_FALSE(modDB::Create_UserTable(QStringLiteral("tester")));
  EXPECT_EQ(count(QStringLiteral("select playcount from tester_statstable where id = 1")), 4);

  modDB::Close_Database();
  app::UserName = QStringLiteral("second_user");
  modDB::openLibraryAtStartup();
  EXPECT_EQ(count(QStringLiteral("select count(*) from second_user_statstable where playcount = 0")), 1);
  modDB::MusicDB.execute(QStringLiteral("delete * from mytable"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from second_user_statstable")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tester_statstable")), 0);
}

// An SQL name cannot begin with a digit: such a user's tables begin with "_", and every table of
// the user (statistics with its relation, play history) works through the views and writes.
TEST_F(LibraryTest, AUserNameBeginningWithADigitGetsWorkingTables) {
  app::UserName = QStringLiteral("1abc");
  modDB::openLibraryAtStartup();
  for (int i = 1; i <= 3; ++i)
    modDB::MusicDB.execute(QStringLiteral("insert into mytable (File, Artist) values('/m/%1.mp3', 'A')").arg(i));
  EXPECT_TRUE(modDB::Init_UserTable());
  EXPECT_EQ(count(QStringLiteral("select count(*) from [_1abc_statstable]")), 3);
  modDB::Set_Stat(QStringLiteral("rating"), 5, 2);
  EXPECT_EQ(modDB::Get_Stat(QStringLiteral("rating"), 2), 5);
  EXPECT_EQ(modDB::Get_SQLResults(modDB::ViewHead()), 3);
  EXPECT_TRUE(modPlayHistory::Create_PlayHistoryTable());
  modPlayHistory::Add_Playhistory(QStringLiteral("/m/2.mp3"), 2, QDate(2024, 5, 1));
  EXPECT_EQ(count(QStringLiteral("select count(*) from [_1abc_playhistory]")), 1);
  modDB::MusicDB.execute(QStringLiteral("delete * from mytable where id= 2"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from [_1abc_statstable]")), 2);  // the relation's cascade
  EXPECT_EQ(modDB::userTableStem(QStringLiteral("alice")), QStringLiteral("alice"));
}

// Another program removes tracks while they are listed: every write of a track's value then
// stores nothing for the gone track and is told as not stored, naming the file as listed and why;
// a track that only lacks this user's statistics row (another user's program added it) gets the
// row and the value.
TEST_F(LibraryTest, AWriteToATrackAnotherProgramRemovedStoresNothingAndSaysWhy) {
  app::UserName = QStringLiteral("alice");
  modDB::openLibraryAtStartup();
  for (int i = 1; i <= 4; ++i)
    modDB::MusicDB.execute(QStringLiteral("insert into mytable (File, Artist) values('/m/%1.mp3', 'A')").arg(i));
  ASSERT_TRUE(modDB::Init_UserTable());
  ASSERT_EQ(modDB::Get_SQLResults(modDB::ViewHead()), 4);
  // The other program: its own connection, which removes rows as it likes.
  const auto otherProgram = [](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(modDB::DatabasePath.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  otherProgram("delete from mytable where id = 2");  // its statistics go with it (the relation)
  otherProgram("delete from mytable where id = 3; insert into mytable (File, Artist) values('/m/5.mp3', 'B')");
  otherProgram("delete from alice_statstable where id = 4");  // as a track another user's program added

  const struct Write {
    const char* name;
    std::function<modDB::Stored(int id)> write;
    const char* storedSql;  // rows holding the value written
  } writes[] = {
      {"rating", [](int id) { return modDB::Set_Stat(QStringLiteral("rating"), 4, id); },
       "select count(*) from alice_statstable where rating = 4"},
      {"favourite", [](int id) { return modDB::Set_Stat(QStringLiteral("fav"), 1, id); },
       "select count(*) from alice_statstable where fav = 1"},
      {"play count",
       [](int id) {
         modDB::Increment_PlayCount(id);
         return modDB::Get_Stat(QStringLiteral("playcount"), id) >= 0 ? modDB::Stored::Yes : modDB::Stored::TrackGone;
       },
       "select count(*) from alice_statstable where playcount > 0"},
      {"mood", [](int id) { return modDB::Update_Record(id, QStringLiteral("mood"), QStringLiteral("5")); },
       "select count(*) from mytable where mood = 5"},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.name);
    for (const int gone : {2, 3}) {
      const modGeneral::UserCommand command(QStringLiteral("Could not store it"));
      EXPECT_EQ(w.write(gone), modDB::Stored::TrackGone);
      EXPECT_EQ(command.sentence(),
                QStringLiteral("Could not store it: /m/%1.mp3 is no longer in the library: another program removed it.")
                    .arg(gone));
    }
    const modGeneral::UserCommand command(QStringLiteral("Could not store it"));
    EXPECT_EQ(w.write(1), modDB::Stored::Yes);
    EXPECT_EQ(w.write(4), modDB::Stored::Yes);
    EXPECT_FALSE(command.failed()) << qPrintable(command.sentence());
    // Stored for the two tracks there, for none of the gone ones.
    EXPECT_EQ(count(QString::fromLatin1(w.storedSql)), 2);
  }
  // No statistics row made for a gone track.
  EXPECT_EQ(count(QStringLiteral("select count(*) from alice_statstable where id in (2, 3)")), 0);
}

TEST_F(LibraryTest, AnExistingLibraryIsNeverOverwritten) {
  modDB::openLibraryAtStartup();
  modDB::MusicDB.execute(QStringLiteral("insert into mytable (File) values('/m/keep.mp3')"));
  modDB::Close_Database();
  // The settings lose the path: the library in its place is kept, and its path written again.
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("database"), QString());
  int firstRunSteps = 0;
  modDB::openLibraryAtStartup({[&] { ++firstRunSteps; }, [&] { ++firstRunSteps; }});
  EXPECT_EQ(firstRunSteps, 0);
  EXPECT_EQ(modDB::Get_RecordCount(), 1);
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("database")), QStringLiteral("db/vexodb.mdb"));
}

// A library the settings name that is not there is made only when the user says so, and only in
// a folder that exists; otherwise nothing changes. A value the settings hold is never rewritten.
TEST_F(LibraryTest, ANamedLibraryThatIsNotThereIsMadeOnlyWhenTheUserSaysSo) {
  modDB::openLibraryAtStartup();
  modDB::Close_Database();
  const QString named = root.file(QStringLiteral("db/gone.mdb"));
  const QString awayFolder = root.file(QStringLiteral("away/music.mdb"));
  const struct {
    const char* name;
    QString library;
    int answer;  // -1: no question asked
    bool made;
  } rows[] = {
      {"not asked (no one to ask)", named, -1, false},
      {"answered stop", named, 0, false},
      {"its folder missing, though the answer is yes", awayFolder, 1, false},
      {"answered make it", named, 1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    modIni::WriteINI(QStringLiteral("options"), QStringLiteral("database"), r.library);
    QStringList asked;
    modDB::FirstRunSteps steps;
    if (r.answer >= 0)
      steps.makeNamedLibrary = [&](const QString& library) {
        asked << library;
        return r.answer == 1;
      };
    bool raised = false;
    try {
      modDB::openLibraryAtStartup(steps);
    } catch (const vb::VbError& e) {
      raised = true;
      EXPECT_EQ(e.number(), vb::ErrFileNotFound);
      EXPECT_TRUE(e.description().contains(r.library)) << e.description().toStdString();
    }
    EXPECT_EQ(raised, !r.made);
    EXPECT_EQ(QFileInfo::exists(r.library), r.made);
    EXPECT_EQ(modDB::MusicDB.isOpen(), r.made);
    EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("database")), r.library);
    EXPECT_EQ(asked, r.answer >= 0 ? QStringList{r.library} : QStringList());
  }
  EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("away"))));
  EXPECT_EQ(modDB::DatabasePath, named);
  EXPECT_EQ(modDB::Get_RecordCount(), 0);
}

TEST_F(LibraryTest, AnOldAbsolutePathInsideTheDataFolderIsOpenedAndLeftAsWritten) {
  modDB::openLibraryAtStartup();
  modDB::MusicDB.execute(QStringLiteral("insert into mytable (File) values('/m/keep.mp3')"));
  modDB::Close_Database();
  // As earlier versions wrote it.
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("database"), root.file(QStringLiteral("db/vexodb.mdb")));
  modDB::openLibraryAtStartup();
  EXPECT_EQ(modDB::Get_RecordCount(), 1);
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("database")), root.file(QStringLiteral("db/vexodb.mdb")));
}

TEST_F(LibraryTest, OpenFailsCleanlyAndCloseIsAShutdownStep) {
  root.write(QStringLiteral("db/notalibrary.mdb"), "just text, no database here at all");
  EXPECT_FALSE(modDB::Open_Database(root.file(QStringLiteral("db/notalibrary.mdb"))));
  EXPECT_FALSE(modDB::Open_Database(root.file(QStringLiteral("db/missing.mdb"))));
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("db/missing.mdb"))));
  EXPECT_EQ(modDB::Get_SQLResults(QStringLiteral("select * from mytable")), 0);
  modDB::Close_Database();
  modDB::Close_Database();  // twice, and with nothing open: no failure
  EXPECT_FALSE(modDB::Backup_Database(QStringLiteral("x")));

  modDB::openLibraryAtStartup();
  ASSERT_TRUE(modDB::MusicDB.isOpen());
  app::runShutdownSteps();
  EXPECT_FALSE(modDB::MusicDB.isOpen());
}

TEST_F(LibraryTest, CommonQueryFillsRecordsWithItsGuardsAndHistory) {
  modDB::openLibraryAtStartup();
  modDB::MusicDB.execute(QStringLiteral(
      "insert into mytable (ID, File, Artist, Track, Year, mood, TrackNumber, crc, AddedDate) values "
      "(40000, ' /m/a.mp3 ', 'Artist  ', ' Title', NULL, NULL, NULL, NULL, #3/5/2007#)"));
  modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values(40000, 3, 4, 1)"));

  // Before the main window has loaded nothing enters the history.
  EXPECT_EQ(modDB::Get_SQLResults(QStringLiteral("select * from mytable")), 1);
  EXPECT_TRUE(modDB::ViewHistory.isEmpty());
  const RecordInfo& r = modDB::ResultRecords[1];
  EXPECT_EQ(modDB::ResultRecords.size(), 2);
  EXPECT_EQ(r.id, 40000);
  EXPECT_EQ(r.artist, QStringLiteral("Artist"));
  EXPECT_EQ(r.track, QStringLiteral("Title"));
  EXPECT_EQ(r.file, QStringLiteral("/m/a.mp3"));
  EXPECT_EQ(modDB::ResultFiles[1], QStringLiteral(" /m/a.mp3 "));
  EXPECT_EQ(r.addeddate, QStringLiteral("2007-03-05"));
  EXPECT_EQ(r.year, 0);
  EXPECT_EQ(r.mood, 0);
  EXPECT_EQ(r.crc, QString());
  EXPECT_EQ(r.rating + r.playcount + r.fav, 0);  // no statistics in this query

  app::MainWindowLoaded = true;
  const QString joined = QStringLiteral(
      "select * from mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID ");
  EXPECT_EQ(modDB::Get_SQLResults(joined), 1);
  EXPECT_EQ(modDB::ResultRecords[1].rating, 4);
  EXPECT_EQ(modDB::ResultRecords[1].playcount, 3);
  EXPECT_EQ(modDB::ResultRecords[1].fav, 1);
  EXPECT_EQ(modDB::ViewHistory.size(), 2);
  EXPECT_EQ(modDB::ViewHistoryIndex, 1);
  EXPECT_EQ(modDB::ViewHistory[1].sql, joined);

  // An empty result and a failing text both answer 0, keep slot 0 only and still become the view.
  const QString none = joined + QStringLiteral("where artist = 'nobody'");
  EXPECT_EQ(modDB::Get_SQLResults(none), 0);
  EXPECT_EQ(modDB::ResultRecords.size(), 1);
  EXPECT_EQ(modDB::ResultFiles.size(), 1);
  EXPECT_EQ(modDB::CurrentViewSQL, none);
  EXPECT_EQ(modDB::Get_SQLResults(QStringLiteral("select * from mytable where artist = 'O'Brien'")), 0);
  EXPECT_EQ(modDB::ViewHistoryIndex, 3);
  EXPECT_EQ(modDB::Get_SQLResults(none), 0);  // the same SQL again is a new entry
  EXPECT_EQ(modDB::ViewHistoryIndex, 4);

  try {
    const base::ScopedFlag replay(modDB::ViewHistoryReplay);
    modDB::Get_SQLResults(joined);
    EXPECT_EQ(modDB::ViewHistory.size(), 5);
    EXPECT_EQ(modDB::CurrentViewSQL, joined);
    throw vb::VbError(vb::ErrTypeMismatch);  // a replay that fails
  } catch (const vb::VbError&) {
  }
  EXPECT_FALSE(modDB::ViewHistoryReplay);  // ended with it
  modDB::Get_SQLResults(joined);
  EXPECT_EQ(modDB::ViewHistory.size(), 6);
}

TEST_F(LibraryTest, CommonQueryReadsEachViewIntoFreshRecords) {
  modDB::openLibraryAtStartup();
  modDB::MusicDB.execute(QStringLiteral(
      "insert into mytable (ID, File, Artist, Album, Year, mood, TrackNumber, crc, lastplay) values "
      "(1, '/m/1.mp3', 'One', 'First', 1999, 3, 7, 'ABCD', 'x'), (2, '/m/2.mp3', 'Two', 'Second', 2001, 2, 5, 'EF01', 'y'), "
      "(3, '/m/3.mp3', 'Three', 'Third', 2003, 1, 9, 'CAFE', 'z')"));
  // Years stored other than as whole numbers convert as before: text with blanks, a fraction.
  modDB::MusicDB.execute(QStringLiteral(
      "insert into mytable (ID, File, Artist, Year) values (4, '/m/4.mp3', 'Four', ' 1987 '), (5, '/m/5.mp3', 'Five', 1990.5)"));
  ASSERT_EQ(modDB::Get_SQLResults(QStringLiteral("select * from mytable where ID <= 3 order by ID")), 3);
  // A holder of the rows (the list showing them) keeps them through the next view.
  const QVector<RecordInfo> held = modDB::ResultRecords;

  // A shorter view after a longer one: no field of an earlier row is left behind in a slot.
  ASSERT_EQ(modDB::Get_SQLResults(QStringLiteral("select ID, File, Artist from mytable where ID >= 4 order by ID")), 2);
  ASSERT_EQ(modDB::ResultRecords.size(), 3);
  const RecordInfo& four = modDB::ResultRecords[1];
  EXPECT_EQ(four.artist, QStringLiteral("Four"));
  EXPECT_EQ(four.album, QString());
  EXPECT_EQ(four.year + four.mood + four.TrackNumber, 0);
  EXPECT_EQ(four.crc + four.lastplay, QString());
  EXPECT_EQ(modDB::ResultRecords[0].file, QString());

  ASSERT_EQ(modDB::Get_SQLResults(QStringLiteral("select ID, Year from mytable where ID >= 4 order by ID")), 2);
  EXPECT_EQ(modDB::ResultRecords[1].year, 1987);
  EXPECT_EQ(modDB::ResultRecords[2].year, 1990);  // halves round to even
  EXPECT_EQ(modDB::ResultRecords[1].file, QString());
  EXPECT_EQ(modDB::ResultFiles.size(), 3);

  ASSERT_EQ(held.size(), 4);
  EXPECT_EQ(held[2].artist, QStringLiteral("Two"));
  EXPECT_EQ(held[2].album, QStringLiteral("Second"));
  EXPECT_EQ(held[2].year, 2001);
  EXPECT_EQ(held[2].crc, QStringLiteral("EF01"));
  EXPECT_EQ(held[3].TrackNumber, 9);
}

}  // namespace

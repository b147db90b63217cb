// The database object, recordsets, relations and Jet's errors on real SQLite files.

#include "platform/base/VbError.h"
#include "platform/db/Database.h"
#include "platform/db/SqlQuote.h"

#include <QDate>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// Expects body to raise the Jet error number.
void expectError(int number, const std::function<void()>& body, const char* what = "") {
  // ADD_FAILURE does not throw, so a body that raises nothing is reported once and the test goes
  // on. Only VbError is caught here; another exception type passes through and fails the whole
  // test.
  try {
    body();
    ADD_FAILURE() << "no error, expected " << number << " " << what;
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.number(), number) << what << ": " << e.description().toStdString();
  }
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// temporary folder and an empty library, and no rows or counters carry over.
class DatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    path = dir.filePath(QStringLiteral("lib.mdb"));
    // The file is made with SQLite directly because lib.open refuses a file that is missing or
    // empty.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    // Later tests lean on these declarations. File has no collation and compares exactly, while
    // Artist is NOCASE. AUTOINCREMENT keeps the number of a deleted track from being given out
    // again. The id of stats is an integer primary key, so a quoted '1' is stored as the number 1
    // and a second one is a duplicate.
    const char* schema =
        "CREATE TABLE mytable (ID INTEGER PRIMARY KEY AUTOINCREMENT, File TEXT, Artist TEXT COLLATE NOCASE, "
        "Year INTEGER, mood INTEGER, AddedDate DATE);"
        "CREATE TABLE stats (id integer, playcount integer, CONSTRAINT ID PRIMARY KEY (ID));";
    ASSERT_EQ(sqlite3_exec(h, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    lib.open(path);
  }

  // The default QVariant is invalid and is stored as Null, so addTrack(file, artist) leaves Year
  // and AddedDate Null. Two field names are written in another case than in the schema, so each
  // call also relies on lookup without case.
  void addTrack(const QString& file, const QString& artist, const QVariant& year = QVariant(),
                const QVariant& added = QVariant()) {
    db::Recordset rs = lib.openRecordset(QStringLiteral("mytable"), db::RecordsetType::Table);
    rs.addNew();
    rs.setValue(QStringLiteral("file"), file);
    rs.setValue(QStringLiteral("ARTIST"), artist);
    rs.setValue(QStringLiteral("Year"), year);
    rs.setValue(QStringLiteral("AddedDate"), added);
    rs.update();
  }

  // Null becomes the text <null> because text() on a Null field raises error 94; this also keeps
  // Null apart from an empty text in the comparisons. A query without rows gives an empty list.
  QStringList column(const QString& sql, int index = 0) {
    QStringList out;
    db::Recordset rs = lib.openRecordset(sql);
    for (; !rs.eof(); rs.moveNext()) out << (rs.field(index).isNull() ? QStringLiteral("<null>") : rs.field(index).text());
    return out;
  }

  // Members are destroyed in reverse order, so lib goes before dir removes the folder that holds
  // its file. Keep dir declared first.
  QTemporaryDir dir;
  QString path;
  db::Database lib;
};

TEST_F(DatabaseTest, OpenNeverCreatesAndRejectsOtherFiles) {
  const QString missing = dir.filePath(QStringLiteral("none.mdb"));
  db::Database other;
  // SQLite's default open mode creates a missing file, so the check that follows makes sure that a
  // failed open leaves nothing behind on disk.
  expectError(3024, [&] { other.open(missing); }, "missing");
  EXPECT_FALSE(QFile::exists(missing));

  const QString text = dir.filePath(QStringLiteral("text.mdb"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Standard Jet DB, or rather not a database at all.............................................");
  f.close();
  expectError(3343, [&] { other.open(text); }, "not a database");
  // Opened once more to look at the message, as expectError compares only the number. If nothing
  // were thrown here nothing would be checked, but the call above already covers that case.
  try {
    other.open(text);
  } catch (const vb::VbError& e) {
    EXPECT_TRUE(e.description().contains(text)) << e.description().toStdString();
  }
  const QString cut = dir.filePath(QStringLiteral("cut.mdb"));  // shorter than a database header
  QFile c(cut);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write("SQLite");
  c.close();
  expectError(3343, [&] { other.open(cut); }, "cut short");

  const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
  QFile e(empty);
  ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  e.close();
  // SQLite itself accepts a file of zero bytes as a new, empty database, so the refusal has to
  // come from the Database class.
  expectError(3343, [&] { other.open(empty); }, "empty file");
  EXPECT_FALSE(other.isOpen());
}

TEST_F(DatabaseTest, ExecuteRunsExactlyOneActionStatement) {
  addTrack(QStringLiteral("/a.mp3"), QStringLiteral("A"));
  // The text is refused as a whole, before its first statement runs: afterwards the stats table
  // still exists and the one track is still there.
  expectError(3142, [&] { lib.execute(QStringLiteral("delete * from mytable; drop table stats")); }, "second");
  EXPECT_TRUE(lib.tableExists(QStringLiteral("STATS")));
  EXPECT_EQ(column(QStringLiteral("select count(*) from mytable")), QStringList{QStringLiteral("1")});
  expectError(3065, [&] { lib.execute(QStringLiteral("select * from mytable")); }, "select");
  expectError(3142, [&] { lib.openRecordset(QStringLiteral("select 1; select 2")); }, "recordset");

  lib.execute(QStringLiteral("update mytable set mood = 3 where artist = 'a';"));  // a final ";" is fine
  EXPECT_EQ(lib.recordsAffected(), 1);
  // Matching no row is a success with a count of 0. The count belongs to the latest execute and is
  // not added up over calls.
  lib.execute(QStringLiteral("update mytable set mood = 3 where artist = 'none'"));
  EXPECT_EQ(lib.recordsAffected(), 0);
}

TEST_F(DatabaseTest, FailuresCarryJetNumbers) {
  // A missing table gives 3078 whether it is named in SQL text or opened as a table. A syntax
  // error depends on the kind of statement: 3075 for the select, 3144 for the update.
  expectError(3078, [&] { lib.openRecordset(QStringLiteral("select * from nosuch")); }, "table");
  expectError(3078, [&] { lib.openRecordset(QStringLiteral("nosuch"), db::RecordsetType::Table); }, "table type");
  expectError(3061, [&] { lib.openRecordset(QStringLiteral("select nosuch from mytable")); }, "column");
  expectError(3075, [&] { lib.openRecordset(QStringLiteral("select * from mytable where")); }, "syntax");
  expectError(3144, [&] { lib.execute(QStringLiteral("update mytable set where")); }, "update syntax");
  expectError(3010, [&] { lib.execute(QStringLiteral("CREATE TABLE stats(id integer)")); }, "exists");
  lib.execute(QStringLiteral("insert into stats values('1','0')"));
  expectError(3022, [&] { lib.execute(QStringLiteral("insert into stats values('1','0')")); }, "duplicate");
  addTrack(QStringLiteral("/a.mp3"), QStringLiteral("A"));
  // The bracket in '[a' is never closed, which makes the pattern invalid. A track has just been
  // added, so there is an artist for the pattern to be matched against.
  expectError(93, [&] { lib.openRecordset(QStringLiteral("select * from mytable where artist like '[a'")); }, "pattern");
}

TEST_F(DatabaseTest, DynasetMovesAndCountsLikeDao) {
  // A recordset without rows is at both ends at once. It can be opened and counted, but moving to
  // a row or reading a field raises 3021, so callers test eof first.
  db::Recordset none = lib.openRecordset(QStringLiteral("select * from mytable"));
  EXPECT_TRUE(none.bof());
  EXPECT_TRUE(none.eof());
  EXPECT_EQ(none.recordCount(), 0);
  expectError(3021, [&] { none.moveFirst(); }, "first");
  expectError(3021, [&] { none.moveLast(); }, "last");
  expectError(3021, [&] { none.field(QStringLiteral("file")); }, "field");

  for (int i = 1; i <= 3; ++i) addTrack(QStringLiteral("/%1.mp3").arg(i), QStringLiteral("Artist %1").arg(i));
  db::Recordset rs = lib.openRecordset(QStringLiteral("select * from mytable order by id"));
  // The count covers the rows reached so far, not the whole result: 1 just after opening and 3
  // once moveLast has been to the end. Code that needs the full number has to call moveLast before
  // reading it.
  EXPECT_EQ(rs.recordCount(), 1);
  rs.moveLast();
  EXPECT_EQ(rs.recordCount(), 3);
  EXPECT_EQ(rs.field(QStringLiteral("FILE")).text(), QStringLiteral("/3.mp3"));
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  // Stepping from the last row onto the end is allowed; only a further step from there raises
  // 3021. The start works alike: movePrevious from the first row lands on bof, where a field
  // cannot be read, and moveNext comes back to row 1.
  expectError(3021, [&] { rs.moveNext(); }, "past end");
  rs.moveFirst();
  rs.movePrevious();
  EXPECT_TRUE(rs.bof());
  expectError(3021, [&] { rs.field(0); }, "at BOF");
  rs.moveNext();
  EXPECT_EQ(rs.field(0).toInt(), 1);
  expectError(3265, [&] { rs.field(QStringLiteral("nosuch")); }, "unknown field");
}

TEST_F(DatabaseTest, FieldsNullEmptyAndFirstNameWins) {
  // QString(QLatin1String("")) is empty but not null, while QVariant() is invalid. The first is
  // stored as an empty text and the second as Null, and the checks below keep the two apart.
  addTrack(QStringLiteral("/a.mp3"), QString(QLatin1String("")), QVariant());
  lib.execute(QStringLiteral("insert into stats values(1, 7)"));
  db::Recordset rs =
      lib.openRecordset(QStringLiteral("select * from mytable INNER JOIN stats ON mytable.ID = stats.ID"));
  EXPECT_FALSE(rs.field(QStringLiteral("artist")).isNull());
  EXPECT_EQ(rs.field(QStringLiteral("artist")).text(), QString());
  EXPECT_TRUE(rs.field(QStringLiteral("year")).isNull());
  // A Null field never turns silently into "" or 0: both conversions raise 94, so a caller has to
  // ask isNull before it reads a column that may be Null.
  expectError(94, [&] { rs.field(QStringLiteral("year")).text(); }, "null as text");
  expectError(94, [&] { rs.field(QStringLiteral("year")).toInt(); }, "null as number");
  EXPECT_EQ(rs.fieldIndex(QStringLiteral("id")), 0);  // mytable.ID, not stats.id
  EXPECT_EQ(rs.field(QStringLiteral("PLAYCOUNT")).toInt(), 7);

  // Double quotes enclose a text in Jet but an identifier in standard SQL, so "" has to arrive as
  // an empty text and not as a column without a name.
  db::Recordset empty = lib.openRecordset(QStringLiteral("select '' as e, \"\" as f"));  // empty texts first
  EXPECT_EQ(empty.field(QStringLiteral("e")).text(), QString());
  EXPECT_FALSE(empty.field(QStringLiteral("f")).isNull());
}

// A forward pass gives each row's values exactly as a recordset over the same text does.
TEST_F(DatabaseTest, RowCursorReadsWhatARecordsetReads) {
  addTrack(QStringLiteral("/a.mp3"), QStringLiteral("Björk"), 1997, QDate(2007, 3, 5));
  addTrack(QStringLiteral("/b.mp3"), QString(QLatin1String("")), QVariant());
  lib.execute(QStringLiteral("insert into stats values(1, 7)"));
  lib.execute(QStringLiteral("insert into stats values(2, 0)"));
  const QString sql = QStringLiteral("select * from mytable INNER JOIN stats ON mytable.ID = stats.ID order by mytable.id");
  // The recordset serves as the reference and is moved in step with the cursor. The ORDER BY is
  // needed for this: without it the two runs need not give their rows in the same order.
  db::Recordset rs = lib.openRecordset(sql);
  db::RowCursor rows = lib.readRows(sql);
  EXPECT_EQ(rows.fieldIndex(QStringLiteral("ID")), rs.fieldIndex(QStringLiteral("id")));
  // An unknown name gives -1 here, where Recordset::field raises 3265, so callers of the cursor
  // have to check the index themselves.
  EXPECT_EQ(rows.fieldIndex(QStringLiteral("nosuch")), -1);
  int n = 0;
  while (rows.next()) {
    // Stops the test if the cursor gives more rows than the recordset; reading rs past its end
    // would raise 3021 and hide the real difference.
    ASSERT_FALSE(rs.eof());
    for (int c = 0; c < rows.columnCount(); ++c) {
      EXPECT_EQ(rows.value(c), rs.value(c)) << "row " << n << " column " << c;
      EXPECT_EQ(rows.value(c).isValid(), !rs.isNull(c));
      // The reads without a QVariant agree with it: text for every kind, whole numbers as such.
      EXPECT_EQ(rows.isNull(c), rs.isNull(c));
      if (!rows.isNull(c)) {
        EXPECT_EQ(rows.text(c), rs.value(c).toString()) << "row " << n << " column " << c;
      }
      qint64 number = 0;
      // integer returns false when the value is not a whole number, and number is then not to be
      // used. The 12.5 further down checks that result directly.
      if (rows.integer(c, number)) {
        EXPECT_EQ(number, rs.value(c).toLongLong());
      }
    }
    rs.moveNext();
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(rs.eof());
  EXPECT_FALSE(rows.next());  // stays at the end

  // Blanks at both ends are cut before the text is made, blanks only.
  db::RowCursor padded = lib.readRows(QStringLiteral("select '  Björk \t ', '   ', 12.5"));
  // A new cursor stands before its first row, so next has to succeed once before a column is read.
  ASSERT_TRUE(padded.next());
  // The last blank is cut, but the tab before it ends the trimming, so the blank between the k and
  // the tab stays.
  EXPECT_EQ(padded.text(0, true), QStringLiteral("Björk \t"));
  EXPECT_EQ(padded.text(1, true), QString());
  EXPECT_EQ(padded.text(0), QStringLiteral("  Björk \t "));
  EXPECT_EQ(padded.text(2), QStringLiteral("12.5"));
  qint64 number = 0;
  EXPECT_FALSE(padded.integer(2, number));

  db::RowCursor table = lib.readRows(QStringLiteral("mytable"));  // a bare name reads the table
  int tableRows = 0;
  while (table.next()) ++tableRows;
  EXPECT_EQ(tableRows, 2);
  // The error comes from readRows itself, before next is called, so a caller can guard that one
  // call against a missing table.
  expectError(3078, [&] { lib.readRows(QStringLiteral("select * from nosuch")); }, "missing table");
}

TEST_F(DatabaseTest, TableTypeAddsRowsWithNumbersNeverReused) {
  db::Recordset rs = lib.openRecordset(QStringLiteral("mytable"), db::RecordsetType::Table);
  // A row is added in a fixed order: addNew starts it, setValue fills it, and update stores it and
  // returns its new ID. Without a started row update raises 3020.
  expectError(3020, [&] { rs.update(); }, "update without addnew");
  rs.addNew();
  rs.setValue(QStringLiteral("file"), QStringLiteral("/x.mp3"));
  rs.setValue(QStringLiteral("AddedDate"), QDate(2007, 3, 5));
  const qint64 first = rs.update();
  // The unknown field raises while the new row is still open. cancelUpdate then drops that row, so
  // the next addNew starts afresh and nothing of it is stored.
  expectError(3265, [&] {
    rs.addNew();
    rs.setValue(QStringLiteral("nosuch"), 1);
  });
  rs.cancelUpdate();
  // The row with the highest ID is deleted on purpose: a plain integer key would give its number
  // to the next row, while here the next one has to be higher.
  lib.execute(QStringLiteral("delete * from mytable where id= ") + db::sqlInteger(first));
  rs.addNew();
  const qint64 second = rs.update();
  EXPECT_GT(second, first);
  // The next number also follows an ID that was set by an update and not by an insert: 40000 in
  // the table leads to 40001.
  lib.execute(QStringLiteral("update mytable set ID = 40000 where ID = ") + db::sqlInteger(second));
  rs.addNew();
  EXPECT_EQ(rs.update(), 40001);
  // The only row with a date was the deleted one, and the rows added since were given none, so the
  // list is empty.
  EXPECT_EQ(column(QStringLiteral("select AddedDate from mytable where AddedDate is not null")), QStringList());
  addTrack(QStringLiteral("/d.mp3"), QStringLiteral("D"), 1999, QDate(2007, 3, 5));
  // The date literal is read month first, so #3/5/2007# is 5 March and finds the stored text
  // 2007-03-05.
  EXPECT_EQ(column(QStringLiteral("select AddedDate from mytable where AddedDate = #3/5/2007#")),
            QStringList{QStringLiteral("2007-03-05")});
}

TEST_F(DatabaseTest, TextComparesWithoutCaseAndLikeFollowsJet) {
  addTrack(QStringLiteral("/1.mp3"), QStringLiteral("ÄBC"), 1984);
  addTrack(QStringLiteral("/2.mp3"), QStringLiteral("äbc"), 1999);
  addTrack(QStringLiteral("/3.mp3"), QStringLiteral("abd"));
  addTrack(QStringLiteral("/4.MP3"), QStringLiteral("Abc"));
  // SQLite's built-in NOCASE folds only the letters A to Z. Finding both ÄBC and äbc here
  // therefore takes a comparison that also knows the case of other letters.
  EXPECT_EQ(column(QStringLiteral("select file from mytable where artist = 'äBc' order by id")),
            (QStringList{QStringLiteral("/1.mp3"), QStringLiteral("/2.mp3")}));
  // Distinct uses the same comparison, so ÄBC and äbc fall together into one row.
  EXPECT_EQ(column(QStringLiteral("select distinct artist from mytable where artist like 'ä*'")).size(), 1);
  // Year holds a number; Like compares its text, so 1984 matches the pattern.
  EXPECT_EQ(column(QStringLiteral("select file from mytable where year like '1984*'")),
            QStringList{QStringLiteral("/1.mp3")});
  EXPECT_EQ(column(QStringLiteral("select file from mytable where file = '/4.mp3'")), QStringList());  // exact
  EXPECT_EQ(column(QStringLiteral("select file from mytable where file like '/4.mp3'")),
            QStringList{QStringLiteral("/4.MP3")});  // Like ignores case everywhere
  // ÄBC and äbc come after Abc but before abd, so Ä sorts beside A and not behind z as its code
  // would put it. The two are equal without case and are ordered by file.
  EXPECT_EQ(column(QStringLiteral("select file from mytable where artist is not null order by artist, file")),
            (QStringList{QStringLiteral("/4.MP3"), QStringLiteral("/1.mp3"), QStringLiteral("/2.mp3"),
                         QStringLiteral("/3.mp3")}));
  EXPECT_EQ(column(QStringLiteral("select top 2 file from mytable order by file desc")),
            (QStringList{QStringLiteral("/4.MP3"), QStringLiteral("/3.mp3")}));
}

// Cases of the dialect whose meaning differs from SQLite's own operators.
TEST_F(DatabaseTest, JetOperatorsKeepTheirMeaning) {
  // Run on the library's own connection but straight through SQLite, so this text is not
  // translated from Jet and the new table is at once visible to lib.
  sqlite3* h = lib.handle();
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TABLE j (id INTEGER PRIMARY KEY, name TEXT, score INTEGER, fav INTEGER, d DATE);"
                         "INSERT INTO j VALUES (1, 'a', 10, NULL, '2010-01-02'), (2, 'b', 20, NULL, '2010-01-03'),"
                         " (3, 'c', 20, NULL, NULL), (4, 'd', 30, NULL, NULL), (5, NULL, 40, NULL, NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // After this update and the next, fav is 0, 1, 1, -1 and 0 for ids 1 to 5. Both forms of true
  // are then in the table, and the True cases expect 2, 3 and 4.
  lib.execute(QStringLiteral("update j set fav = (score = 20)"));  // SQLite's comparisons store 1
  lib.execute(QStringLiteral("update j set fav = True where id = 4"));  // Jet's True is -1
  EXPECT_EQ(column(QStringLiteral("select fav from j where id = 4")), QStringList{QStringLiteral("-1")});
  struct Case {
    const char* name;
    const char* sql;
    QStringList rows;
    bool anyOrder;  // rows tied under the ORDER BY come in no given order
  };
  const QString null = QStringLiteral("<null>");
  // & binds weaker than + and - but stronger than =, so score - 5 & "" = "15" compares the text of
  // score - 5 and finds the two scores of 20. One Null operand counts as empty text; two give
  // Null. TOP keeps rows tied with the last one taken: with scores 10, 20, 20, top 2 gives three
  // rows, unless a further sort key such as id breaks the tie. A percentage is rounded up: 30
  // percent of 5 rows is 1.5, so 2 rows.
  const Case cases[] = {
      {"& below +", "select 1+2 & \"x\" from j where id = 1", {"3x"}, false},
      {"& below -, above =", "select id from j where score - 5 & \"\" = \"15\"", {"2", "3"}, true},
      {"& Null is empty", "select name & \"!\" & score from j where id = 5", {"!40"}, false},
      {"& all Null", "select Null & name from j where id = 5", {null}, false},
      {"& of a fraction", "select score * 0.25 & \"\" from j where id = 1", {"2.5"}, false},
      {"& of a whole real", "select score * 1.0 & \"\" from j where id = 1", {"10"}, false},
      {"& in a call", "select Upper(name & name) from j where id = 2", {"BB"}, false},
      {"True matches 1 and -1", "select id from j where fav = True order by id", {"2", "3", "4"}, false},
      {"True on the left", "select id from j where True = fav order by id", {"2", "3", "4"}, false},
      {"not True", "select id from j where fav <> True order by id", {"1", "5"}, false},
      {"a comparison is True", "select id from j where (score = 20) = True order by id", {"2", "3"}, false},
      {"False", "select id from j where fav = False order by id", {"1", "5"}, false},
      {"top keeps ties", "select top 2 id from j order by score", {"1", "2", "3"}, true},
      {"top descending", "select top 2 id from j order by score desc", {"5", "4"}, false},
      {"top without ties", "select top 3 id from j order by score, id", {"1", "2", "3"}, false},
      {"top more than rows", "select top 9 id from j order by score", {"1", "2", "3", "4", "5"}, true},
      {"top percent rounds up", "select top 30 percent id from j order by score desc, id", {"5", "4"}, false},
      {"top percent keeps ties", "select top 40 percent id from j order by score", {"1", "2", "3"}, true},
      {"top percent unordered", "select top 40 percent id from j", {"1", "2"}, true},
      {"top by an alias", "select top 1 score, count(*) as n from j group by score order by n desc", {"20"}, false},
      {"top by a position", "select top 1 name, score from j order by 2 desc", {null}, false},
      {"top distinct", "select distinct top 2 score from j order by score", {"10", "20"}, false},
      {"top in a subquery", "select id from j where id in (select top 1 id from j order by score desc)", {"5"}, false},
      {"top with a where", "select top 1 id from j where score > 10 order by score", {"2", "3"}, true},
      {"midnight is the date", "select id from j where d = #1/2/2010 0:00#", {"1"}, false},
      {"a later time is later", "select id from j where d < #1/2/2010 10:30#", {"1"}, false},
  };
  for (const Case& c : cases) {
    QStringList rows;
    // An error is reported under the name of its case and the loop goes on, so one failing case
    // does not hide those after it.
    try {
      rows = column(QString::fromUtf8(c.sql));
    } catch (const vb::VbError& e) {
      ADD_FAILURE() << c.name << ": " << e.description().toStdString();
      continue;
    }
    QStringList expected = c.rows;
    // Only cases with ties are sorted, on both sides; sorting the others would hide a wrong ORDER
    // BY.
    if (c.anyOrder) {
      rows.sort();
      expected.sort();
    }
    EXPECT_EQ(rows, expected) << c.name << ": " << rows.join(u'|').toStdString();
  }
}

TEST_F(DatabaseTest, DivisionOperatorsRaiseJetsErrorsAtTheEdges) {
  sqlite3* h = lib.handle();
  ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE n (id INTEGER PRIMARY KEY, x INTEGER); INSERT INTO n VALUES (1, 0), (2, 4);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  struct Case {
    const char* name;
    const char* expression;
    const char* value;  // the text of the result, or nullptr when error is raised
    int error;
  };
  const Case cases[] = {
      {"\\ in range", "7 \\ 2", "3", 0},
      {"\\ negative dividend", "-7 \\ 2", "-3", 0},
      {"\\ negative divisor", "7 \\ -2", "-3", 0},
      {"\\ rounds halves to even", "6.5 \\ 2.5", "3", 0},
      {"Mod keeps the dividend's sign", "-7 Mod 2", "-1", 0},
      {"Mod by a negative", "7 Mod -2", "1", 0},
      {"\\ largest integer", "9223372036854775807 \\ 1", "9223372036854775807", 0},
      {"Mod largest integer", "9223372036854775807 Mod 10", "7", 0},
      {"\\ smallest integer", "-9223372036854775808 \\ 2", "-4611686018427387904", 0},
      {"\\ smallest by -1", "-9223372036854775808 \\ -1", nullptr, 6},
      {"Mod smallest by -1", "-9223372036854775808 Mod -1", "0", 0},
      {"\\ largest double in range", "9.2e18 \\ 2", "4600000000000000000", 0},
      {"\\ 2^63", "9223372036854775808 \\ 1", nullptr, 6},
      {"\\ beyond 64 bits", "1e300 \\ 2", nullptr, 6},
      {"Mod beyond 64 bits", "9.3e18 Mod 7", nullptr, 6},
      {"Mod negative beyond 64 bits", "-9.3e18 Mod 7", nullptr, 6},
      {"\\ divisor beyond 64 bits", "7 \\ 1e19", nullptr, 6},
      {"Mod divisor beyond 64 bits", "7 Mod -1e300", nullptr, 6},
      {"\\ by zero", "7 \\ 0", nullptr, 11},
      {"\\ by a fraction that rounds to zero", "7 \\ 0.4", nullptr, 11},
      {"Mod by zero", "-7 Mod 0", nullptr, 11},
      {"\\ Null", "Null \\ 0", "<null>", 0},
      {"/ in range", "7 / 2", "3.5", 0},
      {"/ negative", "-7 / 2", "-3.5", 0},
      {"/ left to right with *", "1 / 4 * 2", "0.5", 0},
      {"/ of a product", "2 * 3 / -4", "-1.5", 0},
      {"/ by zero", "7 / 0", nullptr, 11},
      {"/ negative by zero", "-7 / 0", nullptr, 11},
      {"/ zero by zero", "0 / 0", nullptr, 11},
      {"/ by a real zero", "7 / 0.0", nullptr, 11},
      {"/ by a zero column", "10 / (select x from n where id = 1)", nullptr, 11},
      {"/ Null by zero", "Null / 0", "<null>", 0},
      {"/ beyond a double", "1e300 / 1e-300", nullptr, 6},
      {"/ text that is no number", "'abc' / 2", nullptr, 3464},
  };
  for (const Case& c : cases) {
    const QString sql = QStringLiteral("select ") + QString::fromUtf8(c.expression);
    if (c.value) {
      try {
        EXPECT_EQ(column(sql), QStringList{QString::fromUtf8(c.value)}) << c.name;
      } catch (const vb::VbError& e) {
        ADD_FAILURE() << c.name << ": " << e.description().toStdString();
      }
    } else {
      // column both opens the query and walks its rows, so the error is caught whether it comes up
      // at opening or at a later step.
      expectError(c.error, [&] { column(sql); }, c.name);
    }
  }
  // A zero divisor in a criterion fails the query instead of leaving its rows out.
  expectError(11, [&] { column(QStringLiteral("select id from n where 8 / x > 1")); }, "criterion");
  // Row 1 has x = 0 and is ruled out by the left side before the division matters; row 2 gives 8 /
  // 4 = 2 and stays.
  EXPECT_EQ(column(QStringLiteral("select id from n where x <> 0 and 8 / x > 1")), QStringList{QStringLiteral("2")});
}

TEST_F(DatabaseTest, FindFirstSearchesTheSnapshot) {
  for (const char* a : {"Beatles", "ABBA", "abc", "Zappa"}) addTrack(QStringLiteral("/x.mp3"), QString::fromUtf8(a));
  db::Recordset rs = lib.openRecordset(QStringLiteral("Select Distinct artist from mytable"), db::RecordsetType::Snapshot);
  // Both ABBA and abc match the pattern; the search stops at the first of them in the recordset's
  // order.
  EXPECT_TRUE(rs.findFirst(QStringLiteral("artist like 'ab*'")));
  EXPECT_FALSE(rs.noMatch());
  EXPECT_EQ(rs.field(0).text(), QStringLiteral("ABBA"));
  EXPECT_TRUE(rs.findFirst(QStringLiteral("artist = 'ZAPPA'")));
  EXPECT_EQ(rs.field(0).text(), QStringLiteral("Zappa"));
  // A search without a match returns false and sets noMatch, but the current row stays where it
  // was, here still on Zappa. Callers have to test the result before they read a field.
  EXPECT_FALSE(rs.findFirst(QStringLiteral("artist like ") + db::sqlQuote(QStringLiteral("x*"))));
  EXPECT_TRUE(rs.noMatch());
  EXPECT_EQ(rs.field(0).text(), QStringLiteral("Zappa"));
}

TEST_F(DatabaseTest, RelationCascadesAndExistsOnce) {
  addTrack(QStringLiteral("/1.mp3"), QStringLiteral("A"));
  addTrack(QStringLiteral("/2.mp3"), QStringLiteral("B"));
  // The first table is the parent and the second the child: a row in stats needs a track with its
  // ID, while a track needs no row in stats.
  const db::Relation rel{QStringLiteral("tester_Relation"), QStringLiteral("mytable"), QStringLiteral("stats"),
                         QStringLiteral("ID"), QStringLiteral("ID"), 4353};
  lib.createRelation(rel);
  expectError(3012, [&] { lib.createRelation(rel); }, "twice");
  expectError(3078, [&] { lib.createRelation({QStringLiteral("r2"), QStringLiteral("mytable"), QStringLiteral("none"),
                                              QStringLiteral("ID"), QStringLiteral("ID"), 4353}); });
  lib.execute(QStringLiteral("insert into stats values('1','0')"));
  lib.execute(QStringLiteral("insert into stats values('2','5')"));
  // There is no track 9, so the insert is refused. The two inserts before it pass because tracks 1
  // and 2 exist.
  expectError(3201, [&] { lib.execute(QStringLiteral("insert into stats values('9','0')")); }, "orphan");

  // Neither this delete nor the update after it names stats, yet its rows follow: the one for
  // track 1 goes, and the one for track 2 takes the new ID 40002.
  lib.execute(QStringLiteral("delete * from mytable where id= 1"));
  EXPECT_EQ(column(QStringLiteral("select id from stats")), QStringList{QStringLiteral("2")});
  lib.execute(QStringLiteral("update mytable set ID = 40002 where ID = 2"));
  EXPECT_EQ(column(QStringLiteral("select id from stats")), QStringList{QStringLiteral("40002")});
}

TEST_F(DatabaseTest, SecondConnectionSharesTheFile) {
  db::Database second;
  second.open(path);
  addTrack(QStringLiteral("/1.mp3"), QStringLiteral("A"));
  // The recordset is kept open past the close of its database, to see below what becomes of it.
  db::Recordset seen = second.openRecordset(QStringLiteral("select count(*) from mytable"));
  EXPECT_EQ(seen.field(0).toInt(), 1);
  second.execute(QStringLiteral("insert into stats values(5, 1)"));  // writes while the first is open
  EXPECT_EQ(column(QStringLiteral("select id from stats")), QStringList{QStringLiteral("5")});
  second.close();
  EXPECT_FALSE(second.isOpen());
  // Closing a database also ends the recordsets opened from it. They may live on as objects, but
  // using one raises 3420 instead of reaching for the closed connection.
  expectError(3420, [&] { seen.moveFirst(); }, "closed");
  seen.close();  // the recordset itself closed: the end tests fail the same way
  expectError(3420, [&] { seen.eof(); }, "recordset closed, eof");
  expectError(3420, [&] { seen.bof(); }, "recordset closed, bof");
}

// Another program (disctally, a database tool) on the same library, run to its end; its output.
QString otherProgram(const QStringList& args) {
  // A real second process is needed, because POSIX file locks belong to the process and a second
  // connection in this one would not meet them in the same way. The checks use EXPECT since ASSERT
  // needs a function that returns void. The output is trimmed so that a printed value can be
  // compared without its line break.
  QProcess other;
  other.start(QStringLiteral(VEXO_LIBRARY_WRITER), args);
  EXPECT_TRUE(other.waitForFinished(30000)) << args.join(u' ').toStdString();
  const QString out = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
  EXPECT_EQ(other.exitCode(), 0) << args.join(u' ').toStdString() << ": " << out.toStdString();
  return out;
}

TEST_F(DatabaseTest, AnotherProgramsWritesSurviveWhileTheLibraryIsOpen) {
  for (int i = 1; i <= 3; ++i) addTrack(QStringLiteral("/%1.mp3").arg(i), QStringLiteral("A"), 1990);
  // A second connection of this process on the same file, as the type-ahead box opens one.
  db::Database second;
  second.open(path);
  auto value = [&](const QString& sql) { return otherProgram({path, QStringLiteral("value"), sql}); };

  // The other program looks at the library and ends, as a program started beside vexo2 does.
  EXPECT_EQ(value(QStringLiteral("select count(*) from mytable")).toStdString(), "3");
  lib.execute(QStringLiteral("update mytable set mood = 1 where id = 1"));
  EXPECT_EQ(value(QStringLiteral("select mood from mytable where id = 1")).toStdString(), "1")
      << "our write is seen by the other program while we hold the library open";
  otherProgram({path, QStringLiteral("exec"), QStringLiteral("update mytable set year = 2001 where id = 2")});
  EXPECT_EQ(column(QStringLiteral("select year from mytable where id = 2")).join(u',').toStdString(), "2001");
  // Written after the other program has changed the file, so this connection has to build on that
  // change and not on pages it read earlier.
  lib.execute(QStringLiteral("update mytable set mood = 3 where id = 3"));
  // Both connections are closed before the final look, so what is read then comes from the file
  // and not from what an open connection remembers.
  second.close();
  lib.close();

  // Each entry is mood and year. Track 1 shows this program's first write, track 2 the year set by
  // the other program with its mood still Null, and track 3 the write made after that.
  QStringList rows;
  lib.open(path);
  for (const QString& row : column(QStringLiteral("select id from mytable order by id")))
    rows << column(QStringLiteral("select mood from mytable where id = ") + row).value(0) + u' ' +
                column(QStringLiteral("select year from mytable where id = ") + row).value(0);
  EXPECT_EQ(rows.join(u',').toStdString(), "1 1990,<null> 2001,3 1990") << "every write of both programs is in the file";
}

TEST_F(DatabaseTest, AWriterWaitingForTheLockSaysSoAndGetsInOnceItIsFree) {
  EXPECT_FALSE(lib.writerWaiting());
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything, so the other
  // program's insert has to wait until the COMMIT below.
  ASSERT_EQ(sqlite3_exec(lib.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  QProcess other;
  other.start(QStringLiteral(VEXO_LIBRARY_WRITER),
              {path, QStringLiteral("exec"), QStringLiteral("insert into stats values(7, 0)")});
  // The other program needs time to start and to reach the lock, so the signal is polled for up to
  // 4 seconds. The lock stays held meanwhile; letting go earlier could leave no wait to be seen.
  QElapsedTimer waited;
  waited.start();
  while (!lib.writerWaiting() && waited.elapsed() < 4000) QThread::msleep(1);
  EXPECT_TRUE(lib.writerWaiting()) << "the other program's wait is seen";
  ASSERT_EQ(sqlite3_exec(lib.handle(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(other.waitForFinished(30000));
  EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().toStdString();
  EXPECT_EQ(column(QStringLiteral("select id from stats")).join(u',').toStdString(), "7");
  // The signal may stand for up to kWaitSignalMilliseconds after the last wait, so the check comes
  // a little later than that.
  QThread::msleep(db::Database::kWaitSignalMilliseconds + 10);
  EXPECT_FALSE(lib.writerWaiting()) << "nobody waits any more";
}

TEST_F(DatabaseTest, QuotedValuesAreStoredAndFoundAsTheyAre) {
  // Each value holds something with a meaning of its own in a quoted text or a Like pattern: the
  // quote ends a text, and [ * ? # are Jet's pattern signs. The backslash and % have to stay plain
  // characters.
  const QStringList values{QStringLiteral("O'Brien"), QStringLiteral("Up\\Down"), QStringLiteral("50%"),
                           QStringLiteral("[Live]"), QStringLiteral("'; delete * from mytable; --"),
                           QStringLiteral("a*b?#")};
  for (const QString& v : values)
    lib.execute(QStringLiteral("insert into mytable (file, artist) values(") + db::sqlQuote(v) + u',' +
                db::sqlQuote(v) + u')');
  for (const QString& v : values) {
    EXPECT_EQ(column(QStringLiteral("select file from mytable where artist = ") + db::sqlQuote(v)), QStringList{v});
    // The order matters: sqlLikeLiteral takes the meaning from the signs inside the value, then
    // the stars are added as real wildcards, and sqlQuote wraps the finished pattern. Without the
    // first step *[Live]* would ask for one of the letters L, i, v or e and find O'Brien too.
    EXPECT_EQ(column(QStringLiteral("select file from mytable where artist like ") +
                     db::sqlQuote(u'*' + db::sqlLikeLiteral(v) + u'*')),
              QStringList{v});
  }
}

TEST_F(DatabaseTest, CreateTableFromDefinition) {
  db::TableDef def{QStringLiteral("tester_playhistory"),
                   {{QStringLiteral("ID"), db::FieldType::Long, true},
                    {QStringLiteral("mytableID"), db::FieldType::Long},
                    {QStringLiteral("file"), db::FieldType::Text, false, false},
                    {QStringLiteral("dateplayed"), db::FieldType::Date}},
                   QStringLiteral("ID")};
  lib.createTable(def);
  expectError(3010, [&] { lib.createTable(def); });
  db::Recordset rs = lib.openRecordset(QStringLiteral("tester_playhistory"), db::RecordsetType::Table);
  rs.addNew();
  rs.setValue(QStringLiteral("file"), QStringLiteral("/A.mp3"));
  rs.setValue(QStringLiteral("dateplayed"), QDate(2007, 3, 5));
  rs.setValue(QStringLiteral("mytableID"), 40001);
  // ID is left unset, so the table numbers the row itself and update returns that number. The
  // fields are also set in another order than they are defined, as they go by name.
  EXPECT_EQ(rs.update(), 1);
  EXPECT_EQ(column(QStringLiteral("SELECT distinct dateplayed FROM tester_playhistory where dateplayed = #3/5/2007#")),
            QStringList{QStringLiteral("2007-03-05")});
  // file compares exactly in this table, so '/a.mp3' does not find the stored '/A.mp3'.
  EXPECT_EQ(column(QStringLiteral("select file from tester_playhistory where file = '/a.mp3'")), QStringList());
}

}  // namespace

// A statement run row after row with bound values (a scan's adds) is prepared once, stores what
// the same statement with the values in its text stores, and fails with the same numbers.
TEST_F(DatabaseTest, BoundExecuteKeepsItsStatementAndStoresLikeQuotedValues) {
  addTrack(QStringLiteral("/a.mp3"), QStringLiteral("A"));
  addTrack(QStringLiteral("/b.mp3"), QStringLiteral("B"));
  // With the value bound as ?1 the text is the same on every run, so one prepared statement can
  // serve all the rows.
  const QString insert = QStringLiteral("insert into stats values(?1,'0')");
  for (const QString id : {QStringLiteral("1"), QStringLiteral("2")}) lib.execute(insert, {id});
  int kept = 0;
  // Goes through the statements still prepared on this connection and counts those with this text.
  // Two runs have to leave exactly 1: none would mean it was not kept, and 2 that each run
  // prepared its own.
  for (sqlite3_stmt* st = sqlite3_next_stmt(lib.handle(), nullptr); st; st = sqlite3_next_stmt(lib.handle(), st))
    kept += QByteArray(sqlite3_sql(st)).startsWith("insert into stats values(?1");
  EXPECT_EQ(kept, 1);
  lib.execute(QStringLiteral("insert into stats values('3','0')"));
  EXPECT_EQ(lib.recordsAffected(), 1);
  // The bound text "1" and the quoted '3' both come out as integers, because the type of the
  // column converts them when they are stored.
  EXPECT_EQ(column(QStringLiteral("select typeof(id) || ':' || id from stats order by id")),
            (QStringList{QStringLiteral("integer:1"), QStringLiteral("integer:2"), QStringLiteral("integer:3")}));
  // Jet text is translated once for its statement: the date literal and "&" still work.
  lib.execute(QStringLiteral("update mytable set artist = artist & ?1 where AddedDate is null or AddedDate <> #1/2/2003#"),
              {QStringLiteral("!")});
  // Neither track has an AddedDate, so both pass the Null test and have the bound "!" joined to
  // their artist.
  EXPECT_EQ(column(QStringLiteral("select artist from mytable order by id")),
            (QStringList{QStringLiteral("A!"), QStringLiteral("B!")}));

  expectError(3022, [&] { lib.execute(insert, {QStringLiteral("1")}); }, "duplicate");
  lib.execute(insert, {QStringLiteral("4")});  // the kept statement still works after a failure
  expectError(3065, [&] { lib.execute(QStringLiteral("select * from stats where id = ?1"), {1}); }, "select");
  expectError(3142, [&] { lib.execute(QStringLiteral("delete from stats where id = ?1; drop table stats"), {1}); });
  expectError(3078, [&] { lib.execute(QStringLiteral("insert into nosuch values(?1)"), {1}); }, "table");

  // Kept statements never hold the file: another connection writes, and a closed and reopened
  // library runs the same text again.
  sqlite3* other = nullptr;
  // This plain connection sets no busy timeout, so its delete would fail at once if a kept
  // statement still held a lock that stands in its way.
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "delete from stats", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // A prepared statement belongs to its connection and cannot be used after the close, so the run
  // after reopening needs a new one. The other connection has emptied stats, so 2 is no duplicate
  // here.
  lib.close();
  lib.open(path);
  lib.execute(insert, {QStringLiteral("2")});
  EXPECT_EQ(column(QStringLiteral("select id from stats")), QStringList{QStringLiteral("2")});
}

// Rows added through one table recordset with changing sets of fields each get their own fields.
TEST_F(DatabaseTest, TableTypeAddsWithDifferentFieldsRowAfterRow) {
  db::Recordset rs = lib.openRecordset(QStringLiteral("mytable"), db::RecordsetType::Table);
  for (int i = 0; i < 3; ++i) {
    rs.addNew();
    rs.setValue(QStringLiteral("file"), QStringLiteral("/%1.mp3").arg(i));
    // The middle row leaves Year out and has to store Null, not the 2000 of the row before. The
    // third sets it again, so the set of fields changes in both directions.
    if (i != 1) rs.setValue(QStringLiteral("Year"), 2000 + i);
    rs.update();
  }
  // A row with no field set is still added; it gets its ID, and the columns read below are Null,
  // shown as "-".
  rs.addNew();
  rs.update();
  EXPECT_EQ(column(QStringLiteral("select ifnull(file, '-') || ' ' || ifnull(year, '-') from mytable order by id")),
            (QStringList{QStringLiteral("/0.mp3 2000"), QStringLiteral("/1.mp3 -"), QStringLiteral("/2.mp3 2002"),
                         QStringLiteral("- -")}));
  lib.close();
  // rs outlives the closed library. Both calls stand in the body, so the test holds whichever of
  // them raises 3420.
  expectError(3420, [&] {
    rs.addNew();
    rs.update();
  }, "closed");
}

// The library's SQL dialect on a library made from the template: text compares without regard
// to case wherever it is compared, "/" divides as floating point, "\" and Mod are whole-number
// operators, a date whose month and day cannot be read in that order is read day first; and
// the common queries still find their rows through the indexes.

#include "library/modDB_Categories.h"
#include "platform/base/VbError.h"
#include "platform/db/JetSql.h"
#include "platform/db/SqlQuote.h"
#include "tests/library/QueryFixture.h"

#include <sqlite3.h>

namespace {

using testing_support::QueryTest;

// The first column of every row, as text.
QStringList firstColumn(const QString& sql) {
  // Errors raised while opening or stepping pass through to the caller, which the error test below
  // relies on. A Null is written as "<null>" so that it can be told from an empty text.
  QStringList out;
  db::Recordset rs = modDB::MusicDB.openRecordset(sql);
  for (; !rs.eof(); rs.moveNext()) out << (rs.field(0).isNull() ? QStringLiteral("<null>") : rs.field(0).text());
  return out;
}

// SQLite's plan of the statement, its lines joined.
QString queryPlan(const QString& jetSql) {
  // This goes straight to SQLite rather than through a recordset, so the Jet text has to be
  // translated here first.
  const QByteArray sql = ("EXPLAIN QUERY PLAN " + db::translateJetSql(jetSql)).toUtf8();
  sqlite3_stmt* st = nullptr;
  // A failed prepare leaves st null, so there is nothing to finalize. "<error>" holds none of the
  // expected plan parts, so the caller's check fails and prints it.
  if (sqlite3_prepare_v2(modDB::MusicDB.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) return "<error>";
  QStringList lines;
  while (sqlite3_step(st) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  // Left unfinalized, the statement would stay open on the shared library connection and get in
  // the way of closing it.
  sqlite3_finalize(st);
  return lines.join(u'|');
}

TEST_F(QueryTest, TheDialectComparesAndDividesAsJetDoes) {
  const struct {
    const char* name;
    const char* sql;
    QStringList rows;
  } cases[] = {
      {"two literals", "select ID from mytable where 'ABBA' = 'abba' and ID = 1", {"1"}},
      {"a literal and a concatenation", "select ID from mytable where artist & '' = 'abba' order by ID", {"1", "2"}},
      {"a concatenation on the right", "select ID from mytable where 'abba' = '' & artist order by ID", {"1", "2"}},
      {"not equal", "select ID from mytable where artist & '' <> 'abba' and ID <= 3", {"3"}},
      {"order of texts", "select ID from mytable where artist & '' < 'ABC' and ID <= 3 order by ID", {"1", "2"}},
      {"in a list", "select ID from mytable where artist & '' in ('abba', 'o''brien') order by ID", {"1", "2", "4"}},
      {"not in a list", "select ID from mytable where artist & '' not in ('abba') and ID <= 3", {"3"}},
      {"a column keeps its own rule: File tells case apart",
       "select ID from mytable where File = '/MUSIC/abba/SOS.mp3'", {}},
      {"a column keeps its own rule: Artist does not", "select ID from mytable where Artist = 'abba' order by ID",
       {"1", "2"}},
      {"slash is no whole-number division", "select ID from mytable where year / 10 = 197", {}},
      {"slash divides as floating point", "select ID from mytable where year / 10 = 197.6", {"1"}},
      {"a fraction of whole numbers", "select 7 / 2 from mytable where ID = 1", {"3.5"}},
      {"backslash divides whole numbers", "select ID from mytable where year \\ 10 = 197 and artist = 'abba' order by ID",
       {"1", "2"}},
      {"backslash binds looser than times", "select 7 \\ 2 * 3 from mytable where ID = 1", {"1"}},
      {"backslash rounds halves to even", "select 7.5 \\ 2 & ' ' & 6.5 \\ 2 from mytable where ID = 1", {"4 3"}},
      {"backslash cuts towards zero", "select -7 \\ 2 from mytable where ID = 1", {"-3"}},
      {"Mod", "select ID from mytable where year Mod 10 = 6 and artist = 'abba'", {"1"}},
      {"Mod binds looser than backslash", "select 17 \\ 5 Mod 2 from mytable where ID = 1", {"1"}},
      {"Mod keeps the dividend's sign", "select -7 Mod 3 from mytable where ID = 1", {"-1"}},
      {"Mod of Null is Null", "select year Mod 2 from mytable where ID = 10", {"<null>"}},
      {"a day over 12 is read day first", "select #13/1/2010# from mytable where ID = 1", {"2010-01-13"}},
      {"month and day when they can be", "select #1/12/2010# from mytable where ID = 1", {"2010-01-12"}},
  };
  for (const auto& c : cases) {
    QStringList rows;
    // An error in one case is reported under its name and the loop goes on, so one broken rule
    // does not hide the results of the others.
    try {
      rows = firstColumn(QString::fromUtf8(c.sql));
    } catch (const vb::VbError& e) {
      ADD_FAILURE() << c.name << ": " << e.description().toStdString();
      continue;
    }
    // The order of the rows counts here, so the cases that expect more than one row carry "order
    // by ID".
    EXPECT_EQ(rows, c.rows) << c.name << ": " << rows.join(u'|').toStdString();
  }
}

// Error 11 stands for a zero divisor, 3464 for a text operand and 3075 for a statement that cannot
// be read. #13/13/2010# belongs to the last group: 13 is no month, so neither reading order gives
// a date.
TEST_F(QueryTest, WholeNumberDivisionByZeroAndByTextAreJetErrors) {
  const struct {
    const char* sql;
    int number;
  } cases[] = {{"select 1 \\ 0 from mytable", 11},
               {"select 1 Mod 0 from mytable", 11},
               {"select artist \\ 2 from mytable", 3464},
               {"select 1 \\ from mytable", 3075},
               {"select * from mytable where added = #13/13/2010#", 3075}};
  for (const auto& c : cases) {
    try {
      // The rows are thrown away. Reading them still matters, because an error in a computed
      // column may come up while stepping and not yet on opening.
      firstColumn(QString::fromUtf8(c.sql));
      ADD_FAILURE() << c.sql << ": no error";
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), c.number) << c.sql << ": " << e.description().toStdString();
    }
  }
}

TEST_F(QueryTest, TheCommonQueriesKeepTheirIndexes) {
  const QString head = modDB::ViewHead();
  const struct {
    QString sql;
    const char* plan;  // a part of the plan
  } cases[] = {
      {"select * from mytable where file = " + db::sqlQuote("/music/abba/SOS.mp3"), "USING INDEX mytable_File"},
      {"select * from mytable where file=" + db::sqlQuote("/music/o'brien.mp3"), "USING INDEX mytable_File"},
      {"select * from mytable where id = 5", "USING INTEGER PRIMARY KEY"},
      {head + " where mytable.ID = 5", "USING INTEGER PRIMARY KEY"},
      {head + " where File = " + db::sqlQuote("/music/abba/SOS.mp3"), "USING INDEX mytable_File"},
  };
  for (const auto& c : cases) EXPECT_TRUE(queryPlan(c.sql).contains(c.plan)) << c.sql.toStdString() << ": " << queryPlan(c.sql).toStdString();
  // The view head joins each row to its statistics row by key, not by reading the whole table.
  const QString joined = queryPlan(head);
  // The head has no condition, so one table must be read in full, which is the one SCAN. A second
  // SCAN would mean the other table is read through as well instead of being looked up by its key.
  EXPECT_EQ(joined.count("SCAN"), 1) << joined.toStdString();
}

}  // namespace

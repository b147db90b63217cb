// The Jet dialect: the translation of statement texts, Like patterns and the text order.

#include "platform/base/VbError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetSql.h"
#include "platform/db/SqlQuote.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: `jet` goes in, `sqlite` is the exact text that must come out. The
// comparison covers the whole string, so spacing and keyword case count too: "DELETE * from cds"
// must give "DELETE from cds", with one space left and DELETE still in capitals.
struct TranslateCase {
  const char* name;
  const char* jet;
  const char* sqlite;
};

TEST(JetSql, TranslatesOutsideLiteralsOnly) {
  // Some rows rest on a rule that their text alone does not show. Dates are read month first, so
  // #3/5/2007# is 5 March, but #13/1/2010# can only be 13 January. A comparison with True becomes
  // a test for -1 or 1, while an assignment stores -1. "top 5 ... order by a" keeps ties: for the
  // values 1, 2, 3, 4, 5, 5, 6 the ranks are 1, 2, 3, 4, 5, 5, 7, six of them are at most 5, and
  // so the limit is 6 rows.
  const TranslateCase cases[] = {
      {"date literal", "select * from t where d = #3/5/2007#", "select * from t where d = '2007-03-05'"},
      {"date range", "where a <= #12/13/2026# and a >= #1/1/26#", "where a <= '2026-12-13' and a >= '2026-01-01'"},
      {"date with time", "where a = #3/5/2007 1:02:03 PM#", "where a = '2007-03-05 13:02:03'"},
      {"delete star", "DELETE * from cds where cdid = 'x'", "DELETE from cds where cdid = 'x'"},
      {"delete table star", "delete mytable.* from mytable", "delete from mytable"},
      {"midnight is the date", "where a = #1/2/2010 0:00#", "where a = '2010-01-02'"},
      {"ampersand", "select a & 'x' from t", "select jet_concat(a, 'x') from t"},
      {"ampersand below plus", "select 1+2 & \"x\" & -b * 2 as n from t", "select jet_concat(1+2, 'x', -b * 2) as n from t"},
      {"ampersand in a call", "where Left(a & b, 2) = c & 'x'",
       "where Left(jet_concat(a, b), 2) = jet_concat(c, 'x') COLLATE NOCASE"},
      {"two literals compare without case", "where 'A' = 'a' or 'b' <> x & ''",
       "where 'A' = 'a' COLLATE NOCASE or 'b' <> jet_concat(x, '') COLLATE NOCASE"},
      {"a column compares by its own collation", "where File = 'x' and t.a <> b & '' and [Year] >= '1' and n = -1",
       "where File = 'x' and t.a <> jet_concat(b, '') and [Year] >= '1' and n = -1"},
      {"numbers need no collation", "having count(*) > 1 and a & '' <= -2.5",
       "having count(*) > 1 and jet_concat(a, '') <= -2.5"},
      {"in compares by its left operand", "where a & '' not in ('x') and b in ('y')",
       "where jet_concat(a, '') COLLATE NOCASE not in ('x') and b in ('y')"},
      {"assignments are no comparisons", "update t set a = 'x' & b where c & '' = 'y'",
       "update t set a = jet_concat('x', b) where jet_concat(c, '') = 'y' COLLATE NOCASE"},
      {"slash divides as floating point", "where year / 10 = 197 and a / -b * 2 > 1",
       "where jet_div(year, 10) = 197 and jet_div(a, -b) * 2 > 1"},
      {"slash binds left to right with star", "select a * b / c / -d, x \\ y / z Mod 2 from t",
       "select jet_div(jet_div(a * b, c), -d), jet_mod(jet_intdiv(x, jet_div(y, z)), 2) from t"},
      {"backslash and Mod", "select a \\ b * c Mod 2, -a \\ 2 + 1, (x mod y) from t",
       "select jet_mod(jet_intdiv(a, b * c), 2), jet_intdiv(-a, 2) + 1, (jet_mod(x, y)) from t"},
      {"a day over 12 comes first", "where d = #13/1/2010# or d = #1/13/2010#", "where d = '2010-01-13' or d = '2010-01-13'"},
      {"top", "select top 5 * from t", "select * from t LIMIT 5"},
      {"top with order", "select top 5 * from t order by a",
       "select * from t order by a LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY a) AS jet_rank "
       "from t) WHERE jet_rank <= 5)"},
      {"top distinct in subquery", "select * from t where a in (select distinct top 2 a from u) order by a",
       "select * from t where a in (select distinct a from u LIMIT 2) order by a"},
      {"double-quoted text", "select * from t where l <> \"\" and n = \"O'Brien\"",
       "select * from t where l <> '' and n = 'O''Brien'"},
      {"true false", "update t set a = True, b = FALSE where c = True", "update t set a = -1, b = 0 where (c) IN (-1, 1)"},
      {"compared with true", "where (a=b) <> true or True = x.y + 1 and d = false",
       "where ((a=b)) NOT IN (-1, 1) or (x.y + 1) IN (-1, 1) and d = 0"},
      {"qualified true stays", "select t.true from t", "select t.true from t"},
      {"trailing semicolon", "SELECT [crc] FROM [mytable] ORDER BY [crc];  ", "SELECT [crc] FROM [mytable] ORDER BY [crc]"},
      {"inner semicolon stays", "select 1; select 2", "select 1; select 2"},
      {"literal untouched", "select * from t where a = '#1/2/2003# & * top 3 \"x\" True;' and b like '[*]*'",
       "select * from t where a = '#1/2/2003# & * top 3 \"x\" True;' and b like '[*]*'"},
      {"doubled apostrophe", "where a = 'O''Brien' & 'x'", "where a = jet_concat('O''Brien', 'x')"},
      {"brackets", "SELECT * From cd_files WHERE [filename] In (SELECT [filename] FROM [cd_files] As Tmp  GROUP BY "
                   "[filename] HAVING Count(*)>1 ) ORDER BY [filename];",
       "SELECT * From cd_files WHERE [filename] In (SELECT [filename] FROM [cd_files] As Tmp  GROUP BY [filename] "
       "HAVING Count(*)>1 ) ORDER BY [filename]"},
  };
  for (const auto& c : cases) {
    // A mismatch is not fatal, so the remaining rows still run, and the row's name tells which one
    // failed. An exception from the translation would end the whole test instead.
    EXPECT_EQ(db::translateJetSql(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.name;
  }
}

TEST(JetSql, MalformedLiteralsAreSyntaxErrors) {
  // Three kinds of damage: dates that fit neither order (in #13/13/2007# no part can be the
  // month), operators lacking an operand on one side, and a date, text or bracket that is never
  // closed.
  for (const char* bad : {"select * from t where d = #13/45/2007#", "select * from t where d = #13/13/2007#",
                          "select a \\ from t", "select Mod 2 from t", "select * from t where d = #3/5/2007",
                          "select * from t where a = 'open", "select [open from t"}) {
    try {
      db::translateJetSql(QString::fromUtf8(bad));
      // Reached only when nothing was thrown. ADD_FAILURE records the miss without throwing, so
      // the loop goes on to the next text.
      ADD_FAILURE() << bad;
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), 3075) << bad;
    }
  }
}

struct LikeCase {
  // The value comes first and the pattern second, the order in which jetLike takes them.
  const char* value;
  const char* pattern;
  bool match;
};

TEST(JetLike, FollowsJetPatternRules) {
  // Rows that are easy to break: a star may match nothing ("1984" like "1984*"), and so do empty
  // brackets ("ab" like "a[]b"). The percent sign and the backslash are plain characters. "aaab"
  // like "*a*ab" needs the second star to take exactly one character: the first star takes
  // nothing, a takes the first letter, the star the second, and ab the last two. Case is ignored
  // for accented letters as well, but "ä" does not match "A", nor "ß" "SS".
  const LikeCase cases[] = {
      {"Beatles", "B*", true},         {"beatles", "B*", true},          {"ABBA", "ab*", true},
      {"Beatles", "*tle*", true},      {"Beatles", "*tle", false},       {"", "*", true},
      {"Beatles", "B?atles", true},    {"Betles", "B?atles", false},     {"1984", "19#4", true},
      {"19x4", "19#4", false},         {"1984", "1984*", true},          {"b", "[a-c]", true},
      {"B", "[a-c]", true},            {"d", "[a-c]", false},            {"d", "[!a-c]", true},
      {"b", "[!a-c]", false},          {"x", "[xyz]", true},             {"*", "[*]", true},
      {"a", "[*]", false},             {"a*b", "a[*]b", true},           {"axb", "a[*]b", false},
      {"?", "[?]", true},              {"#", "[#]", true},               {"[Live]", "[[]Live]", true},
      {"[Live] Set", "*[[]Live]*", true}, {"Live", "[[]Live]", false},   {"50%", "50%", true},
      {"500", "50%", false},           {"Up\\Down", "Up\\Down", true},   {"ÄBC", "ä*", true},
      {"äbc", "Ä*", true},             {"ABC", "ä*", false},             {"Straße", "STRASSE", false},
      {"a-b", "a[-]b", true},          {"ab", "a[]b", true},             {"a b", "a*b", true},
      {"aaab", "*a*ab", true},         {"abab", "*ab*ab", true},         {"abc", "a*c*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::jetLike(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match)
        << c.value << " like " << c.pattern;
  }
}

TEST(JetLike, MalformedBracketFailsCleanly) {
  // The value "abc" begins with a, so in "a[!b" the text before the bracket does match and cannot
  // settle the result by itself. "[z-a]" is closed, but its range runs backwards.
  for (const char* bad : {"[abc", "*[", "a[!b", "[z-a]"}) {
    try {
      db::jetLike(QStringLiteral("abc"), QString::fromUtf8(bad));
      ADD_FAILURE() << bad;
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), 93) << bad;
      // The wording is checked as well as the number, so a changed message fails here.
      EXPECT_EQ(e.description(), QStringLiteral("Invalid pattern string"));
    }
  }
}

TEST(JetText, ComparesWithoutCaseAndSortsAccentsWithTheirLetter) {
  EXPECT_EQ(db::jetCompareText(u"ÄBC", u"äbc"), 0);
  EXPECT_EQ(db::jetCompareText(u"Beatles", u"BEATLES"), 0);
  // This line and the next belong together: the third letter, c before d, must decide whichever
  // side has the accent. If the accent decided at the first letter, one of the two would fail.
  EXPECT_LT(db::jetCompareText(u"abc", u"Äbd"), 0);
  EXPECT_LT(db::jetCompareText(u"Äbc", u"abd"), 0);
  // With all letters alike the accent still counts, so the two texts are near each other in the
  // order but not equal.
  EXPECT_NE(db::jetCompareText(u"Äbc", u"abc"), 0);
  EXPECT_LT(db::jetCompareText(u"Zappa", u"zz"), 0);
}

TEST(SqlQuote, QuotesValuesAndLikeLiterals) {
  EXPECT_EQ(db::sqlQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
  // A null QString becomes an empty SQL text, not the keyword NULL.
  EXPECT_EQ(db::sqlQuote(QString()), QStringLiteral("''"));
  // Each opening bracket, star, question mark and number sign gets brackets of its own; the
  // closing bracket, percent sign and backslash stay as they are.
  EXPECT_EQ(db::sqlLikeLiteral(QStringLiteral("[Live] *?# 50% Up\\Down")),
            QStringLiteral("[[]Live] [*][?][#] 50% Up\\Down"));
  // The round trip: an escaped text used as a pattern must match itself. In the next line X and Y
  // stand where a bare * and ? would accept them, and the bracketed ones must not.
  EXPECT_TRUE(db::jetLike(QStringLiteral("a*b?[c]#1"), db::sqlLikeLiteral(QStringLiteral("a*b?[c]#1"))));
  EXPECT_FALSE(db::jetLike(QStringLiteral("aXbY[c]#1"), db::sqlLikeLiteral(QStringLiteral("a*b?[c]#1"))));
  EXPECT_EQ(db::sqlInteger(QStringLiteral(" 40001 ")), QStringLiteral("40001"));
  // Spaces around the number are accepted above, but anything else after the digits is refused,
  // and an empty text is an error rather than zero.
  for (const char* bad : {"1 or 1=1", "", "12a", "1;drop table t"}) {
    try {
      db::sqlInteger(QString::fromUtf8(bad));
      ADD_FAILURE() << bad;
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), 13);
    }
  }
}

}  // namespace

#pragma once
// Translation of the library's Jet SQL texts into SQLite's dialect. Runs once per statement
// and changes nothing inside string literals:
//   #m/d/yyyy# (and #m/d/yyyy h:mm[:ss] [AM|PM]#)  ->  'yyyy-MM-dd' ('yyyy-MM-dd hh:mm:ss'; a
//                                                       midnight time is the date alone)
//   "text"                                         ->  'text' (Jet's double-quoted strings)
//   delete * from t / delete t.* from t            ->  delete from t
//   a & b & c                                      ->  jet_concat(a, b, c): Null counts as "",
//                                                       operands as wide as Jet's "&" binds (1+2 & "x")
//   select [distinct] top n [percent] ...          ->  select [distinct] ... limit (rows ranked n or
//                                                       better under the ORDER BY: Jet keeps ties)
//   x = True / x <> True                           ->  x IN (-1, 1) / x NOT IN (-1, 1)
//   True / False elsewhere                         ->  -1 / 0
//   a trailing ";"                                 ->  removed
// [bracketed] names stay: SQLite reads them the same way. Like keeps its text; the Jet pattern
// rules are those of the like() function the connection registers (JetFunctions.h).

#include <QString>

namespace db {

// Raises 3075 for a malformed date literal or an unterminated string.
QString translateJetSql(const QString& jetSql);

}  // namespace db

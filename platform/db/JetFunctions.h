#pragma once
// What a connection adds to SQLite so that the library's SQL keeps Jet's meaning:
// - like(pattern, value): Jet's Like. "*" any run of characters, "?" one character, "#" one
//   digit, "[abc]" / "[a-z]" one of a list or range, "[!...]" none of them; "[*]", "[?]",
//   "[#]", "[[]" match the character itself. Case is ignored with Unicode case folding;
//   numbers are compared as their text (year like '1984*'). Null gives Null. A "[" without
//   its "]" fails with 93 "Invalid pattern string".
// - the collation NOCASE is replaced by a Unicode-aware one: equal when the case-folded texts
//   are equal ("ÄBC" = "äbc"), ordered by the letters without accents first, so "Äbc" sorts
//   between "abc" and "abd" as in Jet. On plain ASCII text it agrees with SQLite's own NOCASE,
//   so the file stays readable by any SQLite tool.
// - IndexLetter(text): the letter of an A to Z index that a name is filed under (indexLetter
//   below), so the tree's letter nodes select their names in SQL. Not a Jet function: the
//   tree's own views use it.
// No other Jet function beyond those SQLite has with the same meaning (Count) appears in the
// library's SQL texts, so none other is registered.

#include <QString>

struct sqlite3;

namespace db {

void registerJetFunctions(sqlite3* handle);

// The Like match itself (for tests and for code that filters in memory).
// Raises 93 for a malformed pattern.
bool jetLike(const QString& value, const QString& pattern);

// The letter of an A to Z index a name stands under: its first character without case and
// accents ("É", "é" and "Ê" are "E"; "Æ" is "A", "Ø" is "O"), or "#" for a name that starts
// with anything else (a digit, punctuation, a blank, another script) and for an empty name.
QString indexLetter(QStringView name);

// The NOCASE collation's comparison: <0, 0, >0.
int jetCompareText(QStringView a, QStringView b);

}  // namespace db

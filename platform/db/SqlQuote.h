#pragma once
// The one way a value enters the text of an SQL statement. Every module that builds SQL from
// a value (a title, an artist, a path, a typed search text, a number from a box) uses these,
// so that an apostrophe in a name can never end the literal and change the statement.

#include <QString>

namespace db {

// The value as a Jet text literal: apostrophes doubled, the whole between apostrophes.
// sqlQuote("O'Brien") gives 'O''Brien'.
QString sqlQuote(const QString& value);

// The value for the inside of a Like pattern, meant literally: the pattern characters
// *, ?, # and [ are put in brackets the way Jet escapes them ("50%" stays, "[Live]" gives
// "[[]Live]", "a*b" gives "a[*]b"). Apostrophes are NOT doubled here; wrap the whole pattern
// with sqlQuote: sqlQuote("*" + sqlLikeLiteral(text) + "*").
QString sqlLikeLiteral(const QString& value);

// A whole number placed unquoted in SQL text (ids, ratings, years): the text must read as an
// integer (blanks around it allowed), else error 13 (type mismatch) is raised and no
// statement is built. Answers the number's canonical text.
QString sqlInteger(const QString& value);
inline QString sqlInteger(qint64 value) { return QString::number(value); }

}  // namespace db

#pragma once
// The SQL texts of the quicker roads to a list of tracks: the filter bar's rewrite of the view
// on display, the quick search in the paths and the most-played lists. Pure text work, so the
// window's handlers stay thin and the rules can be tested without a window.

#include <QDate>
#include <QString>

namespace viewfilter {

// The positions of the filter bar's fields.
enum Field { Rating = 0, IsFavorite = 1, Playcount = 2, Artist = 3, Year = 4, Album = 5, Genre = 6, OrderBy = 7 };

// A view's SQL cut in three: the statement up to its WHERE, the WHERE part (from the keyword
// on, empty when there is none) and the ORDER BY part (from the blank before the keyword on).
// Keywords count only as whole words outside quoted text, brackets and parentheses; the
// ordering is the last such ORDER BY, the conditions the first such WHERE before it.
struct ViewParts {
  QString base;
  QString conditions;
  QString ordering;
};
ViewParts splitView(const QString& sql);

// What the bar asks for: the field's position, the operator's text, the value as the box or
// the value list gives it, and the value list's chosen position (-1 when none is chosen).
struct FilterChoice {
  int field = -1;
  QString op;
  QString value;
  int valuePosition = -1;
};

// The view's SQL with the choice applied: the view's conditions kept, the new one added with
// " AND " (" WHERE " when there were none), the view's ordering dropped ("Order By " puts its
// own in its place). Empty sql and a message in error when the choice cannot be applied
// (a play count that is not a whole number after an optional operator, a year that is not a
// number, an operator or column that is not one of the bar's).
struct FilterResult {
  QString sql;
  QString error;
};
FilterResult filteredSql(const QString& viewSql, const FilterChoice& choice, const QString& user);

// The quick search: the paths that hold the text as typed ("*", "?", "#", "[" and apostrophes
// are searched for themselves), best rated first.
QString quickSearchSql(const QString& text, const QString& user);

// The tracks played more than once, most played first; with days above 0 only those last
// played (or edited) and added within that many days before today.
QString mostPlayedSql(const QString& user, const QDate& today, int days);

// The value-list cache of a field ("dat/Artist.dat" for "Artist", "Year=" gives Year.dat), the
// file found whatever the case of its name; empty when there is none.
QString fieldCacheFile(const QString& rootFolder, const QString& fieldText);

}  // namespace viewfilter

/*
 * Each view of the library's tracks is built here as one select statement over mytable joined with
 * the current user's statistics table. Search_For picks the statement by category, runs it through
 * Get_SQLResults and then has the browser hooks show the result; the play history is handed to
 * modPlayHistory instead. Values enter the SQL quoted, as a number, or, for date comparisons, as
 * they stand after a check of their shape. The user name and the rating and mood names are read
 * from the application globals at the time of the call.
 */
#include "library/modDB_Categories.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"
#include "library/modPlayHistory.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"

#include <QDateTime>
#include <QRegularExpression>

namespace modDB {

namespace {

const QString kModule = QStringLiteral("modDB");

// A value that starts a Like pattern: taken literally, "*" appended, quoted.
QString prefixPattern(const QString& value) { return db::sqlQuote(db::sqlLikeLiteral(value) + u'*'); }

// The comparison the browser hands over for the date categories: an operator and a date
// literal, optionally followed by "and <column> <operator> <date literal>". Anything else could
// change the statement and is refused.
void requireDateComparison(const QString& value) {
  // Anchored at both ends because the value goes into the statement unquoted: one comparison, or
  // two joined by "and", matches; an "or" or a third comparison does not.
  static const QRegularExpression shape(
      QStringLiteral(R"(^\s*(=|<>|<=|>=|<|>)\s*#\d{1,2}/\d{1,2}/\d{4}#)"
                     R"((\s+and\s+(addeddate|modifieddate)\s*(=|<>|<=|>=|<|>)\s*#\d{1,2}/\d{1,2}/\d{4}#)?\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  if (!shape.match(value).hasMatch()) vb::raise(vb::ErrTypeMismatch);
}

// The category itself becomes a column name in the SQL, unquoted, so only these exact spellings
// may pass. A new column category has to be added here.
bool isColumnCategory(const QString& category) {
  static const QStringList columns{QStringLiteral("Artist"), QStringLiteral("Track"), QStringLiteral("Album"),
                                   QStringLiteral("Year"),   QStringLiteral("Genre"), QStringLiteral("Bitrate"),
                                   QStringLiteral("stime")};
  return columns.contains(category);
}

}  // namespace

// The position is the rating's number ("Good" is 4), so reordering the names would relabel ratings
// already stored.
QStringList StandardRatingNames() {
  return {QStringLiteral("NotRated"), QStringLiteral("Awfull"),    QStringLiteral("Poor"),   QStringLiteral("Average"),
          QStringLiteral("Good"),     QStringLiteral("Excellent"), QStringLiteral("Classic")};
}

// Position gives the mood's number ("Sad" is 2). The names also serve as section names in the mood
// genre settings, so a renamed mood would no longer find its genres there.
QStringList StandardMoodNames() {
  return {QStringLiteral("None"),     QStringLiteral("Aggressive"), QStringLiteral("Sad"),  QStringLiteral("Mellow"),
          QStringLiteral("Romantic"), QStringLiteral("Upbeat"),     QStringLiteral("Happy")};
}

QString ViewHead() {
  const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
  // The inner join leaves out a track that has no row in the user's statistics table.
  return QStringLiteral("select * from mytable INNER JOIN ") + stats + QStringLiteral(" ON mytable.ID = ") + stats +
         QStringLiteral(".ID ");
}

QString Format_SQLDate(const QDate& date) {
  // Built from numbers, so the system's date settings play no part. Expects a valid date; only the
  // text overload checks.
  return u'#' + QString::number(date.month()) + u'/' + QString::number(date.day()) + u'/' +
         QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + u'#';
}

QString Format_SQLDate(const QString& date) {
  const QString text = date.trimmed();
  QDate d;
  // The forms are tried in turn until one gives a valid date. "12/31/2007" also has ten characters
  // but is not ISO, so it falls through to the last form, where the month comes first.
  if (text.size() == 10) d = QDate::fromString(text, Qt::ISODate);
  if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate).date();
  if (!d.isValid()) d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date();
  if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
  if (!d.isValid()) vb::raise(vb::ErrTypeMismatch);
  return Format_SQLDate(d);
}

int DecadeStart(const QString& text) {
  static const QRegularExpression decade(QStringLiteral("^([0-9])0'{1,2}s$"));
  const QRegularExpressionMatch m = decade.match(text);
  if (!m.hasMatch()) return 0;
  // "70''s" captures 7, giving 70 and so 1970; "20's" gives 2020. "1970's" does not match, as just
  // one digit may stand before the 0.
  const int dd = m.captured(1).toInt() * 10;
  return dd >= 50 ? 1900 + dd : 2000 + dd;
}

void Search_For(const QString& categoryIn, const QString& value) {
  try {
    const QString category = categoryIn == QLatin1String("Length") ? QStringLiteral("stime") : categoryIn;
    const QString head = ViewHead();
    const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
    const QString letter = value.left(1);
    // A value may come as "B\Blue": letter is then "B" and exact is "Blue", the text after the
    // first backslash.
    const qsizetype slash = value.indexOf(u'\\');
    const QString exact = slash < 0 ? value : value.mid(slash + 1);

    QString sql;
    bool unsorted = false;
    if (isColumnCategory(category)) {
      if (slash >= 0) {
        sql = head + QStringLiteral("where ") + category + QStringLiteral(" like ") + prefixPattern(letter) +
              QStringLiteral(" AND ") + category + QStringLiteral(" = ") + db::sqlQuote(exact) +
              QStringLiteral(" Order by album, tracknumber");
        unsorted = true;
      } else if (category == QLatin1String("Year") && value.endsWith(QLatin1String("'s"))) {
        // A decade of the tree ("70's"; "70''s" when the apostrophe arrives doubled).
        const int from = DecadeStart(value);
        // Raised before any query runs, so the catch below reports it and the view on display
        // stays.
        if (from == 0) vb::raise(vb::ErrTypeMismatch);
        // Both ends count: "70's" asks for 1970 to 1979.
        sql = head + QStringLiteral(" where year >= ") + QString::number(from) + QStringLiteral(" and year <= ") +
              QString::number(from + 9);
      } else {
        // Without a backslash the value is a prefix: "Blue" also finds "Blue Sky", and Year "198"
        // finds 1980 to 1989.
        sql = head + QStringLiteral(" where ") + category + QStringLiteral(" like ") + prefixPattern(value) +
              QStringLiteral(" Order by artist ");
      }
    } else if (category == QLatin1String("All")) {
      sql = head;
    } else if (category == QLatin1String("File")) {
      sql = head + QStringLiteral(" where File like ") +
            db::sqlQuote(u'*' + db::sqlLikeLiteral(exact) + u'*');
    } else if (category == QLatin1String("addedate")) {
      // Must come before the value is joined to the statement. The category is spelt with one d
      // fewer than the column.
      requireDateComparison(value);
      sql = head + QStringLiteral(" WHERE addeddate ") + value + QStringLiteral(" order by album, tracknumber");
    } else if (category == QLatin1String("modifieddate")) {
      requireDateComparison(value);
      sql = head + QStringLiteral(" WHERE modifieddate ") + value;
    } else if (category == QLatin1String("Ratings")) {
      // The index in RatingNames is the stored rating: with the standard names, "Good" asks for
      // rating = 4.
      const int r = mdlArray::Find_StringIndex(app::RatingNames, value);
      sql = head + QStringLiteral(" WHERE ") + stats + QStringLiteral(".rating = ") + QString::number(r) +
            QStringLiteral(" ORDER BY ") + stats + QStringLiteral(".rating DESC");
    } else if (category == QLatin1String("Moods")) {
      // The mood is a column of the track itself, shared by all users, unlike the rating and play
      // count.
      const int m = mdlArray::Find_StringIndex(app::MoodNames, value);
      sql = head + QStringLiteral(" WHERE myTable.mood = ") + QString::number(m);
    } else if (category == QLatin1String("Playcount")) {
      if (value == QLatin1String("NeverPlayed"))
        sql = head + QStringLiteral(" WHERE ") + stats + QStringLiteral(".playcount = 0 ");
      else
        sql = head + QStringLiteral(" WHERE ") + stats + QStringLiteral(".playcount > 1 ORDER BY ") + stats +
              QStringLiteral(".playcount DESC");
    } else if (category == QLatin1String("PlayHistory")) {
      modPlayHistory::Get_PlayHistory(value);
      return;
    } else {
      return;  // "Favorites" and unknown categories show nothing
    }

    // The query comes first, since the display hook takes no argument and shows its result. The
    // sorted flag is cleared in between, for the backslash form alone.
    Get_SQLResults(sql);
    if (unsorted) library::browserHooks().setListSorted(false);
    library::browserHooks().displaySQLResults();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Search_For"), kModule);
  }
}

// Has no catch of its own, unlike Search_For: a failure raised here reaches the caller.
void Get_Favorites() {
  const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
  const QString sql =
      QStringLiteral("SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre, "
                     "mytable.stime, mytable.year, mytable.comment, mytable.addeddate,") +
      stats + QStringLiteral(".playcount, ") + stats + QStringLiteral(".rating, ") + stats +
      QStringLiteral(".fav FROM mytable INNER JOIN ") + stats + QStringLiteral(" ON mytable.ID = ") + stats +
      QStringLiteral(".ID  WHERE ") + stats + QStringLiteral(".fav = 1  ORDER BY ") + stats +
      QStringLiteral(".playcount DESC , ") + stats + QStringLiteral(".rating ");
  if (Get_SQLResults(sql) == 0) modGeneral::Set_StatusText(QStringLiteral("No Favorites"));
}

}  // namespace modDB

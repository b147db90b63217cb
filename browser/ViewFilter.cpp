/*
 * Builds SQL text for track lists without running any of it. A filter takes the view's statement
 * apart with splitView, which relies on topLevelKeywords to ignore keywords inside quotes,
 * brackets and subqueries, then puts base and conditions back together with one more clause.
 * Choices that cannot be used come back as a message with empty SQL. The quick search and the
 * most-played list are written from scratch around the user's own statistics table, whose name
 * derives from the user's.
 */
#include "browser/ViewFilter.h"

#include "core/modFileFunctions.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "platform/db/SqlQuote.h"

#include <QRegularExpression>

namespace viewfilter {

namespace {

// Decides where a word ends. The underscore counts as part of it, so neither "somewhere" nor
// "where_id" is taken for WHERE.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The positions (0-based) where the keyword stands as a whole word outside quoted text,
// brackets and parentheses. A keyword of two words matches any run of blanks between them.
QList<std::pair<qsizetype, qsizetype>> topLevelKeywords(const QString& sql, const QRegularExpression& keyword) {
  QList<std::pair<qsizetype, qsizetype>> found;
  int depth = 0;
  // Null outside quoted text; otherwise the character that will end it, which for "[" is "]".
  QChar quote;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (!quote.isNull()) {
      // In 'it''s' the second and third apostrophes are skipped as a pair, and the last one ends
      // the text. Brackets have no such doubling here: the first "]" closes them.
      if (c == quote) {
        // A doubled quote character stays inside the text.
        if (quote != u']' && i + 1 < sql.size() && sql[i + 1] == quote)
          ++i;
        else
          quote = QChar();
      }
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'[') {
      quote = u']';
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      // A stray ")" must not take the depth below 0, or no later keyword would be seen at depth 0.
      if (depth > 0) --depth;
    } else if (depth == 0 && (i == 0 || !isWordChar(sql[i - 1]))) {
      // Anchored at i, so the match cannot run ahead to a keyword in quoted text or a subquery
      // that this scan has yet to step over.
      const auto m =
          keyword.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
      if (m.hasMatch()) {
        const qsizetype end = i + m.capturedLength();
        // Each entry is the start and the position just after the keyword: in "SELECT a FROM t
        // WHERE b = 1" WHERE gives {16, 21}.
        if (end >= sql.size() || !isWordChar(sql[end])) found.append({i, end});
      }
    }
  }
  return found;
}

const QStringList& ratingOperators() {
  static const QStringList ops{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                               QStringLiteral(">=")};
  return ops;
}

const QStringList& orderColumns() {
  static const QStringList columns{QStringLiteral("Artist"), QStringLiteral("Track"),     QStringLiteral("Album"),
                                   QStringLiteral("Genre"),  QStringLiteral("Year"),      QStringLiteral("Playcount"),
                                   QStringLiteral("Rating")};
  return columns;
}

}  // namespace

ViewParts splitView(const QString& sql) {
  static const QRegularExpression orderBy(QStringLiteral("ORDER\\s+BY"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression where(QStringLiteral("WHERE"), QRegularExpression::CaseInsensitiveOption);
  ViewParts parts;
  QString rest = sql;
  // The ordering is cut off first, so the search for WHERE sees only what stands before it.
  // "SELECT a FROM t WHERE b = 1 ORDER BY a" becomes "SELECT a FROM t ", "WHERE b = 1" and " ORDER
  // BY a"; base keeps its final blank, so base and conditions join again unchanged.
  const auto orders = topLevelKeywords(rest, orderBy);
  if (!orders.isEmpty()) {
    // The blank before the keyword goes with the ordering.
    const qsizetype at = std::max<qsizetype>(0, orders.last().first - 1);
    parts.ordering = rest.mid(at);
    rest.truncate(at);
  }
  const auto wheres = topLevelKeywords(rest, where);
  if (!wheres.isEmpty()) {
    parts.conditions = rest.mid(wheres.first().first);
    rest.truncate(wheres.first().first);
  }
  parts.base = rest;
  return parts;
}

FilterResult filteredSql(const QString& viewSql, const FilterChoice& choice, const QString& user) {
  const ViewParts parts = splitView(viewSql);
  const bool hasConditions = !parts.conditions.isEmpty();
  const QString join = hasConditions ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
  // Only a condition on this table is added, never a join, so the view itself must already bring
  // in the user's statistics table for the rating, favourite and play count filters.
  const QString stats = modDB::userTableStem(user) + QStringLiteral("_statstable.");
  QString added;
  switch (choice.field) {
    case Rating: {
      // The operator goes into the SQL as it stands, so nothing outside the fixed list may pass.
      if (!ratingOperators().contains(choice.op)) return {{}, QStringLiteral("Choose a comparison for the rating.")};
      // Without a chosen rating name the rating is compared with 0.
      added = join + stats + (hasConditions ? QStringLiteral("rating  ") : QStringLiteral("rating ")) + choice.op +
              QString::number(choice.valuePosition + 1);
      break;
    }
    case IsFavorite: added = join + stats + QStringLiteral("fav = 1"); break;
    case Playcount: {
      // Accepts " >= 5 " as ">=" and "5", and a bare "12" as "= 12"; a sign or a decimal point, as
      // in "-3" or "2.5", is refused.
      static const QRegularExpression count(QStringLiteral("^\\s*(<>|<=|>=|=|<|>)?\\s*([0-9]+)\\s*$"));
      const auto m = count.match(choice.value);
      if (!m.hasMatch())
        return {{}, QStringLiteral("Type a play count as a whole number, optionally after =, <, >, <=, >= or <>.")};
      const QString op = m.captured(1).isEmpty() ? QStringLiteral("=") : m.captured(1);
      added = join + stats + QStringLiteral("playcount ") + op + u' ' + db::sqlInteger(m.captured(2));
      break;
    }
    case Year: {
      bool ok = false;
      const int year = choice.value.trimmed().toInt(&ok);
      if (!ok) return {{}, QStringLiteral("Choose a year to filter on.")};
      // The parsed number is written back, not the typed text, so " 1999 " adds mytable.year =
      // 1999.
      added = join + QStringLiteral("mytable.year = ") + QString::number(year);
      break;
    }
    case Artist: added = join + QStringLiteral("mytable.artist = ") + db::sqlQuote(choice.value); break;
    case Album: added = join + QStringLiteral("mytable.album = ") + db::sqlQuote(choice.value); break;
    case Genre: added = join + QStringLiteral("mytable.genre = ") + db::sqlQuote(choice.value); break;
    case OrderBy: {
      // A column name cannot be quoted like a value, so it must equal one of the listed names
      // exactly, case included.
      if (!orderColumns().contains(choice.value)) return {{}, QStringLiteral("Choose a column to order by.")};
      added = QStringLiteral(" ORDER BY ") + choice.value + QStringLiteral(" ASC");
      break;
    }
    default: return {{}, QStringLiteral("Choose a field to filter on.")};
  }
  // parts.ordering is left out for every field, so filtering by artist also loses the order the
  // view had.
  return {parts.base + parts.conditions + added, {}};
}

// The text is made literal before the outer asterisks are added; done the other way round, those
// would stop being wildcards too.
QString quickSearchSql(const QString& text, const QString& user) {
  const QString stats = modDB::userTableStem(user) + QStringLiteral("_StatsTable");
  return QStringLiteral("SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, "
                        "mytable.genre,  mytable.year, mytable.comment, mytable.addeddate,") +
         stats + QStringLiteral(".playcount, ") + stats + QStringLiteral(".rating, ") + stats +
         QStringLiteral(".fav FROM mytable INNER JOIN ") + stats + QStringLiteral(" ON mytable.ID = ") + stats +
         QStringLiteral(".ID  WHERE myTable.file like ") + db::sqlQuote(u'*' + db::sqlLikeLiteral(text) + u'*') +
         QStringLiteral(" ORDER BY ") + stats + QStringLiteral(".rating DESC");
}

QString mostPlayedSql(const QString& user, const QDate& today, int days) {
  const QString stats = modDB::userTableStem(user) + QStringLiteral("_StatsTable");
  const auto date = [](const QDate& d) { return modDB::Format_SQLDate(d); };
  QString sql = QStringLiteral("select * from mytable INNER JOIN ") + stats + QStringLiteral(" ON mytable.ID = ") +
                stats + QStringLiteral(".ID  WHERE ") + stats + QStringLiteral(".playcount > 1 ");
  if (days > 0) {
    // With days = 7 on the 15th, modifieddate must lie from the 8th to the 15th, while addeddate
    // has only the lower limit.
    const QDate from = today.addDays(-days);
    sql += QStringLiteral("AND mytable.modifieddate >= ") + date(from) + QStringLiteral(" AND mytable.modifieddate <= ") +
           date(today) + QStringLiteral(" and mytable.addeddate >= ") + date(from) + u' ';
  }
  return sql + QStringLiteral("ORDER BY ") + stats + QStringLiteral(".playcount DESC");
}

// rootFolder must end with a slash, since "dat/" is appended directly. Trimming after the "=" is
// removed makes "Year =" give "Year" as well.
QString fieldCacheFile(const QString& rootFolder, const QString& fieldText) {
  QString name = fieldText;
  name.remove(u'=');
  return modFileFunctions::findIgnoringCase(rootFolder + QStringLiteral("dat/") + name.trimmed() +
                                            QStringLiteral(".dat"));
}

}  // namespace viewfilter

#include "platform/db/JetSql.h"

#include "platform/db/JetError.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QVector>

namespace db {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// "#3/5/2007#" without the number signs; an empty result when it is no date.
QString dateLiteral(const QString& inner) {
  static const QRegularExpression re(QStringLiteral(
      "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"));
  static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
  int year = 0, month = 0, day = 0;
  QTime time;
  bool withTime = false;
  if (const auto m = re.match(inner); m.hasMatch()) {
    month = m.captured(1).toInt();
    day = m.captured(2).toInt();
    year = m.captured(3).toInt();
    if (m.captured(3).size() <= 2) year += year < 30 ? 2000 : 1900;  // Jet's two-digit years
    if (!m.captured(4).isEmpty()) {
      int hour = m.captured(4).toInt();
      const QString ampm = m.captured(7).toUpper();
      if (ampm == u"PM" && hour < 12) hour += 12;
      if (ampm == u"AM" && hour == 12) hour = 0;
      time = QTime(hour, m.captured(5).toInt(), m.captured(6).toInt());
      if (!time.isValid()) return {};
      withTime = true;
    }
  } else if (const auto m2 = iso.match(inner); m2.hasMatch()) {
    year = m2.captured(1).toInt();
    month = m2.captured(2).toInt();
    day = m2.captured(3).toInt();
  } else {
    return {};
  }
  const QDate date(year, month, day);
  if (!date.isValid()) return {};
  QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
  if (withTime) text += u' ' + time.toString(QStringLiteral("hh:mm:ss"));
  return u'\'' + text + u'\'';
}

[[noreturn]] void syntaxError(const QString& sql) { raiseJet(ErrSyntaxInExpression, sql); }

}  // namespace

QString translateJetSql(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 16);
  const int n = sql.size();

  // TOP n waiting for the end of its (sub)query, by parenthesis depth.
  struct PendingLimit { int depth; QString count; };
  QVector<PendingLimit> limits;
  int depth = 0;
  QString lastWord;    // the last keyword or name, upper-cased
  QChar lastSignificant;  // the last character written that is not a blank

  auto flushLimits = [&](int atDepth) {
    while (!limits.isEmpty() && limits.last().depth == atDepth) {
      out += QStringLiteral(" LIMIT ") + limits.last().count;
      limits.removeLast();
    }
  };

  int i = 0;
  while (i < n) {
    const QChar c = sql.at(i);
    if (c == u'\'') {  // a text literal: copied as it stands
      int j = i + 1;
      for (;;) {
        if (j >= n) syntaxError(sql);
        if (sql.at(j) == u'\'') {
          if (j + 1 < n && sql.at(j + 1) == u'\'') { j += 2; continue; }
          break;
        }
        ++j;
      }
      out += QStringView(sql).mid(i, j - i + 1);
      i = j + 1;
      lastSignificant = u'\'';
      lastWord.clear();
      continue;
    }
    if (c == u'"') {  // Jet's double-quoted text literal
      QString text;
      int j = i + 1;
      for (;;) {
        if (j >= n) syntaxError(sql);
        if (sql.at(j) == u'"') {
          if (j + 1 < n && sql.at(j + 1) == u'"') { text += u'"'; j += 2; continue; }
          break;
        }
        if (sql.at(j) == u'\'') text += u'\'';
        text += sql.at(j);
        ++j;
      }
      out += u'\'' + text + u'\'';
      i = j + 1;
      lastSignificant = u'\'';
      lastWord.clear();
      continue;
    }
    if (c == u'[') {  // a bracketed name: copied as it stands
      const int j = sql.indexOf(u']', i + 1);
      if (j < 0) syntaxError(sql);
      out += QStringView(sql).mid(i, j - i + 1);
      lastWord = sql.mid(i + 1, j - i - 1).toUpper();
      i = j + 1;
      lastSignificant = u']';
      continue;
    }
    if (c == u'#') {  // a date literal
      const int j = sql.indexOf(u'#', i + 1);
      const QString literal = j < 0 ? QString() : dateLiteral(sql.mid(i + 1, j - i - 1));
      if (literal.isEmpty()) syntaxError(sql);
      out += literal;
      i = j + 1;
      lastSignificant = u'\'';
      lastWord.clear();
      continue;
    }
    if (c == u'&') {
      out += QStringLiteral("||");
      ++i;
      lastSignificant = u'|';
      lastWord.clear();
      continue;
    }
    if (c == u'(') {
      ++depth;
      out += c;
      ++i;
      lastSignificant = c;
      lastWord.clear();
      continue;
    }
    if (c == u')') {
      flushLimits(depth);
      --depth;
      out += c;
      ++i;
      lastSignificant = c;
      lastWord.clear();
      continue;
    }
    if (c == u';') {  // only a final ";" goes; anything after it stays and is refused later
      int j = i + 1;
      while (j < n && sql.at(j).isSpace()) ++j;
      if (j == n) break;
      out += c;
      ++i;
      lastSignificant = c;
      continue;
    }
    if (c == u'*' && lastWord == u"DELETE") {  // delete * from
      ++i;
      while (i < n && sql.at(i).isSpace()) ++i;
      continue;
    }
    if (isWordStart(c)) {
      int j = i + 1;
      while (j < n && isWordChar(sql.at(j))) ++j;
      const QString word = sql.mid(i, j - i);
      const QString upper = word.toUpper();
      const bool qualified = lastSignificant == u'.';
      if (!qualified && upper == u"TOP" &&
          (lastWord == u"SELECT" || lastWord == u"DISTINCT" || lastWord == u"DISTINCTROW" || lastWord == u"ALL")) {
        int k = j;
        while (k < n && sql.at(k).isSpace()) ++k;
        int e = k;
        while (e < n && sql.at(e).isDigit()) ++e;
        if (e > k) {
          limits.append({depth, sql.mid(k, e - k)});
          i = e;
          while (i < n && sql.at(i).isSpace()) ++i;
          continue;
        }
      }
      if (!qualified && lastWord == u"DELETE" && upper != u"FROM") {
        // delete t.* from t: the table and its ".*" go
        int k = j;
        if (k + 1 < n && sql.at(k) == u'.' && sql.at(k + 1) == u'*') {
          i = k + 2;
          while (i < n && sql.at(i).isSpace()) ++i;
          continue;
        }
      }
      if (!qualified && upper == u"TRUE") {
        out += QStringLiteral("-1");
      } else if (!qualified && upper == u"FALSE") {
        out += u'0';
      } else if (!qualified && upper == u"DISTINCTROW") {
        out += QStringLiteral("DISTINCT");
      } else {
        out += word;
      }
      lastWord = upper;
      lastSignificant = sql.at(j - 1);
      i = j;
      continue;
    }
    out += c;
    if (!c.isSpace()) {
      lastSignificant = c;
      if (c != u'.') lastWord.clear();
    }
    ++i;
  }
  flushLimits(0);
  while (!limits.isEmpty()) {  // unbalanced parentheses: let SQLite report the text
    out += QStringLiteral(" LIMIT ") + limits.last().count;
    limits.removeLast();
  }
  return out;
}

}  // namespace db

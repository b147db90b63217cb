#include "platform/db/JetSql.h"

#include "platform/db/JetError.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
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
  bool monthFirst = false;
  if (const auto m = re.match(inner); m.hasMatch()) {
    monthFirst = true;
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
      // Dates are stored without a time: a midnight time is that same date.
      withTime = time != QTime(0, 0);
    }
  } else if (const auto m2 = iso.match(inner); m2.hasMatch()) {
    year = m2.captured(1).toInt();
    month = m2.captured(2).toInt();
    day = m2.captured(3).toInt();
  } else {
    return {};
  }
  QDate date(year, month, day);
  // Jet reads "13/1/2010" as day and month when it cannot be month and day.
  if (!date.isValid() && monthFirst) date = QDate(year, day, month);
  if (!date.isValid()) return {};
  QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
  if (withTime) text += u' ' + time.toString(QStringLiteral("hh:mm:ss"));
  return u'\'' + text + u'\'';
}

[[noreturn]] void syntaxError(const QString& sql) { raiseJet(ErrSyntaxInExpression, sql); }

// ---- The second pass: operators whose precedence or meaning differ between the dialects ----
// It reads the first pass's text (literals in apostrophes, names in brackets) as items, one
// parenthesised group being one item, and rewrites each group's items on their own:
//   a & b & c        ->  jet_concat(a, b, c)  (Null counts as "", operands as wide as "+" binds)
//   x = True         ->  (x) IN (-1, 1)       (Jet's True is -1, SQLite's comparisons give 1)
//   top n [percent]  ->  a LIMIT that keeps the rows tied with the last one under the ORDER BY
//   a / b            ->  jet_div(a, b)  (floating point; a zero divisor raises Division by zero)
//   a \ b, a Mod b   ->  jet_intdiv(a, b), jet_mod(a, b)  (operands rounded to whole numbers)
//   x = 'abc'        ->  x = 'abc' COLLATE NOCASE  when neither side is a column (a column
//                        compares by its own collation, which keeps its index usable)
// and the other True/False become -1/0.

struct Item {
  enum Kind { Operand, Keyword, Operator, Comparison, Ampersand, Comma, Dot, Semicolon, Other };
  Kind kind = Other;
  QString space;     // the blanks before it
  QString text;
  QString upper;     // words only
  bool number = false;   // an unsigned integer or decimal number
  int boolValue = 0;     // 1 for True, -1 for False, 0 otherwise
  bool word = false;     // a plain or bracketed name, before it is classified
};

using Items = QVector<Item>;

// Words that end an operand: clauses, logical and comparison words, joins.
bool isKeyword(const QString& upper) {
  static const QSet<QString> words = [] {
    const QString list = QStringLiteral(
        "SELECT DISTINCT ALL TOP PERCENT FROM WHERE AND OR NOT XOR LIKE IS IN BETWEEN AS ON "
        "SET VALUES ORDER GROUP BY HAVING CASE WHEN THEN ELSE END ASC DESC LIMIT OFFSET "
        "UNION EXCEPT INTERSECT JOIN INNER LEFT RIGHT OUTER CROSS INTO UPDATE DELETE INSERT "
        "ESCAPE EXISTS COLLATE GLOB USING ");
    const QStringList split = list.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(split.begin(), split.end());
  }();
  return words.contains(upper);
}

class ExpressionReader {
public:
  explicit ExpressionReader(const QString& text) : text_(text) {}

  // The items up to the ")" that closes the group (or the end) and the blanks before it.
  Items read(QString& trailing) {
    Items items;
    for (;;) {
      QString space = blanks();
      if (pos_ >= text_.size()) { trailing = space; return items; }
      const QChar c = text_.at(pos_);
      if (c == u')' && depth_ > 0) { trailing = space; return items; }
      Item item;
      item.space = space;
      if (c == u'(') {
        ++pos_;
        ++depth_;
        QString inner;
        Items group = read(inner);
        --depth_;
        const bool closed = pos_ < text_.size();
        if (closed) ++pos_;
        item.kind = Item::Operand;
        item.text = u'(' + rewrite(group, inner) + (closed ? QStringLiteral(")") : QString());
      } else if (c == u'\'') {
        const int start = pos_++;
        while (pos_ < text_.size()) {
          if (text_.at(pos_) == u'\'') {
            if (pos_ + 1 < text_.size() && text_.at(pos_ + 1) == u'\'') { pos_ += 2; continue; }
            break;
          }
          ++pos_;
        }
        pos_ = qMin(pos_ + 1, int(text_.size()));
        item.kind = Item::Operand;
        item.text = text_.mid(start, pos_ - start);
      } else if (c == u'[') {
        const int end = text_.indexOf(u']', pos_);
        const int stop = end < 0 ? int(text_.size()) : end + 1;
        item.kind = Item::Operand;
        item.word = true;
        item.text = text_.mid(pos_, stop - pos_);
        pos_ = stop;
      } else if (c.isDigit() || (c == u'.' && pos_ + 1 < text_.size() && text_.at(pos_ + 1).isDigit())) {
        const int start = pos_;
        while (pos_ < text_.size() && (text_.at(pos_).isDigit() || text_.at(pos_) == u'.')) ++pos_;
        if (pos_ < text_.size() && (text_.at(pos_) == u'e' || text_.at(pos_) == u'E')) {
          int k = pos_ + 1;
          if (k < text_.size() && (text_.at(k) == u'+' || text_.at(k) == u'-')) ++k;
          if (k < text_.size() && text_.at(k).isDigit()) {
            pos_ = k;
            while (pos_ < text_.size() && text_.at(pos_).isDigit()) ++pos_;
          }
        }
        item.kind = Item::Operand;
        item.number = true;
        item.text = text_.mid(start, pos_ - start);
      } else if (isWordStart(c)) {
        const int start = pos_;
        while (pos_ < text_.size() && isWordChar(text_.at(pos_))) ++pos_;
        item.text = text_.mid(start, pos_ - start);
        item.upper = item.text.toUpper();
        item.word = true;
      } else {
        static const QStringList twoChar = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                            QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||"),
                                            QStringLiteral("<<"), QStringLiteral(">>")};
        const QString two = text_.mid(pos_, 2);
        if (twoChar.contains(two)) {
          item.text = two;
          pos_ += 2;
          item.kind = two == u"||" || two == u"<<" || two == u">>" ? Item::Operator : Item::Comparison;
        } else {
          item.text = c;
          ++pos_;
          if (c == u'=' || c == u'<' || c == u'>') item.kind = Item::Comparison;
          else if (QStringView(u"+-*/%^\\|").contains(c)) item.kind = Item::Operator;
          else if (c == u'&') item.kind = Item::Ampersand;
          else if (c == u',') item.kind = Item::Comma;
          else if (c == u'.') item.kind = Item::Dot;
          else if (c == u';') item.kind = Item::Semicolon;
          else item.kind = Item::Other;
        }
      }
      items.append(item);
    }
  }

private:
  QString blanks() {
    const int start = pos_;
    while (pos_ < text_.size() && text_.at(pos_).isSpace()) ++pos_;
    return text_.mid(start, pos_ - start);
  }

  static Items classify(Items items);
  static void divisions(Items& items);
  static void integerOperators(Items& items, const QString& op, const QString& function);
  static void textComparisons(Items& items);
  static void concatenations(Items& items);
  static void trueComparisons(Items& items);
  static void topClauses(Items& items);

public:
  static QString rewrite(Items items, const QString& trailing);

private:
  const QString& text_;
  int pos_ = 0;
  int depth_ = 0;
};

QString render(const Items& items, int from, int to) {  // [from, to)
  QString out;
  for (int i = from; i < to; ++i) out += items[i].space + items[i].text;
  return out;
}

QString renderTrimmed(const Items& items, int from, int to) { return render(items, from, to).trimmed(); }

bool isKind(const Items& items, int i, Item::Kind kind) {
  return i >= 0 && i < items.size() && items[i].kind == kind;
}

bool isSign(const Items& items, int i) {
  return isKind(items, i, Item::Operator) && (items[i].text == u"+" || items[i].text == u"-");
}

bool isKeywordItem(const Items& items, int i, const char16_t* word) {
  return isKind(items, i, Item::Keyword) && items[i].upper == word;
}

// Qualified names become one operand, a name before a group a function call, and every other
// word a keyword, an operator (Mod) or an operand; True and False are marked.
Items ExpressionReader::classify(Items items) {
  Items out;
  for (int i = 0; i < items.size(); ++i) {
    Item item = items[i];
    if (item.word) {
      // t.name, [t].[name], t.*: one name
      while (i + 2 < items.size() && items[i + 1].kind == Item::Dot && items[i + 1].space.isEmpty() &&
             (items[i + 2].word || items[i + 2].text == u"*")) {
        item.text += u'.' + items[i + 2].text;
        item.upper.clear();
        i += 2;
      }
      const bool call = i + 1 < items.size() && items[i + 1].kind == Item::Operand && items[i + 1].text.startsWith(u'(') &&
                        (!isKeyword(item.upper) || item.upper == u"LEFT" || item.upper == u"RIGHT");
      if (call) {
        item.kind = Item::Operand;
        item.text += items[i + 1].space + items[i + 1].text;
        ++i;
      } else if (item.upper == u"MOD") {
        item.kind = Item::Operator;
      } else if (isKeyword(item.upper)) {
        item.kind = Item::Keyword;
      } else {
        item.kind = Item::Operand;
        if (item.upper == u"TRUE" || item.upper == u"FALSE") {
          item.boolValue = item.upper == u"TRUE" ? 1 : -1;
          item.text = item.boolValue > 0 ? QStringLiteral("-1") : QStringLiteral("0");
        }
      }
    }
    out.append(item);
  }
  return out;
}

// An operand reaches as far as the operators that bind tighter than "&" and comparisons do
// (arithmetic and SQLite's own "||"), with signs before each of its terms.
bool isBinaryOperator(const Items& items, int i) {
  return isKind(items, i, Item::Operator) && isKind(items, i - 1, Item::Operand);
}

// The first item of the operand that ends just before `at`; -1 when there is none.
int operandStart(const Items& items, int at) {
  int start = at - 1;
  if (!isKind(items, start, Item::Operand)) return -1;
  for (;;) {
    int j = start - 1;
    while (isSign(items, j) && !isKind(items, j - 1, Item::Operand)) start = j--;
    if (isBinaryOperator(items, j) && start == j + 1) {
      start = j - 1;
      continue;
    }
    return start;
  }
}

// The last item of the operand that starts just after `at`; -1 when there is none.
int operandEnd(const Items& items, int at) {
  int i = at + 1;
  while (isSign(items, i)) ++i;
  if (!isKind(items, i, Item::Operand)) return -1;
  int end = i;
  for (;;) {
    if (!isKind(items, end + 1, Item::Operator)) return end;
    int k = end + 2;
    while (isSign(items, k)) ++k;
    if (!isKind(items, k, Item::Operand)) return end;
    end = k;
  }
}

bool isOperatorItem(const Items& items, int i, const QString& op) {
  return isKind(items, i, Item::Operator) && (items[i].text == op || items[i].upper == op);
}

// The operators that bind tighter than "\" (and, once "\" is gone, than Mod).
bool isMultiplicative(const Items& items, int i) {
  return isOperatorItem(items, i, QStringLiteral("*")) || isOperatorItem(items, i, QStringLiteral("/")) ||
         isOperatorItem(items, i, QStringLiteral("^"));
}

// The first item of the product that ends just before `at`; -1 when there is none.
int productStart(const Items& items, int at) {
  int start = at - 1;
  if (!isKind(items, start, Item::Operand)) return -1;
  for (;;) {
    const int j = start - 1;
    if (isSign(items, j) && !isKind(items, j - 1, Item::Operand)) {
      start = j;
    } else if (isMultiplicative(items, j) && isKind(items, j - 1, Item::Operand)) {
      start = j - 1;
    } else {
      return start;
    }
  }
}

// The last item of the product that starts just after `at`; -1 when there is none.
int productEnd(const Items& items, int at) {
  int i = at + 1;
  while (isSign(items, i)) ++i;
  if (!isKind(items, i, Item::Operand)) return -1;
  for (;;) {
    if (!isMultiplicative(items, i + 1)) return i;
    int k = i + 2;
    while (isSign(items, k)) ++k;
    if (!isKind(items, k, Item::Operand)) return i;
    i = k;
  }
}

void ExpressionReader::divisions(Items& items) {
  for (int i = 0; i < items.size(); ++i) {
    if (!isOperatorItem(items, i, QStringLiteral("/"))) continue;
    const int start = productStart(items, i);
    int last = i + 1;
    while (isSign(items, last)) ++last;
    if (start < 0 || !isKind(items, last, Item::Operand)) continue;
    // "/" binds left to right with "*": the left operand is the product before it, the right
    // one only the (signed) operand after it.
    Item call;
    call.kind = Item::Operand;
    call.space = items[start].space;
    call.text = QStringLiteral("jet_div(") + renderTrimmed(items, start, i) + QStringLiteral(", ") +
                renderTrimmed(items, i + 1, last + 1) + u')';
    items.remove(start, last - start + 1);
    items.insert(start, call);
    i = start;
  }
}

void ExpressionReader::integerOperators(Items& items, const QString& op, const QString& function) {
  for (int i = 0; i < items.size(); ++i) {
    if (!isOperatorItem(items, i, op)) continue;
    const int start = productStart(items, i);
    const int end = productEnd(items, i);
    if (start < 0 || end < 0) syntaxError(render(items, 0, int(items.size())));
    Item call;
    call.kind = Item::Operand;
    call.space = items[start].space;
    call.text = function + u'(' + renderTrimmed(items, start, i) + QStringLiteral(", ") +
                renderTrimmed(items, i + 1, end + 1) + u')';
    items.remove(start, end - start + 1);
    items.insert(start, call);
    i = start;
  }
}

// A column by its name: it compares by its own collation.
bool isColumnName(const Items& items, int from, int to) {
  return from == to && items[from].word && items[from].boolValue == 0 && !items[from].text.contains(u'(');
}

// A number, signs allowed: no text to compare.
bool isNumber(const Items& items, int from, int to) {
  for (int i = from; i < to; ++i)
    if (!isSign(items, i)) return false;
  return isKind(items, to, Item::Operand) && items[to].number;
}

// Text compares without regard to case. A column brings its collation along (NOCASE, or
// binary for File, whose index stays usable); two expressions or literals would compare
// binary, so the right one gets the collation. For IN the left operand decides.
void ExpressionReader::textComparisons(Items& items) {
  static const QString nocase = QStringLiteral(" COLLATE NOCASE");
  auto collated = [](const Items& items, int from, int to) {
    Item item;
    item.kind = Item::Operand;
    item.space = items[from].space;
    item.text = from == to && !items[from].text.startsWith(u'-') ? items[from].text + nocase
                                                                  : u'(' + renderTrimmed(items, from, to + 1) + u')' + nocase;
    return item;
  };
  bool assignments = false;  // between SET and WHERE "=" assigns
  for (int i = 0; i < items.size(); ++i) {
    if (isKeywordItem(items, i, u"SET")) assignments = true;
    if (isKeywordItem(items, i, u"WHERE")) assignments = false;
    if (assignments) continue;
    if (isKind(items, i, Item::Comparison)) {
      const int start = operandStart(items, i);
      const int end = operandEnd(items, i);
      if (start < 0 || end < 0) continue;
      if (isColumnName(items, start, i - 1) || isColumnName(items, i + 1, end)) continue;
      if (isNumber(items, start, i - 1) || isNumber(items, i + 1, end)) continue;
      const Item right = collated(items, i + 1, end);
      items.remove(i + 1, end - i);
      items.insert(i + 1, right);
    } else if (isKeywordItem(items, i, u"IN")) {
      const int at = isKeywordItem(items, i - 1, u"NOT") ? i - 1 : i;
      const int start = operandStart(items, at);
      if (start < 0 || isColumnName(items, start, at - 1) || isNumber(items, start, at - 1)) continue;
      const Item left = collated(items, start, at - 1);
      items.remove(start, at - start);
      items.insert(start, left);
      i = start + (i - at) + 1;
    }
  }
}

void ExpressionReader::concatenations(Items& items) {
  for (int i = 0; i < items.size(); ++i) {
    if (items[i].kind != Item::Ampersand) continue;
    const int start = operandStart(items, i);
    if (start < 0) { items[i].text = QStringLiteral("||"); continue; }
    QStringList operands = {renderTrimmed(items, start, i)};
    int amp = i, end = -1;
    while (isKind(items, amp, Item::Ampersand)) {
      const int last = operandEnd(items, amp);
      if (last < 0) break;
      operands.append(renderTrimmed(items, amp + 1, last + 1));
      end = last;
      amp = last + 1;
    }
    if (end < 0) { items[i].text = QStringLiteral("||"); continue; }
    Item call;
    call.kind = Item::Operand;
    call.space = items[start].space;
    call.text = QStringLiteral("jet_concat(") + operands.join(QStringLiteral(", ")) + u')';
    items.remove(start, end - start + 1);
    items.insert(start, call);
    i = start;
  }
}

void ExpressionReader::trueComparisons(Items& items) {
  bool assignments = false;  // between SET and WHERE "=" assigns
  for (int i = 0; i < items.size(); ++i) {
    if (isKeywordItem(items, i, u"SET")) assignments = true;
    if (isKeywordItem(items, i, u"WHERE")) assignments = false;
    if (assignments || items[i].kind != Item::Comparison) continue;
    const QString op = items[i].text;
    const bool equal = op == u"=" || op == u"==";
    if (!equal && op != u"<>" && op != u"!=") continue;
    const QString test = equal ? QStringLiteral(" IN (-1, 1)") : QStringLiteral(" NOT IN (-1, 1)");
    int from = -1, to = -1;
    QString other;
    if (isKind(items, i + 1, Item::Operand) && items[i + 1].boolValue == 1 && operandEnd(items, i) == i + 1) {
      from = operandStart(items, i);
      to = i + 1;
      if (from >= 0) other = renderTrimmed(items, from, i);
    } else if (isKind(items, i - 1, Item::Operand) && items[i - 1].boolValue == 1 && operandStart(items, i) == i - 1) {
      from = i - 1;
      to = operandEnd(items, i);
      if (to >= 0) other = renderTrimmed(items, i + 1, to + 1);
    }
    if (from < 0 || to < 0) continue;
    Item replaced;
    replaced.kind = Item::Operand;
    replaced.space = items[from].space;
    replaced.text = u'(' + other + u')' + test;
    items.remove(from, to - from + 1);
    items.insert(from, replaced);
    i = from;
  }
}

// One element of a select list or ORDER BY: its text and, for a list, its alias.
struct ListElement {
  QString expression;
  QString alias;
  QString suffix;  // ASC / DESC of an ORDER BY key
};

QVector<ListElement> splitList(const Items& items, int from, int to, bool keys) {
  QVector<ListElement> out;
  int start = from;
  for (int i = from; i <= to; ++i) {
    if (i < to && items[i].kind != Item::Comma) continue;
    int end = i;
    ListElement e;
    if (keys && (isKeywordItem(items, end - 1, u"ASC") || isKeywordItem(items, end - 1, u"DESC"))) {
      e.suffix = u' ' + items[end - 1].text;
      --end;
    }
    if (!keys && end - start >= 3 && isKeywordItem(items, end - 2, u"AS")) {
      e.alias = items[end - 1].text;
      end -= 2;
    }
    e.expression = renderTrimmed(items, start, end);
    out.append(e);
    start = i + 1;
  }
  return out;
}

QString bareName(QString name) {
  if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
  return name;
}

// The LIMIT that stands for TOP n [PERCENT]. Jet keeps the rows tied with the n-th under the
// ORDER BY, so the limit counts the rows ranked n or better; a percentage rounds up.
QString topLimit(const Items& items, int listFrom, int from, int orderBy, int end, const QString& count, bool percent,
                 bool distinct) {
  const QString list = renderTrimmed(items, listFrom, from);
  const QString rest = renderTrimmed(items, from, orderBy < 0 ? end : orderBy);
  const QString share = QStringLiteral(" * %1 + 99) / 100").arg(count);
  const QVector<ListElement> columns = splitList(items, listFrom, from, false);
  bool hasGroups = false;
  for (int i = from; i < end; ++i) hasGroups = hasGroups || isKeywordItem(items, i, u"GROUP");
  // A distinct list ranks its distinct rows: grouping by the list's expressions gives them.
  const bool rankable = orderBy >= 0 && (!distinct || (!hasGroups && list != u"*"));
  if (!rankable) {
    if (!percent) return QStringLiteral("LIMIT ") + count;
    return QStringLiteral("LIMIT (SELECT (count(*)") + share + QStringLiteral(" FROM (SELECT ") +
           (distinct ? QStringLiteral("DISTINCT ") : QString()) + list + u' ' + rest + QStringLiteral("))");
  }
  QStringList keys;
  for (const ListElement& key : splitList(items, orderBy + 2, end, true)) {
    QString expression = key.expression;
    bool isPosition = false;
    const int position = expression.toInt(&isPosition);
    for (const ListElement& column : columns) {
      if (!column.alias.isEmpty() && bareName(column.alias).compare(bareName(expression), Qt::CaseInsensitive) == 0)
        expression = u'(' + column.expression + u')';
    }
    if (isPosition && list != u"*" && position >= 1 && position <= columns.size())
      expression = u'(' + columns[position - 1].expression + u')';
    keys.append(expression + key.suffix);
  }
  QString ranked = rest;
  if (distinct) {
    QStringList expressions;
    for (const ListElement& column : columns) expressions.append(column.expression);
    ranked += QStringLiteral(" GROUP BY ") + expressions.join(QStringLiteral(", "));
  }
  return QStringLiteral("LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY ") + keys.join(QStringLiteral(", ")) +
         QStringLiteral(") AS jet_rank") + (percent ? QStringLiteral(", count(*) OVER () AS jet_rows") : QString()) +
         u' ' + ranked + QStringLiteral(") WHERE jet_rank <= ") +
         (percent ? QStringLiteral("(jet_rows") + share : count) + u')';
}

void ExpressionReader::topClauses(Items& items) {
  for (int s = 0; s < items.size(); ++s) {
    if (!isKeywordItem(items, s, u"SELECT")) continue;
    int t = s + 1;
    const bool distinct = isKeywordItem(items, t, u"DISTINCT");
    if (distinct || isKeywordItem(items, t, u"ALL")) ++t;
    if (!isKeywordItem(items, t, u"TOP") || !isKind(items, t + 1, Item::Operand) || !items[t + 1].number) continue;
    const QString count = items[t + 1].text;
    bool integral = false;
    count.toLongLong(&integral);
    if (!integral) continue;
    const bool percent = isKeywordItem(items, t + 2, u"PERCENT");
    const QString space = items[t].space;
    items.remove(t, percent ? 3 : 2);
    if (t < items.size()) items[t].space = space;
    int end = t, from = -1, orderBy = -1;
    for (; end < items.size(); ++end) {
      if (items[end].kind == Item::Semicolon || isKeywordItem(items, end, u"UNION") ||
          isKeywordItem(items, end, u"EXCEPT") || isKeywordItem(items, end, u"INTERSECT"))
        break;
      if (from < 0 && isKeywordItem(items, end, u"FROM")) from = end;
      if (from >= 0 && isKeywordItem(items, end, u"ORDER") && isKeywordItem(items, end + 1, u"BY")) orderBy = end;
    }
    Item limit;
    limit.kind = Item::Other;
    limit.space = QStringLiteral(" ");
    limit.text = from < 0 ? QStringLiteral("LIMIT ") + count
                          : topLimit(items, t, from, orderBy, end, count, percent, distinct);
    items.insert(end, limit);
  }
}

QString ExpressionReader::rewrite(Items items, const QString& trailing) {
  items = classify(items);
  divisions(items);
  integerOperators(items, QStringLiteral("\\"), QStringLiteral("jet_intdiv"));
  integerOperators(items, QStringLiteral("MOD"), QStringLiteral("jet_mod"));
  concatenations(items);
  trueComparisons(items);
  textComparisons(items);
  topClauses(items);
  return render(items, 0, int(items.size())) + trailing;
}

QString rewriteExpressions(const QString& sql) {
  ExpressionReader reader(sql);
  QString trailing;
  Items items = reader.read(trailing);
  return ExpressionReader::rewrite(items, trailing);
}

}  // namespace

QString translateJetSql(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 16);
  const int n = sql.size();
  bool needsExpressions = false;  // an operator, a comparison, TOP, True or False for the second pass
  QString lastWord;    // the last keyword or name, upper-cased
  QChar lastSignificant;  // the last character written that is not a blank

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
      if (!qualified && lastWord == u"DELETE" && upper != u"FROM") {
        // delete t.* from t: the table and its ".*" go
        int k = j;
        if (k + 1 < n && sql.at(k) == u'.' && sql.at(k + 1) == u'*') {
          i = k + 2;
          while (i < n && sql.at(i).isSpace()) ++i;
          continue;
        }
      }
      if (!qualified && upper == u"DISTINCTROW") {
        out += QStringLiteral("DISTINCT");
      } else {
        if (!qualified && (upper == u"TOP" || upper == u"TRUE" || upper == u"FALSE" || upper == u"MOD"))
          needsExpressions = true;
        out += word;
      }
      lastWord = upper;
      lastSignificant = sql.at(j - 1);
      i = j;
      continue;
    }
    if (QStringView(u"&/\\=<>").contains(c)) needsExpressions = true;
    out += c;
    if (!c.isSpace()) {
      lastSignificant = c;
      if (c != u'.') lastWord.clear();
    }
    ++i;
  }
  return needsExpressions ? rewriteExpressions(out) : out;
}

}  // namespace db

#include "platform/db/JetFunctions.h"

#include "platform/base/VbError.h"
#include "platform/db/JetError.h"

#include <QVector>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace db {

namespace {

// One element of a compiled pattern. Text is already case-folded.
struct PatternItem {
  enum Kind { Literal, AnyRun, AnyOne, Digit, Set } kind = Literal;
  char32_t ch = 0;
  bool negated = false;
  QVector<QPair<char32_t, char32_t>> ranges;  // for Set; an empty list matches the empty text
};

using Pattern = QVector<PatternItem>;

char32_t foldChar(char32_t c) {
  if (c < 128) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return QChar::toCaseFolded(c);
}

std::u32string foldedUcs4(QStringView text) {
  std::u32string out;
  out.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
      ++i;
    }
    out.push_back(foldChar(c));
  }
  return out;
}

[[noreturn]] void badPattern() { raiseJet(ErrInvalidPattern); }

Pattern compile(const std::u32string& p) {
  Pattern out;
  size_t i = 0;
  while (i < p.size()) {
    const char32_t c = p[i];
    PatternItem item;
    if (c == U'*') {
      item.kind = PatternItem::AnyRun;
      if (!out.isEmpty() && out.last().kind == PatternItem::AnyRun) { ++i; continue; }
      ++i;
    } else if (c == U'?') {
      item.kind = PatternItem::AnyOne;
      ++i;
    } else if (c == U'#') {
      item.kind = PatternItem::Digit;
      ++i;
    } else if (c == U'[') {
      size_t j = i + 1;
      item.kind = PatternItem::Set;
      if (j < p.size() && p[j] == U'!') { item.negated = true; ++j; }
      bool closed = false;
      while (j < p.size()) {
        if (p[j] == U']') { closed = true; break; }
        char32_t lo = p[j];
        if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
          const char32_t hi = p[j + 2];
          if (hi < lo) badPattern();  // Jet wants ranges in ascending order
          item.ranges.append({lo, hi});
          j += 3;
        } else {
          item.ranges.append({lo, lo});
          ++j;
        }
      }
      if (!closed) badPattern();
      i = j + 1;
      if (item.ranges.isEmpty()) {
        if (!item.negated) continue;  // "[]" is the empty text
        item.kind = PatternItem::AnyOne;  // "[!]"
      }
    } else if (c == U']') {
      item.ch = c;  // a lone "]" is itself
      ++i;
    } else {
      item.ch = c;
      ++i;
    }
    out.append(item);
  }
  return out;
}

bool inSet(const PatternItem& item, char32_t c) {
  bool found = false;
  for (const auto& r : item.ranges) {
    if (c >= r.first && c <= r.second) { found = true; break; }
  }
  return found != item.negated;
}

bool matchOne(const PatternItem& item, char32_t c) {
  switch (item.kind) {
    case PatternItem::AnyOne: return true;
    case PatternItem::Digit: return c >= U'0' && c <= U'9';
    case PatternItem::Set: return inSet(item, c);
    case PatternItem::Literal: return c == item.ch;
    case PatternItem::AnyRun: break;
  }
  return false;
}

// Every item but "*" takes exactly one character, so one back-track point (the last "*")
// is enough and the match is linear in practice.
bool matchPattern(const Pattern& pattern, const std::u32string& text) {
  const int m = int(pattern.size());
  int p = 0;
  size_t t = 0;
  int starP = -1;
  size_t starT = 0;
  while (t < text.size()) {
    if (p < m && pattern[p].kind == PatternItem::AnyRun) {
      starP = p++;
      starT = t;
    } else if (p < m && matchOne(pattern[p], text[t])) {
      ++p;
      ++t;
    } else if (starP >= 0) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < m && pattern[p].kind == PatternItem::AnyRun) ++p;
  return p == m;
}

void destroyPattern(void* p) { delete static_cast<Pattern*>(p); }

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // The pattern is usually constant: it is compiled once per statement.
  const Pattern* pattern = static_cast<const Pattern*>(sqlite3_get_auxdata(ctx, 0));
  Pattern local;
  if (!pattern) {
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    try {
      local = compile(foldedUcs4(QString::fromUtf8(raw, sqlite3_value_bytes(argv[0]))));
    } catch (const vb::VbError& e) {
      const QByteArray msg = e.description().toUtf8();
      sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
      return;
    }
    pattern = &local;
    sqlite3_set_auxdata(ctx, 0, new Pattern(local), destroyPattern);
  }
  const auto* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const int bytes = sqlite3_value_bytes(argv[1]);
  std::u32string folded;
  folded.reserve(size_t(bytes));
  bool ascii = true;
  for (int k = 0; k < bytes; ++k) {
    if (static_cast<unsigned char>(v[k]) >= 128) { ascii = false; break; }
  }
  if (ascii) {
    for (int k = 0; k < bytes; ++k) folded.push_back(foldChar(static_cast<unsigned char>(v[k])));
  } else {
    folded = foldedUcs4(QString::fromUtf8(v, bytes));
  }
  sqlite3_result_int(ctx, matchPattern(*pattern, folded) ? 1 : 0);
}

// The letters of a text without accents and case, for the first level of the order.
QString baseLetters(QStringView text) {
  const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    out += c;
  }
  return out.toCaseFolded();
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int asciiCompare(const unsigned char* a, int na, const unsigned char* b, int nb) {
  const int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

bool isAscii(const void* p, int n) {
  const auto* s = static_cast<const unsigned char*>(p);
  for (int i = 0; i < n; ++i) {
    if (s[i] >= 128) return false;
  }
  return true;
}

int nocaseCollation(void*, int na, const void* a, int nb, const void* b) {
  if (isAscii(a, na) && isAscii(b, nb))
    return asciiCompare(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
  const QString x = QString::fromUtf8(static_cast<const char*>(a), na);
  const QString y = QString::fromUtf8(static_cast<const char*>(b), nb);
  return jetCompareText(x, y);
}

// Latin letters that Unicode does not decompose but that an index files with a base letter.
char16_t undecomposedBase(char32_t c) {
  switch (c) {
    case U'Æ': case U'æ': case U'Ǽ': case U'ǽ': case U'Ǣ': case U'ǣ': return u'A';
    case U'Đ': case U'đ': case U'Ð': case U'ð': return u'D';
    case U'Ħ': case U'ħ': return u'H';
    case U'ı': return u'I';
    case U'Ł': case U'ł': case U'Ŀ': case U'ŀ': return u'L';
    case U'Ø': case U'ø': case U'Ǿ': case U'ǿ': case U'Œ': case U'œ': return u'O';
    case U'ß': case U'ẞ': return u'S';
    case U'Þ': case U'þ': case U'Ŧ': case U'ŧ': return u'T';
    default: return 0;
  }
}

QChar asciiUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return QChar(char16_t(c - 32));
  if (c >= U'A' && c <= U'Z') return QChar(char16_t(c));
  return QChar();
}

void indexLetterFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A Null name is filed under "#" too, so every row stands under exactly one letter.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int bytes = text ? sqlite3_value_bytes(argv[0]) : 0;
  char letter = '#';
  if (bytes > 0 && static_cast<unsigned char>(text[0]) < 0x80) {
    const QChar plain = asciiUpper(static_cast<unsigned char>(text[0]));  // most names: no decoding
    if (!plain.isNull()) letter = plain.toLatin1();
  } else if (bytes > 0) {
    letter = indexLetter(QString::fromUtf8(text, std::min(bytes, 8))).at(0).toLatin1();
  }
  sqlite3_result_text(ctx, &letter, 1, SQLITE_TRANSIENT);
}

// Jet's "&": the texts of its operands, a Null counting as ""; Null only when every operand is.
void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QByteArray out;
  bool anyValue = false;
  for (int k = 0; k < argc; ++k) {
    switch (sqlite3_value_type(argv[k])) {
      case SQLITE_NULL: continue;
      case SQLITE_FLOAT: out += QByteArray::number(sqlite3_value_double(argv[k]), 'g', 15); break;
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[k]));
        out.append(text, sqlite3_value_bytes(argv[k]));
      }
    }
    anyValue = true;
  }
  if (!anyValue) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

constexpr const char* kMismatch = "jet:3464:Data type mismatch in criteria expression.";
constexpr const char* kDivisionByZero = "jet:11:Division by zero";
constexpr const char* kOverflow = "jet:6:Overflow";

// An operand of "\" and Mod as Jet takes it: a number rounded to a whole one (halves to the
// even neighbour). A text that is no number is a mismatch; a number no 64-bit integer holds
// overflows (converting it would be undefined). Returns the failure, or null.
const char* wholeNumber(sqlite3_value* v, sqlite3_int64& out) {
  switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER: out = sqlite3_value_int64(v); return nullptr;
    case SQLITE_FLOAT: {
      const double rounded = std::nearbyint(sqlite3_value_double(v));
      // -2^63 and 2^63 are exact doubles; NaN fails both tests.
      if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return kOverflow;
      out = static_cast<sqlite3_int64>(rounded);
      return nullptr;
    }
    default: return kMismatch;
  }
}

// Jet's operators give Null when an operand is Null, before any other test.
bool nullOperand(sqlite3_context* ctx, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_type(argv[1]) != SQLITE_NULL) return false;
  sqlite3_result_null(ctx);
  return true;
}

// Jet's "\" (mod false) and Mod (mod true): the quotient cut towards zero, the remainder with
// the dividend's sign.
void integerDivision(sqlite3_context* ctx, sqlite3_value** argv, bool mod) {
  if (nullOperand(ctx, argv)) return;
  sqlite3_int64 a = 0, b = 0;
  const char* failure = wholeNumber(argv[0], a);
  if (!failure) failure = wholeNumber(argv[1], b);
  if (!failure && b == 0) failure = kDivisionByZero;
  if (!failure && !mod && b == -1 && a == INT64_MIN) failure = kOverflow;  // 2^63 is no 64-bit integer
  if (failure) {
    sqlite3_result_error(ctx, failure, -1);
    return;
  }
  if (b == -1) {  // INT64_MIN % -1 is undefined in C++
    sqlite3_result_int64(ctx, mod ? 0 : -a);
    return;
  }
  sqlite3_result_int64(ctx, mod ? a % b : a / b);
}

// Jet's "/": floating point, with an error where SQLite would give Null (a zero divisor) or an
// infinity.
void divFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (nullOperand(ctx, argv)) return;
  auto number = [](sqlite3_value* v) {
    const int type = sqlite3_value_numeric_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  };
  if (!number(argv[0]) || !number(argv[1])) {
    sqlite3_result_error(ctx, kMismatch, -1);
    return;
  }
  const double b = sqlite3_value_double(argv[1]);
  if (b == 0) {
    sqlite3_result_error(ctx, kDivisionByZero, -1);
    return;
  }
  const double quotient = sqlite3_value_double(argv[0]) / b;
  if (!std::isfinite(quotient)) {
    sqlite3_result_error(ctx, kOverflow, -1);
    return;
  }
  sqlite3_result_double(ctx, quotient);
}

void intDivFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { integerDivision(ctx, argv, false); }
void modFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { integerDivision(ctx, argv, true); }

}  // namespace

QString indexLetter(QStringView name) {
  static const QString other = QStringLiteral("#");
  if (name.isEmpty()) return other;
  char32_t first = name.at(0).unicode();
  if (QChar::isHighSurrogate(first) && name.size() > 1 && name.at(1).isLowSurrogate())
    first = QChar::surrogateToUcs4(name.at(0).unicode(), name.at(1).unicode());
  if (const QChar plain = asciiUpper(first); !plain.isNull()) return QString(plain);
  if (first < 0x80) return other;
  if (const char16_t base = undecomposedBase(first)) return QString(QChar(base));
  // The compatibility decomposition strips accents ("É" is "E" and a combining accent) and
  // also files fullwidth and circled letters with their plain one.
  const QString decomposed = QString::fromUcs4(&first, 1).normalized(QString::NormalizationForm_KD);
  if (!decomposed.isEmpty()) {
    if (const QChar plain = asciiUpper(decomposed.at(0).unicode()); !plain.isNull()) return QString(plain);
  }
  return other;
}

int jetCompareText(QStringView a, QStringView b) {
  const QString fa = a.toString().toCaseFolded();
  const QString fb = b.toString().toCaseFolded();
  if (fa == fb) return 0;
  const int base = sign(baseLetters(a).compare(baseLetters(b)));
  if (base != 0) return base;
  return sign(fa.compare(fb));
}

bool jetLike(const QString& value, const QString& pattern) {
  return matchPattern(compile(foldedUcs4(pattern)), foldedUcs4(value));
}

void registerJetFunctions(sqlite3* handle) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  if (sqlite3_create_function(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr) != SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
  if (sqlite3_create_function(handle, "IndexLetter", 1, flags, nullptr, indexLetterFunction, nullptr, nullptr) !=
      SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
  if (sqlite3_create_function(handle, "jet_concat", -1, flags, nullptr, concatFunction, nullptr, nullptr) != SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
  if (sqlite3_create_function(handle, "jet_intdiv", 2, flags, nullptr, intDivFunction, nullptr, nullptr) != SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
  if (sqlite3_create_function(handle, "jet_div", 2, flags, nullptr, divFunction, nullptr, nullptr) != SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
  if (sqlite3_create_function(handle, "jet_mod", 2, flags, nullptr, modFunction, nullptr, nullptr) != SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
  if (sqlite3_create_collation(handle, "NOCASE", SQLITE_UTF8, nullptr, nocaseCollation) != SQLITE_OK)
    raiseSqlite(handle, sqlite3_errcode(handle));
}

}  // namespace db

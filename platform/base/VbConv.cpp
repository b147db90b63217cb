/*
 * Turns text into numbers and numbers into text by VB's rules. Two scanners read a number from a
 * position: Val takes whatever leading part they accept and falls back to 0, while parseNumber
 * insists that they use up the whole text. The integer conversions from text go through
 * parseNumber, then round, then check the range, so text that is no number raises a type mismatch
 * before a range is looked at.
 */
#include "platform/base/VbConv.h"

#include "platform/base/VbError.h"

#include <cmath>
#include <limits>

namespace vb {

namespace {

bool isSkippable(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Reads a radix-prefixed integer ("&H1F", "&O17") starting at pos; VB treats these as 16-bit
// or 32-bit signed patterns, so "&HFFFF" is -1.
std::optional<double> readRadix(const QString& t, int& pos, bool skipBlanks) {
  if (pos + 1 >= t.size() || t[pos] != u'&') return std::nullopt;
  const QChar kind = t[pos + 1].toUpper();
  int base = 0;
  if (kind == u'H') base = 16;
  else if (kind == u'O') base = 8;
  else return std::nullopt;
  int i = pos + 2;
  uint64_t value = 0;
  int digits = 0;
  while (i < t.size()) {
    const QChar c = t[i];
    if (skipBlanks && isSkippable(c)) { ++i; continue; }
    const int d = c.isDigit() ? c.digitValue() : (base == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F' ? c.toUpper().unicode() - 'A' + 10 : -1);
    if (d < 0 || d >= base) break;
    value = value * base + d;
    // Tested after each digit, so value is below 2^32 before the next multiplication and cannot
    // wrap its 64 bits.
    if (value > 0xFFFFFFFFull) return std::nullopt;
    ++digits;
    ++i;
  }
  if (digits == 0) return std::nullopt;
  pos = i;
  // The value decides the width, not the number of digits typed: &H8000 gives -32768, &H10000
  // gives 65536 and &HFFFFFFFF gives -1.
  if (value <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(value));
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// Reads a decimal number at pos; returns its text (digits, one point, exponent) cleaned of blanks.
std::optional<double> readDecimal(const QString& t, int& pos, bool skipBlanks) {
  QString num;
  int i = pos;
  auto skip = [&] { while (skipBlanks && i < t.size() && isSkippable(t[i])) ++i; };
  skip();
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) { num += t[i]; ++i; }
  skip();
  bool digits = false, point = false;
  while (i < t.size()) {
    const QChar c = t[i];
    if (skipBlanks && isSkippable(c)) { ++i; continue; }
    if (c >= u'0' && c <= u'9') { num += c; digits = true; ++i; continue; }
    if (c == u'.' && !point) { num += c; point = true; ++i; continue; }
    break;
  }
  if (!digits) return std::nullopt;
  // Exponent: only taken when digits follow it.
  if (i < t.size() && (t[i].toUpper() == u'E' || t[i].toUpper() == u'D')) {
    int j = i + 1;
    QString exp = QStringLiteral("e");
    auto skipJ = [&] { while (skipBlanks && j < t.size() && isSkippable(t[j])) ++j; };
    skipJ();
    if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) { exp += t[j]; ++j; }
    bool expDigits = false;
    while (j < t.size()) {
      if (skipBlanks && isSkippable(t[j])) { ++j; continue; }
      if (t[j] >= u'0' && t[j] <= u'9') { exp += t[j]; expDigits = true; ++j; continue; }
      break;
    }
    if (expDigits) { num += exp; i = j; }
  }
  pos = i;
  bool ok = false;
  const double v = num.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

double Val(const QString& text) {
  int pos = 0;
  while (pos < text.size() && isSkippable(text[pos])) ++pos;
  if (auto r = readRadix(text, pos, true)) return *r;
  // A prefix that readRadix refused, such as "&HG" or a value above 32 bits, counts as no number.
  if (pos < text.size() && text[pos] == u'&') return 0;
  if (auto d = readDecimal(text, pos, true)) {
    return std::isfinite(*d) ? *d : 0;
  }
  return 0;
}

std::optional<double> parseNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  int pos = 0;
  std::optional<double> v = readRadix(t, pos, false);
  if (!v) {
    pos = 0;
    v = readDecimal(t, pos, false);
  }
  // The scanners stop at the first character they cannot use, so "12abc" leaves pos at 2 of 5 and
  // is refused here.
  if (!v || pos != t.size() || !std::isfinite(*v)) return std::nullopt;
  return v;
}

bool IsNumeric(const QString& text) { return parseNumber(text).has_value(); }

double roundHalfEven(double value) {
  const double fl = std::floor(value);
  const double diff = value - fl;
  if (diff > 0.5) return fl + 1;
  if (diff < 0.5) return fl;
  // Exactly halfway: 2.5 has the even floor 2 and stays there, 3.5 goes up to 4, and -2.5 has the
  // odd floor -3 and goes up to -2.
  return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

namespace {
double rangeChecked(double value, double lo, double hi) {
  // NaN compares false with both limits, so it would pass the range test below.
  if (std::isnan(value)) raise(ErrOverflow);
  const double r = roundHalfEven(value);
  // The rounded value is tested, not the input: for CInt 32767.5 becomes 32768 and overflows,
  // while -32768.5 becomes -32768 and fits.
  if (r < lo || r > hi) raise(ErrOverflow);
  return r;
}
double numberOrMismatch(const QString& text) {
  auto v = parseNumber(text);
  if (!v) raise(ErrTypeMismatch);
  return *v;
}
}  // namespace

int CInt(double value) { return static_cast<int>(rangeChecked(value, -32768, 32767)); }
int CInt(const QString& text) { return CInt(numberOrMismatch(text)); }
int32_t CLng(double value) {
  return static_cast<int32_t>(rangeChecked(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
int32_t CLng(const QString& text) { return CLng(numberOrMismatch(text)); }
double CDbl(const QString& text) { return numberOrMismatch(text); }

QString LTrim(const QString& text) {
  int i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  return text.mid(i);
}

QString RTrim(const QString& text) {
  int n = text.size();
  while (n > 0 && text[n - 1] == u' ') --n;
  return text.left(n);
}

QString Trim(const QString& text) { return LTrim(RTrim(text)); }

QString numberText(double value) {
  // The size limit is tested before the cast, which keeps the value within qint64. Larger and
  // fractional values get 15 significant digits, so 0.1 + 0.2 reads "0.3" and 1e15 reads "1e+15".
  if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(static_cast<qint64>(value));
  return QString::number(value, 'g', 15);
}

}  // namespace vb

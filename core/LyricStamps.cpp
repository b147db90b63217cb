/*
 * Converts between the text of a lyrics time stamp and its minutes and seconds, in both
 * directions.
 */
#include "core/LyricStamps.h"

namespace lyricstamps {

namespace {
// Gives -1 past the end as well as for a non-digit, so stampAt can scan the fraction without its
// own bounds check.
int digit(QStringView text, qsizetype i) {
  if (i >= text.size()) return -1;
  const char16_t c = text[i].unicode();
  return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}
}  // namespace

std::optional<Stamp> stampAt(QStringView text, qsizetype pos) {
  // "[" d d ":" d d, then "]" or "." d... "]".
  if (pos < 0 || pos + 7 > text.size() || text[pos] != u'[' || text[pos + 3] != u':') return std::nullopt;
  const int m1 = digit(text, pos + 1), m2 = digit(text, pos + 2), s1 = digit(text, pos + 4), s2 = digit(text, pos + 5);
  if (m1 < 0 || m2 < 0 || s1 < 0 || s1 > 5 || s2 < 0) return std::nullopt;
  qsizetype end = pos + 6;
  if (end < text.size() && text[end] == u'.') {
    const qsizetype fraction = ++end;
    while (digit(text, end) >= 0) ++end;
    // A point needs at least one digit after it: "[01:05.]" is refused.
    if (end == fraction) return std::nullopt;
  }
  if (end >= text.size() || text[end] != u']') return std::nullopt;
  // For "[01:05.25]" at pos 0, end stops at 9, so the length is 10.
  return Stamp{m1 * 10 + m2, s1 * 10 + s2, end + 1 - pos};
}

// A negative second counts as 0 and gives "[00:00]"; 5999 gives "[99:59]" and 6000 nothing.
std::optional<QString> stampOf(qint64 seconds) {
  if (seconds > kLastStampSecond) return std::nullopt;
  const qint64 s = qMax<qint64>(seconds, 0);
  return QStringLiteral("[%1:%2]").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

}  // namespace lyricstamps

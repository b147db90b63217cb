/*
 * Filters text down to the characters XML can hold and appends text, numbers and whole elements to
 * a byte buffer the caller owns. The element writers size the buffer once and copy bytes straight
 * in; at the first character that is not a plain byte, the text one hands the rest to appendLatin1
 * or appendUtf8. Escaping markup is the caller's part.
 */
#include "exports/XmlText.h"

#include <QStringView>

#include <charconv>
#include <cstring>

namespace exports {

bool isXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c == 0x7F) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

namespace {

// Calls f(code point) for every well-formed character; lone surrogates come as themselves.
template <class F>
void forEachCodePoint(const QString& text, F f) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // The bound is tested before the next unit is read, so a high surrogate ending the text goes
    // out alone, for isXmlChar to refuse.
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      f(QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else {
      f(static_cast<char32_t>(c.unicode()));
    }
  }
}

}  // namespace

QString dropNonXmlChars(const QString& text) {
  bool clean = true;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Surrogates stop the scan even in valid pairs; the slower pass below joins each pair and
    // keeps it, dropping only lone ones.
    if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0x7F || c.isSurrogate() || u >= 0xFFFE) {
      clean = false;
      break;
    }
  }
  if (clean) return text;
  QString out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](char32_t c) {
    if (isXmlChar(c)) out += QString::fromUcs4(&c, 1);
  });
  return out;
}

namespace {

// Adds the characters [from, to) of s, all below 0x100, as one byte each.
void appendBytes(QByteArray& out, const char16_t* s, qsizetype from, qsizetype to) {
  if (to <= from) return;
  const qsizetype at = out.size();
  out.resize(at + (to - from));
  char* d = out.data() + at;
  for (qsizetype i = from; i < to; ++i) *d++ = static_cast<char>(s[i]);
}

}  // namespace

void appendLatin1(QByteArray& out, QStringView escaped) {
  const auto* s = escaped.utf16();
  const qsizetype n = escaped.size();
  qsizetype i = 0;
  while (i < n) {
    // The longest run of characters that stand for themselves goes in at once.
    qsizetype end = i;
    while (end < n && s[end] >= 0x20 && s[end] <= 0xFF) ++end;
    appendBytes(out, s, i, end);
    i = end;
    if (i >= n) break;
    char32_t c = s[i];
    qsizetype width = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
      c = QChar::surrogateToUcs4(s[i], s[i + 1]);
      width = 2;
    }
    i += width;
    // i has already moved past the character, so skipping it cannot stall the loop.
    if (!isXmlChar(c)) continue;
    out += "&#";
    // The reference is decimal: the euro sign U+20AC goes out as "&#8364;" and a tab as "&#9;".
    out += QByteArray::number(static_cast<uint>(c));
    out += ';';
  }
}

void appendUtf8(QByteArray& out, QStringView text) {
  const auto* s = text.utf16();
  const qsizetype n = text.size();
  qsizetype ascii = 0;
  while (ascii < n && s[ascii] < 0x80) ++ascii;
  appendBytes(out, s, 0, ascii);
  // The cut falls just before the first non-ASCII unit, so it never splits a surrogate pair.
  if (ascii < n) out += text.mid(ascii).toUtf8();
}

namespace {

// Room for "<name>", n bytes and "</name>" CR LF at the end of out; answers where the n bytes go.
char* openElement(QByteArray& out, const char* name, qsizetype nameLength, qsizetype n) {
  const qsizetype at = out.size();
  // The 7 is five bytes of brackets and slash plus CR LF: "year" around 4 digits takes 8 + 7 + 4 =
  // 19 bytes.
  out.resize(at + 2 * nameLength + 7 + n);
  char* d = out.data() + at;
  *d++ = '<';
  std::memcpy(d, name, size_t(nameLength));
  d += nameLength;
  *d++ = '>';
  return d;
}

// Fills exactly the nameLength + 5 bytes openElement left after the text, so d must stand right
// behind the n bytes.
void closeElement(char* d, const char* name, qsizetype nameLength) {
  *d++ = '<';
  *d++ = '/';
  std::memcpy(d, name, size_t(nameLength));
  d += nameLength;
  *d++ = '>';
  *d++ = '\r';
  *d = '\n';
}

}  // namespace

void appendElement(QByteArray& out, const char* name, QStringView escaped, bool latin1) {
  // One resize for the common element whose every character is a byte of its own.
  const qsizetype nameLength = qsizetype(std::strlen(name));
  const qsizetype n = escaped.size();
  const auto* s = escaped.utf16();
  char* d = openElement(out, name, nameLength, n);
  // UTF-8 lets controls through as they are; Latin-1 leaves them to appendLatin1, which writes a
  // reference or drops them.
  const char16_t low = latin1 ? 0x20 : 0;
  const char16_t high = latin1 ? 0xFF : 0x7F;
  qsizetype i = 0;
  for (; i < n && s[i] >= low && s[i] <= high; ++i) *d++ = static_cast<char>(s[i]);
  if (i == n) {
    closeElement(d, name, nameLength);
    return;
  }
  // The rest the long way.
  out.resize(d - out.constData());
  if (latin1) appendLatin1(out, escaped.mid(i));
  else appendUtf8(out, escaped.mid(i));
  out += "</";
  out += name;
  out += ">\r\n";
}

void appendElement(QByteArray& out, const char* name, int number) {
  char digits[16];
  // to_chars writes no terminating zero, so the length comes from its end pointer; the longest
  // int, -2147483648, takes 11 characters.
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const qsizetype nameLength = qsizetype(std::strlen(name));
  char* d = openElement(out, name, nameLength, end - digits);
  std::memcpy(d, digits, size_t(end - digits));
  closeElement(d + (end - digits), name, nameLength);
}

void appendNumber(QByteArray& out, int number) {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end - digits);
}

}  // namespace exports

#include "exports/XmlText.h"

#include <QStringView>

namespace exports {

bool isXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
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
    if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || c.isSurrogate() || u >= 0xFFFE) {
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

void appendLatin1(QByteArray& out, const QString& escaped) {
  forEachCodePoint(escaped, [&](char32_t c) {
    if (!isXmlChar(c)) return;
    if (c >= 0x20 && c <= 0xFF) {
      out += static_cast<char>(c);
    } else {
      out += "&#";
      out += QByteArray::number(static_cast<uint>(c));
      out += ';';
    }
  });
}

}  // namespace exports

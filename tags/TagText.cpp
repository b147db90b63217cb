#include "tags/TagText.h"

namespace tagtext {

std::optional<qint32> bigEndian(const QByteArray& bytes, qsizetype from, int count, bool syncsafe) {
  if (from < 0 || from + count > bytes.size()) return std::nullopt;
  const qint64 base = syncsafe ? 128 : 256;
  qint64 value = 0;
  for (int i = 0; i < count; ++i) {
    value = value * base + quint8(bytes[from + i]);
    if (value > 0x7FFFFFFF) return std::nullopt;
  }
  return qint32(value);
}

qint32 signed32(const QByteArray& bytes, qsizetype from) {
  if (from < 0 || from + 4 > bytes.size()) return 0;
  quint32 value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | quint8(bytes[from + i]);
  return qint32(value);
}

int unsigned16(const QByteArray& bytes, qsizetype from) {
  if (from < 0 || from + 2 > bytes.size()) return 0;
  return (quint8(bytes[from]) << 8) | quint8(bytes[from + 1]);
}

QByteArray unsynchronise(const QByteArray& bytes) {
  if (!bytes.contains('\xFF')) return bytes;
  QByteArray out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    out.append(bytes[i]);
    if (quint8(bytes[i]) == 0xFF && (i + 1 == bytes.size() || bytes[i + 1] == 0 || quint8(bytes[i + 1]) >= 0xE0))
      out.append('\0');
  }
  return out;
}

QByteArray undoUnsynchronisation(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  if (!bytes.contains('\xFF')) return bytes;
  QByteArray out;
  out.reserve(n);
  const char* p = bytes.constData();
  for (qsizetype i = 0; i < n; ++i) {
    out.append(p[i]);
    if (quint8(p[i]) == 0xFF && i + 1 < n && p[i + 1] == 0) ++i;
  }
  return out;
}

bool isEncodingByte(quint8 byte, int majorVersion) {
  return byte <= 1 || (majorVersion >= 4 && byte <= 3);
}

namespace {

void appendUtf16(QString& out, const char* p, qsizetype n, bool bigEndian) {
  out.reserve(out.size() + n / 2);
  for (qsizetype i = 0; i + 1 < n; i += 2) {
    const quint8 a = quint8(p[i]), b = quint8(p[i + 1]);
    out.append(QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a)));
  }
}

bool markAt(const char* p, qsizetype n, qsizetype i) {
  if (i < 0 || i + 1 >= n) return false;
  const quint8 a = quint8(p[i]), b = quint8(p[i + 1]);
  return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
}

// A byte-order mark counts only where a string starts: at the first byte, or right after the
// terminator of the string before it. Inside a string the bytes go in 2-byte units, so a
// character whose low byte is FE after one whose high byte is FF (fullwidth forms followed by CJK
// text) is never taken for a mark.
QString decodeUtf16WithMarks(QByteArrayView bytes) {
  const char* p = bytes.constData();
  const qsizetype n = bytes.size();
  QString out;
  qsizetype i = 0;
  // Before the first mark, one character per byte; but a 00 00 pair is one NUL, the terminator of
  // an empty string written without its mark (a comment's empty description), not two.
  if (!markAt(p, n, 0)) {
    while (i < n) {
      if (p[i] != 0) {
        out.append(QChar(char16_t(quint8(p[i++]))));
        continue;
      }
      out.append(QChar(0));
      i += (i + 1 < n && p[i + 1] == 0) ? 2 : 1;
      if (markAt(p, n, i)) break;
    }
  }
  bool bigEndian = false;
  bool stringStart = true;
  out.reserve(out.size() + (n - i) / 2);
  for (; i + 1 < n; i += 2) {
    const quint8 a = quint8(p[i]), b = quint8(p[i + 1]);
    if (stringStart && markAt(p, n, i)) {
      bigEndian = a == 0xFE;
      stringStart = false;
      continue;
    }
    const char16_t unit = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    out.append(QChar(unit));
    stringStart = unit == 0;
  }
  return out;
}

}  // namespace

QString decode(QByteArrayView bytes, int encoding) {
  switch (encoding) {
    case Utf16Bom: return decodeUtf16WithMarks(bytes);
    case Utf16BE: {
      QString out;
      appendUtf16(out, bytes.constData(), bytes.size(), true);
      return out;
    }
    case Utf8: return QString::fromUtf8(bytes);
    default: return QString::fromLatin1(bytes);
  }
}

}  // namespace tagtext

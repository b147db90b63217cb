#pragma once
// Byte-level helpers shared by the ID3v2 and trailing-tag codecs: big-endian and syncsafe
// numbers, undoing unsynchronisation, and the four ID3v2 text encodings.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tagtext {

// Big-endian number over bytes [from, from + count) (256 per byte), or 128 per byte when
// syncsafe (the top bit of a byte is not masked). Empty when a byte is missing or the value does
// not fit a signed 32-bit integer.
std::optional<qint32> bigEndian(const QByteArray& bytes, qsizetype from, int count, bool syncsafe = false);
// Signed 32-bit big-endian number (a top byte of 0x80 or more is negative); 0 for missing bytes.
qint32 signed32(const QByteArray& bytes, qsizetype from);
// Unsigned 16-bit big-endian number; 0 for missing bytes.
int unsigned16(const QByteArray& bytes, qsizetype from);

// Drops every 0x00 that directly follows a 0xFF.
QByteArray undoUnsynchronisation(const QByteArray& bytes);

// Unsynchronises bytes: a 0x00 goes after every 0xFF that ends them or is followed by 0x00 or by a
// byte of 0xE0 or more, so undoUnsynchronisation gives them back.
QByteArray unsynchronise(const QByteArray& bytes);

enum Encoding { Latin1 = 0, Utf16Bom = 1, Utf16BE = 2, Utf8 = 3 };

// Whether the first byte of a text body names an encoding in this major version (0 and 1 in
// every version, 2 and 3 from version 4 on).
bool isEncodingByte(quint8 byte, int majorVersion);

// Text of the bytes in an encoding:
//  Latin1: ISO-8859-1, one character per byte.
//  Utf16Bom: 2-byte units; an FF FE / FE FF mark at the start of a string (the first unit, or
//    the unit after a 00 00 terminator) sets the byte order of that string; marks anywhere else
//    are text. Bytes before the first mark are one character each (a 00 00 pair there is one
//    NUL). An odd last byte is dropped.
//  Utf16BE: big-endian without a mark; an odd last byte is dropped.
//  Utf8: complete UTF-8 (surrogate pairs from 4-byte sequences), U+FFFD for invalid bytes.
QString decode(QByteArrayView bytes, int encoding);

// Single-byte text of the bytes, one character per byte.
inline QString latin1(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

}  // namespace tagtext

#pragma once
// Byte builders for tag and audio fixtures: every test file is assembled here, byte by byte.

#include "tags/ByteSource.h"
#include "tags/clsID3.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace fx {

QByteArray be16(quint32 n);
QByteArray be24(quint32 n);
QByteArray be32(quint32 n);
QByteArray syncsafe(quint32 n);

// Frame bodies: encoding byte + text (+ terminator for UTF-16).
QByteArray latin1Body(const QString& text);            // 00 text
QByteArray utf16Body(const QString& text);             // 01 FF FE text-LE 00 00
QByteArray utf16BEBody(const QString& text);           // 02 text-BE
QByteArray utf8Body(const QString& text);              // 03 text
// COMM/USLT body: encoding 0, "eng", description, NUL, text.
QByteArray commentBody(const QString& description, const QString& text);

// Frames of each version (size plain in 2.2/2.3, syncsafe in 2.4).
QByteArray frame22(const char* id, const QByteArray& body);
QByteArray frame23(const char* id, const QByteArray& body, quint8 status = 0, quint8 format = 0);
QByteArray frame24(const char* id, const QByteArray& body, quint8 status = 0, quint8 format = 0);

// A whole tag: header (flags, syncsafe size of body + padding), the body, NUL padding.
QByteArray tag(int major, const QByteArray& body, quint8 flags = 0, int padding = 0);

// The 128-byte ID3v1 tag; track < 0 writes a 30-byte comment (ID3v1.0).
QByteArray id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 const QByteArray& year, const QByteArray& comment, int track, int genre);

// A Lyrics3 v2 block of (id, value) fields, with its size and "LYRICS200".
QByteArray lyrics3v2(const QVector<QPair<QByteArray, QByteArray>>& fields);
QByteArray lyrics3v1(const QByteArray& lyrics);

// MPEG 1 Layer III 128 kbit/s 44100 Hz joint stereo: FF FB 90 64.
QByteArray mpeg1Header();
// count frames of the given 4-byte header, each frameBytes long (filled with zeros).
QByteArray frames(const QByteArray& header, int count, int frameBytes);
// A first frame (417 bytes) carrying a "Xing"/"Info" header with all four fields.
QByteArray xingFrame(const QByteArray& header, const char* id, quint32 flags, qint32 frameCount,
                     qint32 byteCount, int sideInfo = 32);
// A first frame carrying a VBRI header at offset 36.
QByteArray vbriFrame(const QByteArray& header, qint32 byteCount, qint32 frameCount, int entries,
                     int entryBytes);

// zlib-compressed bytes.
QByteArray deflate(const QByteArray& bytes);
// Inserts a 00 after every FF.
QByteArray unsynchronise(const QByteArray& bytes);

// A tag object that has read the bytes.
inline clsID3 readBytes(const QByteArray& bytes) {
  MemorySource source(bytes);
  clsID3 tag;
  tag.readFrom(source);
  return tag;
}

// A 2.4 tag whose frames have plain (2.3-style) sizes, with a stub of 3 bytes after them: the
// reader walks it by syncsafe sizes and keeps the bytes after where that walk stops.
QByteArray plainSized24(const QByteArray& frames);
// 2.3-style frames of 300 bytes (lyrics, private data): by syncsafe sizes they end after 172.
QByteArray lyrics300();
QByteArray private300();
// A 2.3-style picture frame of 1,885 bytes of picture data.
QByteArray picture1885();
// A 2.4 tag: a chapter table, then a frame of the odd ID "r55\0" whose size bytes are not
// syncsafe, which a walk by plain sizes that begins at the chapter reads as two frames of valid
// IDs ending 21 bytes after it (oddly named ones unless validInside).
QByteArray chapterTableBesideAnOddFrame(bool validInside = true);
// A managed frame the reader cannot decode: encrypted, or compressed data that does not inflate.
QByteArray undecodableFrame(int major, const char* id, bool encrypted);

// A varied set of whole files for the fuzz seed corpus.
QVector<QByteArray> seedFiles();
// A 2.4 tag of a title, an artist, an album, a picture of 2,000 bytes and a track, then audio.
QByteArray fiveFrames24();
// Copies of the file with one size byte of one frame of its ID3v2 tag damaged, for each frame a
// walk of the tag meets: the top bit set on the first and on the last size byte, and the last two
// bytes each changed by one.
QVector<QByteArray> damagedSizes(const QByteArray& file);

// A tag of count frames (a title, then comments with descriptions, each body about bodyLength
// bytes) and a few audio frames. With damage, every frame's size is stored otherwise than the
// standard has it, the same tag otherwise.
enum class SizeDamage {
  None,
  TopBit,  // the top bit set on size byte damagedByte (0-3)
  Plain,   // a 2.4 size written as a plain number, as some taggers write them
};
struct ManyFrames {
  int major = 4;
  SizeDamage damage = SizeDamage::None;
  int damagedByte = 0;
  bool unsynchronised = false;  // the tag flag set, the bodies unsynchronised
  bool extendedHeader = false;
  int bodyLength = 19;
  // A frame of user text behind the others holding this many bytes of runByte: where sizes read
  // another way land inside it, a check that reads the run from there reads it all.
  int runBehind = 0;
  char runByte = '1';
};
QByteArray manyFrames(int count, const ManyFrames& shape);

}  // namespace fx

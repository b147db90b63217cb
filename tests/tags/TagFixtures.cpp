#include "TagFixtures.h"

#include "tags/Id3v2Reader.h"

#include <zlib.h>

namespace fx {

static QByteArray bytesOf(std::initializer_list<quint32> values) {
  QByteArray b;
  for (quint32 v : values) b += char(v & 0xFF);
  return b;
}
QByteArray be16(quint32 n) { return bytesOf({n >> 8, n}); }
QByteArray be24(quint32 n) { return bytesOf({n >> 16, n >> 8, n}); }
QByteArray be32(quint32 n) { return bytesOf({n >> 24, n >> 16, n >> 8, n}); }
QByteArray syncsafe(quint32 n) { return bytesOf({(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F}); }

QByteArray latin1Body(const QString& text) { return QByteArray(1, '\0') + text.toLatin1(); }

QByteArray utf16Body(const QString& text) {
  QByteArray b("\x01\xFF\xFE", 3);
  for (QChar c : text) b += bytesOf({c.unicode(), quint32(c.unicode()) >> 8});
  return b + QByteArray(2, '\0');
}

QByteArray utf16BEBody(const QString& text) {
  QByteArray b(1, '\x02');
  for (QChar c : text) b += bytesOf({quint32(c.unicode()) >> 8, c.unicode()});
  return b;
}

QByteArray utf8Body(const QString& text) { return QByteArray(1, '\x03') + text.toUtf8(); }

QByteArray commentBody(const QString& description, const QString& text) {
  return QByteArray(1, '\0') + "eng" + description.toLatin1() + QByteArray(1, '\0') + text.toLatin1();
}

QByteArray frame22(const char* id, const QByteArray& body) { return QByteArray(id, 3) + be24(body.size()) + body; }

QByteArray frame23(const char* id, const QByteArray& body, quint8 status, quint8 format) {
  return QByteArray(id, 4) + be32(body.size()) + char(status) + char(format) + body;
}

QByteArray frame24(const char* id, const QByteArray& body, quint8 status, quint8 format) {
  return QByteArray(id, 4) + syncsafe(body.size()) + char(status) + char(format) + body;
}

QByteArray tag(int major, const QByteArray& body, quint8 flags, int padding) {
  return QByteArray("ID3") + char(major) + char(0) + char(flags) + syncsafe(body.size() + padding) + body +
         QByteArray(padding, '\0');
}

static QByteArray field(const QByteArray& value, int size) {
  QByteArray f = value.left(size);
  return f + QByteArray(size - f.size(), '\0');
}

QByteArray id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 const QByteArray& year, const QByteArray& comment, int track, int genre) {
  QByteArray t = "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4);
  if (track < 0) {
    t += field(comment, 30);
  } else {
    t += field(comment, 28) + char(0) + char(track);
  }
  return t + char(genre);
}

QByteArray lyrics3v2(const QVector<QPair<QByteArray, QByteArray>>& fields) {
  QByteArray block = "LYRICSBEGIN";
  for (const auto& [id, value] : fields) block += id + QByteArray::number(value.size()).rightJustified(5, '0') + value;
  return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray lyrics3v1(const QByteArray& lyrics) { return "LYRICSBEGIN" + lyrics + "LYRICSEND"; }

QByteArray mpeg1Header() { return QByteArray("\xFF\xFB\x90\x64", 4); }

QByteArray frames(const QByteArray& header, int count, int frameBytes) {
  QByteArray one = header + QByteArray(frameBytes - header.size(), '\0');
  QByteArray all;
  all.reserve(one.size() * count);
  for (int i = 0; i < count; ++i) all += one;
  return all;
}

QByteArray xingFrame(const QByteArray& header, const char* id, quint32 flags, qint32 frameCount,
                     qint32 byteCount, int sideInfo) {
  QByteArray f = header + QByteArray(sideInfo, '\0') + QByteArray(id, 4) + be32(flags);
  if (flags & 1) f += be32(quint32(frameCount));
  if (flags & 2) f += be32(quint32(byteCount));
  if (flags & 4) {
    for (int i = 0; i < 100; ++i) f += char(i * 255 / 100);
  }
  if (flags & 8) f += be32(57);
  return f + QByteArray(std::max<int>(0, 417 - f.size()), '\0');
}

QByteArray vbriFrame(const QByteArray& header, qint32 byteCount, qint32 frameCount, int entries, int entryBytes) {
  QByteArray f = header + QByteArray(32, '\0') + "VBRI" + be16(1) + be16(0) + be16(75) + be32(quint32(byteCount)) +
                 be32(quint32(frameCount)) + be16(entries) + be16(1) + be16(entryBytes) + be16(1);
  f += QByteArray(entries * entryBytes, '\x11');
  return f + QByteArray(std::max<int>(0, 417 - f.size()), '\0');
}

QByteArray deflate(const QByteArray& bytes) {
  uLongf size = compressBound(bytes.size());
  QByteArray out(int(size), '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size());
  out.resize(int(size));
  return out;
}

QByteArray unsynchronise(const QByteArray& bytes) {
  QByteArray out;
  for (char c : bytes) {
    out += c;
    if (quint8(c) == 0xFF) out += '\0';
  }
  return out;
}

// 2.4 tags written with plain (2.3-style) frame sizes and damaged at the end, so that the reader
// walks them by syncsafe sizes and keeps the bytes after where that walk stops; other readers
// walk them by plain sizes and see the frames there.
QByteArray plainSized24(const QByteArray& frames) { return tag(4, frames + "xyz", 0, 0); }

// Frames with a plain size of 300: read by syncsafe sizes they end after 172 bytes, in the middle.
QByteArray lyrics300() { return frame23("USLT", commentBody("", QString(295, QLatin1Char('l')))); }
QByteArray private300() { return frame23("PRIV", QByteArray("owner") + QByteArray(295, '\0')); }

QByteArray picture1885() {
  QByteArray data = "\x89PNG";
  for (int i = 0; data.size() < 1885; ++i) data.append(char(i % 251));
  return frame23("APIC", QByteArray("\0image/png\0\3\0", 13) + data);
}

// A chapter table, then a frame of an odd ID whose size bytes (00 00 15 E0) are not syncsafe: the
// reader takes 2,912 bytes. A chapter of 130 bytes reads 128 bytes longer by plain sizes, and
// there, inside the odd frame, a plain walk meets two frames of valid IDs whose sizes end it 21
// bytes after the odd frame: a title frame of up to 21 bytes (and padding) after it lets that walk
// through.
QByteArray chapterTableBesideAnOddFrame(bool validInside) {
  const QByteArray toc = frame24("CTOC", QByteArray("toc\0\x03\x01" "ch1\0", 10));
  const QByteArray chapterTitle = frame24("TIT2", latin1Body(QString(99, QLatin1Char('c'))));
  const QByteArray chapter = frame24("CHAP", QByteArray("ch1\0", 4) + be32(0) + be32(1000) +
                                                   be32(0xFFFFFFFF) + be32(0xFFFFFFFF) + chapterTitle);
  QByteArray odd(2912, '\0');
  odd.replace(118, 30, QByteArray(validInside ? "ZZZ1" : "zzz1") + be32(20) + QByteArray(22, 'z'));
  odd.replace(148, 10, QByteArray(validInside ? "ZZZ2" : "zzz2") + be32(2775) + QByteArray(2, '\0'));
  const QByteArray genre = frame24("TCON", latin1Body("Rock"));  // a title is the one frame a save adds
  return tag(4, genre + toc + chapter + QByteArray("r55\0\0\0\x15\xE0\0\0", 10) + odd, 0, 0);
}

QByteArray undecodableFrame(int major, const char* id, bool encrypted) {
  if (encrypted) {
    const QByteArray body("\x80" "eng\0sealed", 11);
    return major == 3 ? frame23(id, body, 0, 0x40) : frame24(id, body, 0, 0x04);
  }
  // Compressed, but no zlib data: a 2.3 decompressed size, a 2.4 data-length indicator.
  return major == 3 ? frame23(id, be32(30) + "not zlib", 0, 0x80) : frame24(id, syncsafe(30) + "not zlib", 0, 0x09);
}

QVector<QByteArray> seedFiles() {
  const QByteArray audio = frames(mpeg1Header(), 8, 417);
  const QByteArray v1 = id3v1("Title", "Artist", "Album", "2001", "Comment", 7, 17);
  QVector<QByteArray> seeds;
  seeds << audio;
  seeds << tag(3, frame23("TIT2", latin1Body("Song")) + frame23("TPE1", utf16Body("Artist")) +
                      frame23("TCON", latin1Body("(17)Rock")) + frame23("TRCK", latin1Body("3/12")) +
                      frame23("COMM", commentBody("", "hello")) + frame23("APIC", QByteArray("\0image/png\0\3\0PNG", 15)),
               0, 64) + audio + v1;
  seeds << tag(4, frame24("TIT2", utf8Body(QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x8E\xB5"))) +
                      frame24("TDRC", utf8Body("2004-05-01")) +
                      frame24("TALB", QByteArray(1, '\0') + syncsafe(5) + "Album", 0, 0x01) +
                      frame24("TPE1", deflate(latin1Body("Zipped")).prepend(syncsafe(7)), 0, 0x09),
               0x80) + xingFrame(mpeg1Header(), "Xing", 15, 1000, 400000) + audio;
  seeds << tag(2, frame22("TT2", latin1Body("Old")) + frame22("TP1", latin1Body("Band")) + frame22("TCO", latin1Body("(RX)")), 0, 20) +
               frames(QByteArray("\xFF\xF3\x80\xC4", 4), 4, 208);
  seeds << tag(3, unsynchronise(frame23("TIT2", QByteArray("\0\xFF\xE0x", 4))) + QByteArray("\0\0\0MP3ext V3.3.17(unicode)"), 0x80) +
               vbriFrame(mpeg1Header(), 500000, 1200, 4, 2) + audio + lyrics3v2({{"IND", "11"}, {"LYR", "[00:12]Hello"}, {"EAR", "Lyr"}}) + v1;
  seeds << audio + lyrics3v1("Some lyrics") + v1;
  seeds << tag(4, QByteArray(syncsafe(12) + QByteArray(8, '\0')) + frame24("TIT2", latin1Body("Ext")), 0x40) + audio;
  seeds << tag(3, frame23("TIT2", be32(20) + deflate(latin1Body("Compressed title")), 0, 0x80)) + audio;
  // Tags as some taggers write them: 2.4 frame sizes as plain numbers (frame23 has that layout),
  // the extended-header flag without an extended header, UTF-16 text whose characters hold FF FE
  // pairs at odd offsets, several values in one 2.4 frame.
  seeds << tag(4, frame23("TIT2", latin1Body("Plain")) + frame23("APIC", QByteArray("\0image/jpeg\0\3\0", 14) + QByteArray(600, 'Z')) +
                      frame23("TPE1", latin1Body("After")) + frame23("PRIV", QByteArray("own\0data", 8)),
               0, 32) + audio + v1;
  seeds << tag(3, frame23("TIT2", latin1Body("No ext")) + frame23("TPE1", latin1Body("Band")), 0x40, 16) + audio;
  seeds << tag(4, frame24("TIT2", latin1Body("No ext")) + frame24("TCOM", latin1Body(QStringLiteral("A")) + QByteArray(1, '\0') + "B"), 0x40, 16) + audio;
  seeds << tag(3, frame23("TPE1", utf16Body(QString::fromUtf8("\xEF\xBC\xB6\xEF\xBC\xB3\xE5\xAF\xBE\xE6\xB1\xBA"))) +
                      frame23("TALB", utf16Body(QString::fromUtf8("\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88\xEF\xBC\x88\xE5\xAF\xBE\xE8\xA8\xB3\xE4\xBB\x98\xEF\xBC\x89"))) +
                      frame23("TCON", latin1Body("Rock")),
               0, 8) + audio + id3v1("T", "", "", "", "", -1, 200);
  // Bytes a walk cannot parse, a last frame cut short, URLs after a control byte, Lyrics3 blocks
  // stacked and one whose field runs past its end.
  seeds << tag(3, frame23("TIT2", latin1Body("T")) + frame23("WOAF", QByteArray("\0\1\1http://x", 11)) + "bad!" + QByteArray(6, '\x01'), 0, 0) + audio;
  seeds << tag(3, frame23("TIT2", latin1Body("T")) + QByteArray("PRIV\0\0\1\0\0\0cut", 13)) + audio;
  seeds << audio + lyrics3v2({{"IND", "10"}, {"EAL", "First"}}) + lyrics3v2({{"IND", "10"}, {"ETT", "Second"}}) + v1;
  seeds << audio + QByteArray("LYRICSBEGININD0000210EAR00099short") + "000034LYRICS200" + v1;
  // Managed frames the reader cannot decode (encrypted, compressed data that does not inflate)
  // beside an ID3v1 tag.
  seeds << tag(3, frame23("TIT2", latin1Body("Clear")) + frame23("TPE1", QByteArray("\x80secret", 7), 0, 0x40) +
                      frame23("TCOM", QByteArray("\x81hidden", 7), 0, 0x40) + frame23("TALB", be32(40) + "not zlib", 0, 0x80) +
                      frame23("COMM", QByteArray("\x82" "eng\0note", 9), 0, 0x40),
               0, 16) + audio + v1;
  seeds << tag(4, frame24("TIT2", latin1Body("Clear")) + frame24("TPE1", QByteArray("\x80secret", 7), 0, 0x04) +
                      frame24("TCOM", syncsafe(20) + "not zlib", 0, 0x09) + frame24("COMM", QByteArray("\x82" "eng\0note", 9), 0, 0x04),
               0, 16) + audio + v1;
  // Chapter frames holding their own titles, whole and behind a first frame whose size reads
  // differently as syncsafe and as plain, then damage.
  const QByteArray chapters = frame24("CTOC", QByteArray("toc\0\3\2ch1\0ch2\0", 14) + frame24("TIT2", latin1Body("Contents"))) +
                              frame24("CHAP", QByteArray("ch1\0", 4) + be32(0) + be32(5000) + be32(0xFFFFFFFF) +
                                                  be32(0xFFFFFFFF) + frame24("TIT2", latin1Body("Chapter one"))) +
                              frame24("CHAP", QByteArray("ch2\0", 4) + be32(5000) + be32(9000) + be32(0xFFFFFFFF) +
                                                  be32(0xFFFFFFFF) + frame24("TIT2", latin1Body("Chapter two")));
  seeds << tag(4, frame24("TIT2", latin1Body("Book")) + chapters + frame24("TPE1", latin1Body("Reader")), 0, 32) + audio;
  // A chapter whose size bytes are not syncsafe: damage to our reader, a 21-byte frame to readers
  // that drop the top bits, which then walk on into the chapter's title.
  seeds << tag(4, frame24("TIT2", latin1Body("Old")) + QByteArray("CHAP\0\x80\0\x15\0\0ch1\0", 14) + be32(0) + be32(5000) +
                      be32(0xFFFFFFFF) + be32(0xFFFFFFFF) + QByteArray(1, '\0') + frame24("TIT2", latin1Body("Chapter one")))
        + audio;
  seeds << tag(4, frame24("TXXX", QByteArray("\0desc\0", 6) + QByteArray(150, 'v')) + "bad!" + QByteArray(6, '\x01') +
                      chapters + frame24("TIT2", latin1Body("Old title")) + frame24("TPE1", latin1Body("Reader")))
        + audio;
  // Damage other readers read past: a 2.4 tag of plain sizes holding lyrics and a picture, and an
  // odd frame beside a chapter table; frames of lyrics and lyricist the reader cannot decode beside
  // a Lyrics3 block that holds them.
  seeds << plainSized24(frame23("TIT2", latin1Body("Old title")) + lyrics300() + picture1885()) + audio + v1;
  seeds << plainSized24(frame23("TPE1", latin1Body("Old artist")) + private300() + frame23("TDRC", latin1Body("1999")) +
                        frame23("TIT2", latin1Body("Older title"))) + audio;
  // (The frames inside the odd one are named oddly here: with valid IDs, a walk by plain sizes
  // meets more valid frames than the standard's, which other readers may follow before and after
  // any save.)
  seeds << chapterTableBesideAnOddFrame(false) + audio;
  const QByteArray lyrics3 = lyrics3v2({{"IND", "10"}, {"LYR", "Line one[CR][LF]line two"}, {"AUT", "The Lyricist"}});
  seeds << tag(3, frame23("TIT2", latin1Body("Clear")) + undecodableFrame(3, "USLT", true) + undecodableFrame(3, "TEXT", false), 0, 16) +
               audio + lyrics3 + v1;
  seeds << tag(4, frame24("TIT2", latin1Body("Clear")) + undecodableFrame(4, "USLT", false) + undecodableFrame(4, "TEXT", true), 0, 16) +
               audio + lyrics3 + v1;
  // Frames a damaged size would swallow; a Lyrics3 block holding one field twice.
  seeds << fiveFrames24();
  seeds << audio + lyrics3v2({{"IND", "10"}, {"EAL", "First album"}, {"ETT", "Title"}, {"EAL", "Second album"}}) + v1;
  return seeds;
}

QByteArray fiveFrames24() {
  QByteArray picture("\0image/jpeg\0\3\0", 14);
  for (int i = 0; picture.size() < 2000; ++i) picture += char(i * 13 % 251);
  return tag(4, frame24("TIT2", latin1Body("Old title")) + frame24("TPE1", latin1Body("Artist")) +
                    frame24("TALB", latin1Body("Album")) + frame24("APIC", picture) + frame24("TRCK", latin1Body("7")),
             0, 64) +
         frames(mpeg1Header(), 4, 417);
}

QVector<QByteArray> damagedSizes(const QByteArray& file) {
  QVector<QByteArray> out;
  MemorySource source(file);
  const id3v2::Tag t = id3v2::readTag(source);
  if (!t.present || t.unsynchronised || t.extendedHeader) return out;
  const int sizeBytes = t.majorVersion < 3 ? 3 : 4;
  const int idLength = t.majorVersion < 3 ? 3 : 4;
  for (const id3v2::Frame& f : t.frames) {
    const qsizetype first = 10 + f.offset + idLength, last = first + sizeBytes - 1;
    const auto damaged = [&](qsizetype at, auto change) {
      QByteArray copy = file;
      copy[at] = char(change(quint8(copy[at])));
      out << copy;
    };
    damaged(first, [](quint8 b) { return b | 0x80; });
    damaged(last, [](quint8 b) { return b | 0x80; });
    damaged(last, [](quint8 b) { return b + 1; });
    damaged(last - 1, [](quint8 b) { return b + 1; });
  }
  return out;
}

QByteArray manyFrames(int count, const ManyFrames& shape) {
  QByteArray body;
  if (shape.extendedHeader)
    body += shape.major > 3 ? syncsafe(6) + char(1) + char(0) : be32(6) + QByteArray(6, '\0');
  for (int i = 0; i < count; ++i) {
    QByteArray frameBody = i == 0 ? latin1Body("A title") : commentBody(QString("c%1").arg(i), "comment");
    // Bytes that unsynchronisation changes.
    if (i > 0 && shape.unsynchronised) frameBody += "\xFF\xE1";
    if (i > 0 && frameBody.size() < shape.bodyLength) frameBody += QByteArray(shape.bodyLength - frameBody.size(), 'x');
    // A 2.4 tag unsynchronised as a whole has its frames unsynchronised one by one, their sizes
    // counting the bytes inserted; a 2.3 tag is unsynchronised as a whole below.
    if (shape.unsynchronised && shape.major > 3) frameBody = unsynchronise(frameBody);
    QByteArray f = (shape.major > 3 ? frame24 : frame23)(i == 0 ? "TIT2" : "COMM", frameBody, 0, 0);
    switch (shape.damage) {
      case SizeDamage::None: break;
      case SizeDamage::TopBit: f[4 + shape.damagedByte] = char(quint8(f[4 + shape.damagedByte]) | 0x80); break;
      case SizeDamage::Plain: f.replace(4, 4, be32(frameBody.size())); break;
    }
    body += f;
  }
  if (shape.runBehind > 0) {
    const QByteArray run = QByteArray(1, '\0') + QByteArray(shape.runBehind, shape.runByte) + 'A';
    body += (shape.major > 3 ? frame24 : frame23)("TXXX", run, 0, 0);
  }
  if (shape.unsynchronised && shape.major < 4) body = unsynchronise(body);
  const quint8 flags = (shape.unsynchronised ? 0x80 : 0) | (shape.extendedHeader ? 0x40 : 0);
  return tag(shape.major, body, flags, 256) + frames(mpeg1Header(), 4, 417);
}

}  // namespace fx

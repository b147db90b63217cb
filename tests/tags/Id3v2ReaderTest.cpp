// The ID3v2 codec on byte-built tags.

#include "TagFixtures.h"
#include "tags/ByteSource.h"
#include "tags/clsID3.h"

#include <gtest/gtest.h>

using namespace fx;

namespace {

const QByteArray kAudio = frames(mpeg1Header(), 4, 417);

clsID3 read23(const QByteArray& frames, quint8 flags = 0, int padding = 0) {
  return readBytes(tag(3, frames, flags, padding) + kAudio);
}
clsID3 read24(const QByteArray& frames, quint8 flags = 0, int padding = 0) {
  return readBytes(tag(4, frames, flags, padding) + kAudio);
}

TEST(Id3v2Header, SizeValidityAndWhereTheAudioStarts) {
  // 00 00 02 01 is 2 x 128 + 1 = 257 body bytes.
  QByteArray body = frame23("TIT2", latin1Body("T"));
  body += QByteArray(257 - body.size(), '\0');
  clsID3 t = readBytes(QByteArray("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + body + kAudio);
  EXPECT_TRUE(t.ID3v2Exists());
  EXPECT_EQ(t.ID3RevisionV2(), 3);
  EXPECT_EQ(t.ID3v2Tag().audioStart, 267);
  EXPECT_EQ(t.Audio().audioStart, 267 + 5);
  EXPECT_EQ(t.Title(), "T");

  // A size byte of 0x80 or more: no tag.
  clsID3 bad = readBytes(QByteArray("ID3\x04\x00\x00\x00\x00\x02\x81", 10) + body + kAudio);
  EXPECT_FALSE(bad.ID3v2Exists());
  EXPECT_EQ(bad.ID3RevisionV2(), 3);
  EXPECT_EQ(bad.Title(), "");

  // Version byte 0xFF, or a file shorter than 10 bytes: no tag.
  EXPECT_FALSE(readBytes(QByteArray("ID3\xFF\x00\x00\x00\x00\x00\x00", 10)).ID3v2Exists());
  EXPECT_FALSE(readBytes("ID3\x03").ID3v2Exists());

  // A tag of 1000 bytes: the audio search starts at position 1001.
  clsID3 big = readBytes(tag(3, frame23("TIT2", latin1Body("x")), 0, 990 - 12) + kAudio);
  EXPECT_EQ(big.Audio().audioStart, 1000 + 1 + 4);
  // A 2.4 footer adds 10 bytes.
  clsID3 footer = readBytes(tag(4, frame24("TIT2", latin1Body("x")), 0x10) + QByteArray("3DI", 3) + QByteArray(7, '\0') + kAudio);
  EXPECT_EQ(footer.ID3v2Tag().audioStart, 10 + 12 + 10);
  EXPECT_EQ(footer.Audio().audioStart, 32 + 5);
}

TEST(Id3v2Header, UnsynchronisationExtendedHeadersAndCompressed22) {
  // 2.3 whole-tag unsynchronisation: FF 00 E0 reads FF E0.
  clsID3 u = read23(unsynchronise(frame23("TIT2", QByteArray("\0A\xFF\xE0", 4))), 0x80);
  EXPECT_EQ(u.Title(), QString::fromLatin1("A\xFF\xE0"));
  EXPECT_TRUE(u.Unsynchronised());

  // 2.4 extended header of size 12 (counts itself); 2.3 of size 6 (plus its 4 size bytes).
  clsID3 e24 = read24(syncsafe(12) + QByteArray(8, '\x01') + frame24("TIT2", latin1Body("four")), 0x40);
  EXPECT_EQ(e24.Title(), "four");
  clsID3 e23 = read23(be32(6) + QByteArray(6, '\x01') + frame23("TIT2", latin1Body("three")), 0x40);
  EXPECT_EQ(e23.Title(), "three");

  // A compressed 2.2 tag: no frames, audio right after the 10-byte header.
  clsID3 c = readBytes(tag(2, frame22("TT2", latin1Body("no")), 0x40) + kAudio);
  EXPECT_EQ(c.Title(), "");
  EXPECT_EQ(c.ID3v2Tag().audioStart, 10);
}

TEST(Id3v2Walk, PaddingAndJunkEndTheWalk) {
  const QByteArray title = frame23("TIT2", latin1Body("Song"));
  const QByteArray after = frame23("TALB", latin1Body("Hidden"));
  const QByteArray nuls(12, '\0');
  // Padding is NULs and pieces of junk and nothing else. Anything else the walk cannot take as
  // frames (non-NUL bytes after NULs, junk that other bytes follow, a header cut short) is kept
  // aside as unparsed: junk that bytes follow is read as a frame, cut short here, whose ID looks
  // like junk, and a save keeps it.
  const struct {
    const char* name;
    QByteArray tail;
    bool padding;
    int frames;  // the frames read, the title's included
  } rows[] = {
    {"NUL padding", QByteArray(20, '\0'), true, 1},
    {"NUL padding, then a frame", QByteArray(20, '\0') + after, false, 1},
    {"MP3ext junk", QByteArray("MP3ext V3.3.17(unicode)") + nuls, true, 1},
    {"NUL MP3ext junk", QByteArray("\0MP3ext V3.3.17(unicode)", 24) + nuls, true, 1},
    {"three NULs MP3ext", QByteArray("\0\0\0MP3ext V3.3.19(unicode)", 26) + nuls, true, 1},
    {"unicode tail", QByteArray("code)") + nuls, true, 1},
    {"(unicode) alone", QByteArray("(unicode)"), true, 1},
    {"junk twice", QByteArray("code)") + nuls + QByteArray("MP3ext V3.3.17(unicode)") + nuls, true, 1},
    {"MP3ext junk, then a frame", QByteArray("MP3ext V3.3.17(unicode)") + after, false, 2},
    {"unicode tail, then a frame", QByteArray("code)") + after, false, 2},
    {"header cut short", QByteArray("TALB\0\0", 6), false, 1},
  };
  for (const auto& row : rows) {
    clsID3 t = read23(title + row.tail);
    EXPECT_EQ(t.Title(), "Song") << row.name;
    EXPECT_EQ(t.Album(), "") << row.name;
    EXPECT_EQ(t.ID3v2Tag().frames.size(), row.frames) << row.name;
    EXPECT_EQ(t.ID3v2Tag().paddingSize, row.padding ? row.tail.size() : 0) << row.name;
    EXPECT_EQ(t.ID3v2Tag().unparsed, row.padding ? QByteArray() : row.tail) << row.name;
  }
  // A size past the end of the body: that frame has only the bytes up to the end.
  clsID3 cut = read23(frame23("TIT2", latin1Body("Song")) + QByteArray("TALB\x00\x00\x01\x00\x00\x00\x00Short", 16));
  EXPECT_EQ(cut.Album(), "Short");
  // A 2.3 size that does not fit a signed 32-bit number runs past the end like any other.
  clsID3 huge = read23(frame23("TIT2", latin1Body("Song")) + QByteArray("TALB\x80\x00\x00\x00\x00\x00\x00X", 12));
  EXPECT_EQ(huge.Title(), "Song");
  EXPECT_EQ(huge.Album(), "X");
  EXPECT_TRUE(huge.ID3v2Tag().frames.last().truncated);
}

TEST(Id3v2Walk, FramesWithOddIdsAreWalkedPastByTheirSize) {
  const QByteArray title = frame23("TIT2", latin1Body("Song"));
  const QByteArray album = frame23("TALB", latin1Body("After"));
  const struct {
    const char* name;
    int major;
    QByteArray odd;
  } rows[] = {
    {"2.3 lower case", 3, frame23("tcom", latin1Body("x"))},
    {"2.3 not ASCII", 3, QByteArray("tal\xE9\0\0\0\1\0\0x", 11)},
    {"2.4 plus sign", 4, frame24("T+LB", latin1Body("x"))},
    {"2.4 empty odd frame", 4, frame24("a b ", QByteArray())},
    {"2.2 lower case", 2, frame22("tal", latin1Body("x"))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray frames = row.major == 2 ? frame22("TT2", latin1Body("Song")) + row.odd + frame22("TAL", latin1Body("After"))
                                             : title + row.odd + album;
    const clsID3 t = readBytes(tag(row.major, frames, 0, 16) + kAudio);
    EXPECT_EQ(t.Title(), "Song");
    EXPECT_EQ(t.Album(), "After");
    ASSERT_EQ(t.ID3v2Tag().frames.size(), 3);
    EXPECT_EQ(t.ID3v2Tag().frames[1].id, row.odd.left(row.major == 2 ? 3 : 4));
    EXPECT_EQ(t.ID3v2Tag().paddingSize, 16);
    EXPECT_TRUE(t.ID3v2Tag().unparsed.isEmpty());
  }
}

TEST(Id3v2Frames, RawFrameModelKeepsEveryFrameForTheWriter) {
  const QByteArray priv = frame23("PRIV", QByteArray("owner\0\x01\x02", 8), 0x40, 0x00);
  clsID3 t = read23(frame23("TIT2", latin1Body("A")) + priv + frame23("TXXX", latin1Body("x")), 0, 33);
  const auto& frames = t.ID3v2Tag().frames;
  ASSERT_EQ(frames.size(), 3);
  EXPECT_EQ(frames[1].id, "PRIV");
  EXPECT_EQ(frames[1].statusFlags, 0x40);
  EXPECT_EQ(frames[1].raw, QByteArray("owner\0\x01\x02", 8));
  EXPECT_EQ(frames[2].id, "TXXX");
  EXPECT_EQ(t.ID3v2Tag().paddingSize, 33);
}

TEST(Id3v2Frames, CommentsLyricsAndDescriptions) {
  clsID3 t = read23(frame23("COMM", commentBody("iTunNORM", "numbers")) + frame23("COMM", commentBody("", "plain")) +
                    frame23("USLT", commentBody("", "la la")));
  EXPECT_EQ(t.Comments(), "plain");
  EXPECT_EQ(t.Lyrics(), "la la");
  // The description after the real comment does not overwrite it.
  clsID3 u = read23(frame23("COMM", commentBody("", "first")) + frame23("COMM", commentBody("desc", "second")));
  EXPECT_EQ(u.Comments(), "first");
  // UTF-16 comment with a mark on the empty description and on the text.
  QByteArray body = QByteArray("\x01" "eng" "\xFF\xFE\0\0\xFF\xFE" "h\0i\0\0\0", 16);
  EXPECT_EQ(read23(frame23("COMM", body)).Comments(), "hi");
  // The empty description written as 00 00 without its mark still counts as empty.
  QByteArray bare = QByteArray("\x01" "eng" "\0\0\xFF\xFE" "h\0i\0", 12);
  EXPECT_EQ(read23(frame23("COMM", bare)).Comments(), "hi");
}

TEST(Id3v2Frames, GenreRule) {
  const struct {
    const char* text;
    int id;
    const char* genre;
  } rows[] = {
    {"(17)Rock", 17, "Rock"}, {"(17)", 17, ""}, {"Rock", 255, "Rock"}, {"(RX)", -1, ""}, {"(CR)Live", -2, "Live"},
    {"(xyz)Pop", 255, "Pop"}, {"(17", 255, "(17"}, {"(99999999999)X", 255, "X"},
  };
  for (const auto& row : rows) {
    clsID3 t = read23(frame23("TCON", latin1Body(row.text)));
    EXPECT_EQ(t.GenreID(), row.id) << row.text;
    EXPECT_EQ(t.Genre(), row.genre) << row.text;
  }
  // The last genre frame is the one used.
  clsID3 two = read23(frame23("TCON", latin1Body("(1)")) + frame23("TCON", latin1Body("(2)")));
  EXPECT_EQ(two.GenreID(), 2);
  // No genre frame: empty genre, 255.
  EXPECT_EQ(read23(frame23("TIT2", latin1Body("x"))).GenreID(), 255);
}

TEST(Id3v2Frames, TrackDiscAndYearRules) {
  const struct {
    const char* text;
    const char* number;
    const char* total;
  } rows[] = {
    {"3/12", "3", "12"}, {"A/12", "0", "12"}, {"3/12/x", "3", ""}, {"7", "7", ""}, {"/5", "", "5"}, {"04", "04", ""},
  };
  for (const auto& row : rows) {
    clsID3 t = read23(frame23("TRCK", latin1Body(row.text)) + frame23("TPOS", latin1Body(row.text)));
    EXPECT_EQ(t.TrackNumber(), row.number) << row.text;
    EXPECT_EQ(t.TracksTotal(), row.total) << row.text;
    EXPECT_EQ(t.DiscNumber(), row.number) << row.text;
    EXPECT_EQ(t.DiscsTotal(), row.total) << row.text;
  }
  clsID3 date = read24(frame24("TDRC", latin1Body("2004-05-01")) + frame24("TDOR", latin1Body("1999")));
  EXPECT_EQ(date.Year(), "2004");
  EXPECT_EQ(date.OriginalReleaseYear(), "1999");
  // TYER and TDRC: whichever comes later wins.
  EXPECT_EQ(read23(frame23("TDRC", latin1Body("2001-01")) + frame23("TYER", latin1Body("1990"))).Year(), "1990");
  EXPECT_EQ(read23(frame23("TYER", latin1Body("1990")) + frame23("TDRC", latin1Body("2001-01"))).Year(), "2001");
}

TEST(Id3v2Frames, TextEncodings) {
  const QString euro = QString(QChar(0x20AC));
  const struct {
    const char* name;
    int major;
    QByteArray body;
    QString title;
  } rows[] = {
    {"latin-1 is ISO-8859-1", 3, QByteArray("\0Caf\xE9 \xA4", 7), QString::fromUtf8("Caf\xC3\xA9 \xC2\xA4")},
    {"utf-16 with mark and terminator", 3, utf16Body("Hello"), "Hello"},
    {"utf-16 big-endian mark", 3, QByteArray("\x01\xFE\xFF\0H\0i", 7), "Hi"},
    {"utf-16 odd last byte dropped", 3, QByteArray("\x01\xFF\xFEH\0i", 6), "H"},
    {"utf-16BE in 2.4", 4, utf16BEBody("Be"), "Be"},
    {"utf-8 three-byte", 4, QByteArray("\x03\xE2\x82\xAC", 4), euro},
    {"utf-8 four-byte emoji", 4, utf8Body(QString::fromUtf8("a\xF0\x9F\x8E\xB5z")), QString::fromUtf8("a\xF0\x9F\x8E\xB5z")},
    {"utf-8 invalid byte", 4, QByteArray("\x03" "a\xFFz", 4), QString("a") + QChar(0xFFFD) + "z"},
    {"encoding 3 in 2.3 is text", 3, QByteArray("\x03xy", 3), QString(QChar(3)) + "xy"},
    {"2.3: a second value after NUL dropped", 3, QByteArray("\0One\0Two", 8), "One"},
  };
  for (const auto& row : rows) {
    const QByteArray frame = row.major == 4 ? frame24("TIT2", row.body) : frame23("TIT2", row.body);
    clsID3 t = readBytes(tag(row.major, frame) + kAudio);
    EXPECT_EQ(t.Title(), row.title) << row.name;
  }
}

TEST(Id3v2Frames, Version22FramesMapToTheirProperties) {
  clsID3 t = readBytes(tag(2, frame22("TT2", latin1Body("Title")) + frame22("TP1", latin1Body("Artist")) +
                                  frame22("TAL", latin1Body("Album")) + frame22("TYE", latin1Body("1999")) +
                                  frame22("TRK", latin1Body("2/9")) + frame22("TCO", latin1Body("(8)Jazz")) +
                                  frame22("COM", commentBody("", "c")) + frame22("WAR", QByteArray("http://a")) +
                                  frame22("PIC", QByteArray("\0JPG\0\0data", 10)),
                              0, 10) + kAudio);
  EXPECT_EQ(t.ID3RevisionV2(), 2);
  EXPECT_EQ(t.Title(), "Title");
  EXPECT_EQ(t.Artist(), "Artist");
  EXPECT_EQ(t.Album(), "Album");
  EXPECT_EQ(t.Year(), "1999");
  EXPECT_EQ(t.TrackNumber(), "2");
  EXPECT_EQ(t.TracksTotal(), "9");
  EXPECT_EQ(t.GenreID(), 8);
  EXPECT_EQ(t.Comments(), "c");
  EXPECT_EQ(t.ArtistURL()->Count(), 1);
  ASSERT_EQ(t.AttachedPictures()->Count(), 1);
  EXPECT_EQ(t.AttachedPictures()->ItemBytes(1), QByteArray("JPG\0\0data", 9));
}

TEST(Id3v2Frames, UrlsPicturesAndLastOneWins) {
  clsID3 t = read23(frame23("WOAR", QByteArray("http://a")) + frame23("WOAR", QByteArray("http://b")) +
                    frame23("WOAR", QByteArray("http://a")) + frame23("WCOM", QByteArray("\0http://shop", 12)) +
                    frame23("WPUB", QByteArray("http://pub")) + frame23("TIT2", latin1Body("first")) +
                    frame23("TIT2", latin1Body("second")) + frame23("APIC", QByteArray("\x01image/png\0\x03\xFF\xFE\0\0PNG", 19)));
  EXPECT_EQ(t.ArtistURL()->Count(), 2);
  EXPECT_EQ(t.ArtistURL()->Item(2), "http://b");
  EXPECT_EQ(t.CommercialInfo()->Item(1), "http://shop");
  EXPECT_EQ(t.PublisherURL(), "http://pub");
  EXPECT_EQ(t.Title(), "second");
  ASSERT_EQ(t.AttachedPictures()->Count(), 1);
  EXPECT_EQ(t.AttachedPictures()->ItemBytes(1), QByteArray("image/png\0\x03\xFF\xFE\0\0PNG", 18));
}

TEST(Id3v2Frames, FormatFlagsAreHonoured) {
  const QByteArray zipped = deflate(latin1Body("Zipped title"));
  const struct {
    const char* name;
    int major;
    QByteArray frame;
    QByteArray tagBody;  // extra frames
    quint8 tagFlags;
    QString title;
  } rows[] = {
    {"2.4 data-length indicator skipped", 4, frame24("TIT2", syncsafe(5) + latin1Body("Four"), 0, 0x01), {}, 0, "Four"},
    {"2.4 group byte skipped", 4, frame24("TIT2", QByteArray(1, '\x07') + latin1Body("Grp"), 0, 0x40), {}, 0, "Grp"},
    {"2.3 group byte skipped", 3, frame23("TIT2", QByteArray(1, '\x07') + latin1Body("Grp3"), 0, 0x20), {}, 0, "Grp3"},
    {"2.3 zlib frame", 3, frame23("TIT2", be32(13) + zipped, 0, 0x80), {}, 0, "Zipped title"},
    {"2.4 zlib frame with indicator", 4, frame24("TIT2", syncsafe(13) + zipped, 0, 0x09), {}, 0, "Zipped title"},
    {"2.4 frame unsynchronised", 4, frame24("TIT2", unsynchronise(QByteArray("\0\xFF\xE0", 3)), 0, 0x02), {}, 0, QString::fromLatin1("\xFF\xE0")},
    {"2.4 tag unsynchronised", 4, frame24("TIT2", unsynchronise(QByteArray("\0\xFF\xE0", 3))), {}, 0x80, QString::fromLatin1("\xFF\xE0")},
    {"2.3 encrypted frame unread", 3, frame23("TIT2", QByteArray(1, '\x01') + latin1Body("Secret"), 0, 0x40), {}, 0, ""},
    {"2.4 encrypted frame unread", 4, frame24("TIT2", QByteArray(1, '\x01') + latin1Body("Secret"), 0, 0x04), {}, 0, ""},
    {"2.3 broken zlib unread", 3, frame23("TIT2", be32(13) + QByteArray("not zlib at all"), 0, 0x80), {}, 0, ""},
  };
  for (const auto& row : rows) {
    const QByteArray before = row.major == 4 ? frame24("TIT2", latin1Body("")) : frame23("TIT2", latin1Body(""));
    clsID3 t = readBytes(tag(row.major, before + row.frame, row.tagFlags) + kAudio);
    EXPECT_EQ(t.Title(), row.title) << row.name;
    // Every frame stays in the model, readable or not.
    EXPECT_EQ(t.ID3v2Tag().frames.size(), 2) << row.name;
  }
}

// Tags as common taggers write them beside the standard.
TEST(Id3v2Walk, Version24TagsWithPlainFrameSizesAreReadAgainWithThem) {
  QByteArray picture("\0image/jpeg\0\3\0", 14);
  for (int i = 0; i < 36000; ++i) picture += char(i * 7 % 251);
  const QByteArray rest = latin1Body("Artist");
  const struct {
    const char* name;
    QByteArray frames;  // after a title frame
    bool whole;         // every frame read whole, then the padding
    int pictureSize;    // the picture's bytes read
    const char* artist;
  } rows[] = {
    // frame23 writes the 2.4 layout with a plain size.
    {"plain sizes", frame23("APIC", picture) + frame23("TPE1", rest) + frame23("PRIV", QByteArray("o\0x", 3)), true, 36013, "Artist"},
    {"syncsafe sizes", frame24("APIC", picture) + frame24("TPE1", rest), false, 36013, "Artist"},
    {"small plain sizes read the same", frame23("TPE1", rest), false, 0, "Artist"},
    // The picture's size bytes are no syncsafe number, and as a plain number they end on the
    // next frame: so it is read, and the bytes after the last frame are kept as they are.
    {"plain sizes, then garbage", frame23("APIC", picture) + frame23("TPE1", rest) + "junk!", false, 36013, "Artist"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const clsID3 t = read24(frame24("TIT2", latin1Body("Title")) + row.frames, 0, 64);
    EXPECT_EQ(t.Title(), "Title");
    EXPECT_EQ(t.Artist(), row.artist);
    EXPECT_EQ(t.AttachedPictures()->Count() ? t.AttachedPictures()->ItemBytes(1).size() : 0, row.pictureSize);
    if (row.whole) {
      EXPECT_EQ(t.AttachedPictures()->ItemBytes(1), picture.mid(1));
      EXPECT_EQ(t.ID3v2Tag().frames.size(), 4);
      EXPECT_EQ(t.ID3v2Tag().paddingSize, 64);
    }
  }
}

// A named case: the bytes given to a tag of a version and the text expected of them.
struct BodyRow {
  const char* name;
  int major;
  QByteArray body;
  const char* title;
};

TEST(Id3v2Header, ExtendedHeaderFlagWithoutTheHeader) {
  const BodyRow rows[] = {
    {"2.3, a frame where the header would be", 3, frame23("TIT2", latin1Body("three")), "three"},
    {"2.4, a frame where the header would be", 4, frame24("TIT2", latin1Body("four")), "four"},
    {"2.3, a size past the body", 3, be32(4000) + frame23("TIT2", latin1Body("x")), ""},
    {"2.4, a size below 6", 4, syncsafe(2) + QByteArray(2, '\0'), ""},
    {"2.3, a real header of 10", 3, be32(10) + QByteArray(10, '\x01') + frame23("TIT2", latin1Body("ext")), "ext"},
    {"2.4, a real header of 6", 4, syncsafe(6) + QByteArray(2, '\x01') + frame24("TIT2", latin1Body("ext")), "ext"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const clsID3 t = readBytes(tag(row.major, row.body + frame23("TPE1", latin1Body("A")), 0x40, 20) + kAudio);
    EXPECT_EQ(t.Title(), row.title);
    if (*row.title) EXPECT_EQ(t.Artist(), "A");
  }
}

TEST(Id3v2Frames, MultiValueTextFramesShowAllTheirValues) {
  QByteArray utf16Two = utf16Body("One");  // each value with its own mark and terminator
  utf16Two += utf16Body("Two").mid(1);
  const BodyRow rows[] = {
    {"2.4 single-byte", 4, QByteArray("\0One\0Two", 8), "One/Two"},
    {"2.4 UTF-8 with a terminator", 4, QByteArray("\3One\0Two\0", 9), "One/Two"},
    {"2.4 UTF-16 with marks", 4, utf16Two, "One/Two"},
    {"2.4 UTF-16BE", 4, QByteArray("\2\0O\0\0\0T", 7), "O/T"},
    {"2.4 three values, an empty one", 4, QByteArray("\0A\0\0B\0C", 8), "A/B/C"},
    {"2.3 keeps the first", 3, QByteArray("\0One\0Two", 8), "One"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray f = row.major == 4 ? frame24("TCOM", row.body) : frame23("TCOM", row.body);
    EXPECT_EQ(readBytes(tag(row.major, f) + kAudio).Composer(), row.title);
  }
  // A comment is description and text, never values.
  EXPECT_EQ(read24(frame24("COMM", commentBody("", "note"))).Comments(), "note");
}

// Little- or big-endian UTF-16 of the text, with or without the mark.
QByteArray utf16(const QString& text, bool bigEndian, bool mark = true) {
  QByteArray b;
  if (mark) b += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
  for (QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    b += bigEndian ? QByteArray() + hi + lo : QByteArray() + lo + hi;
  }
  return b;
}

TEST(Id3v2Frames, Utf16MarksCountOnlyWhereAStringStarts) {
  // Fullwidth V and S are FF36 and FF33, 対 is 5BFE: little-endian, FF FE stands at an odd offset.
  const QString vs = QString::fromUtf8("ＶＳ対決");
  const QString best = QString::fromUtf8("ベスト（対訳付）");
  const QByteArray nul2(2, '\0');
  const struct {
    const char* name;
    QByteArray body;  // of a COMM frame after its encoding byte and language
    QString comment;
  } rows[] = {
    {"fullwidth, little-endian", nul2 + utf16(vs, false), vs},
    {"fullwidth, big-endian", utf16("", true) + nul2 + utf16(vs, true), vs},
    {"parenthesis then CJK", utf16("", false) + nul2 + utf16(best, false), best},
    {"description and text in other byte orders", utf16("", true) + nul2 + utf16("hi", false), "hi"},
    {"a mark inside a string is text", nul2 + utf16("a", false) + QByteArray("\xFF\xFE", 2), QString("a") + QChar(0xFEFF)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(read23(frame23("COMM", "\1eng" + row.body)).Comments(), row.comment);
  }
  const clsID3 t = read23(frame23("TPE1", "\1" + utf16(vs, false) + nul2) + frame23("TALB", "\1" + utf16(best, false) + nul2));
  EXPECT_EQ(t.Artist(), vs);
  EXPECT_EQ(t.Album(), best);
}

}  // namespace

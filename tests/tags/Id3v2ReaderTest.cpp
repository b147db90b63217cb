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
  const struct {
    const char* name;
    QByteArray tail;
  } rows[] = {
    {"NUL padding", QByteArray(20, '\0') + after},
    {"MP3ext junk", QByteArray("MP3ext V3.3.17(unicode)") + after},
    {"NUL MP3ext junk", QByteArray("\0MP3ext V3.3.17(unicode)", 24) + after},
    {"three NULs MP3ext", QByteArray("\0\0\0MP3ext V3.3.19(unicode)", 26) + after},
    {"unicode tail", QByteArray("code)") + after},
    {"(unicode) alone", QByteArray("(unicode)") + after},
  };
  for (const auto& row : rows) {
    clsID3 t = read23(title + row.tail);
    EXPECT_EQ(t.Title(), "Song") << row.name;
    EXPECT_EQ(t.Album(), "") << row.name;
    EXPECT_EQ(t.ID3v2Tag().frames.size(), 1) << row.name;
    EXPECT_EQ(t.ID3v2Tag().paddingSize, row.tail.size()) << row.name;
  }
  // A size past the end of the body: that frame has only the bytes up to the end.
  clsID3 cut = read23(frame23("TIT2", latin1Body("Song")) + QByteArray("TALB\x00\x00\x01\x00\x00\x00\x00Short", 16));
  EXPECT_EQ(cut.Album(), "Short");
  // A 2.3 size that does not fit a signed 32-bit number ends the walk.
  clsID3 huge = read23(frame23("TIT2", latin1Body("Song")) + QByteArray("TALB\x80\x00\x00\x00\x00\x00\x00X", 12));
  EXPECT_EQ(huge.Title(), "Song");
  EXPECT_EQ(huge.Album(), "");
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
    {"second value after NUL dropped", 4, QByteArray("\x03One\0Two", 8), "One"},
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

}  // namespace

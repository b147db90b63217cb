// ID3v1/ID3v1.1 and Lyrics3 blocks at the end of a file, and how they fill in after ID3v2.

#include "TagFixtures.h"
#include "tags/ByteSource.h"
#include "tags/TrailingTags.h"
#include "tags/clsID3.h"

#include <gtest/gtest.h>

using namespace fx;

namespace {

const QByteArray kAudio = frames(mpeg1Header(), 4, 417);

TEST(Id3v1, FieldsFillOnlyWhatId3v2LeftEmpty) {
  const QByteArray v1 = id3v1(QByteArray("Song\0\0\0", 7), "Band   ", " Album", "1999", "Note", -1, 17);
  clsID3 alone = readBytes(kAudio + v1);
  EXPECT_TRUE(alone.ID3v1Exists());
  EXPECT_EQ(alone.Title(), "Song");
  EXPECT_EQ(alone.Artist(), "Band");    // trailing blanks removed
  EXPECT_EQ(alone.Album(), " Album");   // leading blanks stay
  EXPECT_EQ(alone.Year(), "1999");
  EXPECT_EQ(alone.Comments(), "Note");
  EXPECT_EQ(alone.GenreID(), 17);
  EXPECT_EQ(alone.Audio().audioBytes, kAudio.size() - 5);  // the tag is not audio

  clsID3 both = readBytes(tag(3, frame23("TIT2", latin1Body("V2 title"))) + kAudio + v1);
  EXPECT_EQ(both.Title(), "V2 title");
  EXPECT_EQ(both.Artist(), "Band");
}

TEST(Id3v1, TrackByteAndCommentLength) {
  QByteArray v11 = id3v1("t", "a", "b", "2000", "twenty-eight characters long", 7, 0);
  clsID3 t = readBytes(kAudio + v11);
  EXPECT_EQ(t.TrackNumber(), "7");
  EXPECT_EQ(t.Comments(), "twenty-eight characters long");

  // Bytes 125 and 126 are 32 and 7: a 30-byte comment ending in a blank and a 7.
  QByteArray v10 = id3v1("t", "a", "b", "2000", "a comment of thirty bytes  \x20\x07", -1, 0);
  clsID3 u = readBytes(kAudio + v10);
  EXPECT_EQ(u.TrackNumber(), "");
  EXPECT_EQ(u.Comments(), QString::fromLatin1("a comment of thirty bytes   \x07"));

  // ID3v2 track wins.
  clsID3 w = readBytes(tag(3, frame23("TRCK", latin1Body("3"))) + kAudio + v11);
  EXPECT_EQ(w.TrackNumber(), "3");
}

TEST(Id3v1, GenreByteOnlyReplacesUnknownOrOther) {
  // A byte that names no genre of the table (148 to 255) never replaces a genre the ID3v2 tag
  // holds, by number or by name; it still fills a tag that holds none.
  const struct {
    const char* tcon;
    int byte;
    int expected;
    const char* genre;
  } rows[] = {
    {nullptr, 17, 17, ""}, {"(12)", 17, 17, ""}, {"(20)", 17, 20, ""}, {"Rock", 17, 17, "Rock"},
    {"Rock", 200, 255, "Rock"}, {"(12)", 200, 12, ""}, {"(12)", 255, 12, ""}, {"(12)Folk", 148, 12, "Folk"},
    {nullptr, 200, 200, ""}, {"(255)", 200, 200, ""}, {"Rock", 147, 147, "Rock"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.tcon ? row.tcon : "none") << " and byte " << row.byte);
    const QByteArray head = row.tcon ? tag(3, frame23("TCON", latin1Body(row.tcon))) : QByteArray();
    const clsID3 t = readBytes(head + kAudio + id3v1("", "", "", "", "", -1, row.byte));
    EXPECT_EQ(t.GenreID(), row.expected);
    EXPECT_EQ(t.Genre(), row.genre);
  }
}

TEST(Lyrics3, Version2FieldsStampsAndPrecedence) {
  const struct {
    const char* name;
    QVector<QPair<QByteArray, QByteArray>> fields;
    const char* lyrics;
  } rows[] = {
    {"stamps removed with IND 11", {{"IND", "11"}, {"LYR", "[00:12]Hello[00:15]World"}}, "HelloWorld"},
    {"stamps kept with IND 10", {{"IND", "10"}, {"LYR", "[00:12]Hello"}}, "[00:12]Hello"},
    {"IND after LYR does not count", {{"LYR", "[00:12]Hello"}, {"IND", "11"}}, "[00:12]Hello"},
    {"a NUL ends the value", {{"LYR", QByteArray("la\0junk", 7)}}, "la"},
    {"line-break markers", {{"LYR", "a[CR][LF]b[CR]c[LF]d"}}, "a\r\nb\rc\nd"},
  };
  for (const auto& row : rows) {
    clsID3 t = readBytes(kAudio + lyrics3v2(row.fields) + id3v1("", "", "", "", "", -1, 0));
    EXPECT_TRUE(t.Lyrics3v2Exists()) << row.name;
    EXPECT_EQ(t.Lyrics(), row.lyrics) << row.name;
  }

  const QByteArray block = lyrics3v2({{"EAL", "Block album"}, {"EAR", "Block artist"}, {"ETT", "Long title"}, {"AUT", "Writer"}});
  const QByteArray head = tag(3, frame23("TALB", latin1Body("V2 album")));
  clsID3 t = readBytes(head + kAudio + block + id3v1("v1", "v1", "v1", "", "", -1, 0));
  EXPECT_EQ(t.Album(), "V2 album");      // ID3v2 first
  EXPECT_EQ(t.Artist(), "Block artist");  // then Lyrics3, then ID3v1
  EXPECT_EQ(t.Title(), "Long title");
  EXPECT_EQ(t.Lyricist(), "Writer");
  // The block is not audio.
  EXPECT_EQ(t.TrailingBlocks().audioEnd, head.size() + kAudio.size());

  // At the very end of a file without ID3v1.
  clsID3 end = readBytes(kAudio + lyrics3v2({{"ETT", "End"}}));
  EXPECT_EQ(end.Title(), "End");
  EXPECT_FALSE(end.ID3v1Exists());
}

TEST(Lyrics3, WrongBlockSizeAndVersion1) {
  QByteArray block = lyrics3v2({{"ETT", "Lost"}});
  block.replace(block.size() - 15, 6, "000099");
  clsID3 wrong = readBytes(kAudio + block);
  EXPECT_TRUE(wrong.Lyrics3v2Exists());
  EXPECT_EQ(wrong.Title(), "");
  EXPECT_EQ(wrong.TrailingBlocks().audioEnd, kAudio.size() + block.size());

  // A size text that reads as a huge number ("1e0052") is no size at all.
  QByteArray huge = lyrics3v2({{"ETT", "Lost"}});
  huge.replace(huge.size() - 15, 6, "1e0052");
  EXPECT_EQ(readBytes(kAudio + huge).Title(), "");

  clsID3 v1 = readBytes(kAudio + lyrics3v1("twenty bytes of text") + id3v1("", "", "", "", "", -1, 0));
  EXPECT_TRUE(v1.Lyrics3v1Exists());
  EXPECT_EQ(v1.Lyrics(), "twenty bytes of text");
  // Line-break markers are breaks, as in a version 2 block, where a save carries these lyrics on.
  EXPECT_EQ(readBytes(kAudio + lyrics3v1("one[CR][LF]two[LF]three") + id3v1("", "", "", "", "", -1, 0)).Lyrics(),
            "one\r\ntwo\nthree");
  // ID3v2 lyrics win over the block.
  clsID3 both = readBytes(tag(3, frame23("USLT", commentBody("", "v2 lyrics"))) + kAudio + lyrics3v1("block"));
  EXPECT_EQ(both.Lyrics(), "v2 lyrics");
}

TEST(Lyrics3, TimeStampRemoval) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
    {"[Chorus] [01:05]la la", "[Chorus] la la"}, {"[1:2.5]x", "[1:2.5]x"}, {"a [ b", "a [ b"},
    {"[00:01][00:02]x", "x"}, {"[-1:05]x", "[-1:05]x"}, {"[a:b]x[2:3]", "[a:b]x"}, {"x]", "x]"},
  };
  for (const auto& row : rows) EXPECT_EQ(trailing::removeTimeStamps(row.in), row.out) << row.in;
}

}  // namespace

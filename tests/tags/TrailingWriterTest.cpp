// The blocks the writer puts after the audio (Lyrics3 v2, ID3v1/ID3v1.1) and the tag removal.

#include "WriterFixtures.h"

#include "tags/Id3v1Writer.h"
#include "tags/Lyrics3Writer.h"
#include "tags/modMp3Info.h"

using namespace writer_fixtures;

namespace {

// Exercises the trailing blocks at two levels: writeTag and writeBlock are called directly on a
// TagValues, and whole saves and removals run through clsID3 on a file in a temporary Folder. All
// file tests start from the same audio bytes, kAudio, and check that they come back unchanged.
// After a save, a Lyrics3 block sits between the audio and the final 128-byte ID3v1 tag, so the
// tests count back from the end of the file and need not know how long the ID3v2 tag in front is.
// FileName loads a file and has to come before DeleteID3Tags.
const QByteArray kAudio = mpegAudio(4);

TEST(Id3v1Writer, TrackByteOnlyForTrackNumbersFrom1To255) {
  struct Row {
    const char* track;
    int byte;  // -1: a 30-byte comment
  };
  // Halves round to the even neighbour, so "1.5" and "2.5" both give 2. Zero, 256 and text that is
  // no number do not fit the track byte, and the comment then keeps all 30 bytes.
  const Row rows[] = {{"7", 7}, {"255", 255}, {"1.5", 2}, {"2.5", 2}, {"0", -1}, {"256", -1}, {"abc", -1}, {"", -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.track);
    TagValues v;
    v.GenreID = 255;
    v[TagField::Comments] = QString(30, QLatin1Char('c'));
    v[TagField::TrackNumber] = QString::fromLatin1(r.track);
    const QByteArray t = id3v1::writeTag(v);
    ASSERT_EQ(t.size(), 128);
    if (r.byte < 0) {
      // The comment field begins at byte 97. A track takes its last two bytes, a NUL and the
      // number, which leaves 28 for the text.
      EXPECT_EQ(t.mid(97, 30), QByteArray(30, 'c'));
    } else {
      EXPECT_EQ(t.mid(97, 30), QByteArray(28, 'c') + '\0' + char(r.byte));
    }
  }
}

TEST(Id3v1Writer, FieldsAreCutAndGenreByteFollowsTheGenre) {
  TagValues v;
  v[TagField::Title] = QString(40, QLatin1Char('t'));
  v[TagField::Year] = "20041";
  v[TagField::Genre] = "Rock";
  // 255 stands for no genre number here, so the byte has to come from the name: "Rock" gives 17.
  v.GenreID = 255;
  const QByteArray t = id3v1::writeTag(v);
  EXPECT_EQ(t.mid(3, 30), QByteArray(30, 't'));
  EXPECT_EQ(t.mid(93, 4), "2004");
  EXPECT_EQ(quint8(t[127]), 17);

  // With no field set and no genre to store, the result is empty rather than 128 bytes of blank
  // tag.
  TagValues empty;
  empty.GenreID = 255;
  EXPECT_TRUE(id3v1::writeTag(empty).isEmpty());
  empty.GenreID = -1;  // Remix: Other, nothing to write
  EXPECT_TRUE(id3v1::writeTag(empty).isEmpty());
}

TEST(Lyrics3Writer, LongTitleGetsABlockOfItsOwn) {
  Folder dir;
  const QString path = dir.write("a.mp3", kAudio);
  const QString title = QString(40, QLatin1Char('T'));
  const QByteArray out = save(path, [&](clsID3& t) { t.Title(title); });
  // The six digits count from LYRICSBEGIN up to the digits themselves: 11 + 10 for IND + 8 for the
  // ETT header + 40 for the title = 69.
  const QByteArray block = QByteArray("LYRICSBEGIN") + "IND0000200" + "ETT00040" + title.toLatin1() + "000069" + "LYRICS200";
  // The ID3v1 tag still carries the first 30 characters, for readers that know no Lyrics3.
  EXPECT_TRUE(out.endsWith(block + fx::id3v1(title.left(30).toLatin1(), "", "", "", "", -1, 255)));
  EXPECT_EQ(out.mid(out.size() - 128 - block.size() - kAudio.size(), kAudio.size()), kAudio);

  clsID3 check;
  check.FileName(path);
  EXPECT_TRUE(check.Lyrics3v2Exists());
  EXPECT_EQ(check.Title(), title);
}

TEST(Lyrics3Writer, ValuesAreCutAndLineBreaksMarked) {
  TagValues v;
  v[TagField::Title] = QString(300, QLatin1Char('x'));
  v[TagField::Album] = QString(31, QLatin1Char('a')) + "\r\nb\rc\nd";
  const QByteArray block = lyrics3::writeBlock(QByteArray(), v);
  EXPECT_TRUE(block.contains("ETT00250" + QByteArray(250, 'x')));
  // The length counts the markers as written, four bytes each: 31 + 8 + 1 + 4 + 1 + 4 + 1 = 50.
  EXPECT_TRUE(block.contains("EAL00050" + QByteArray(31, 'a') + "[CR][LF]b[CR]c[LF]d"));
  EXPECT_FALSE(block.contains("EAR"));
  EXPECT_TRUE(lyrics3::writeBlock(QByteArray(), TagValues()).isEmpty());
}

TEST(Lyrics3Writer, OldBlockKeepsForeignFieldsAndLosesLyrics) {
  const QByteArray old = fx::lyrics3v2({{"IND", "11"}, {"LYR", "la la"}, {"INF", "info"}, {"ETT", "old"}});
  Folder dir;
  const QString path = dir.write("a.mp3", kAudio + old);
  const QString title = QString(35, QLatin1Char('n'));
  const QByteArray out = save(path, [&](clsID3& t) { t.Title(title); });
  // IND falls from 11 to 00 because the lyrics and their time stamps are gone. INF is carried over
  // unchanged, and the new ETT replaces the old one.
  const QByteArray fields = QByteArray("IND0000200") + "INF00004info" + "ETT00035" + title.toLatin1();
  const QByteArray block = "LYRICSBEGIN" + fields;
  EXPECT_TRUE(out.contains(block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200"));
  EXPECT_FALSE(out.contains("LYR00005"));
}

TEST(Lyrics3Writer, OldBlocksGoWhenNoFieldIsLong) {
  struct Row {
    const char* name;
    QByteArray trailing;
  };
  const Row rows[] = {
    {"version 1 before ID3v1", fx::lyrics3v1("words of a song") + v1tag("Old")},
    {"version 2 at the end", fx::lyrics3v2({{"ETT", "old title"}})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Folder dir;
    const QString path = dir.write("a.mp3", kAudio + r.trailing);
    const QByteArray out = save(path, [](clsID3& t) { t.Title("Short"); });
    // The slice runs to the end of the file, so an old block left between audio and tag would
    // shift it and fail the comparison. The second row has no ID3v1 tag beforehand; the save adds
    // one.
    EXPECT_EQ(out.mid(out.size() - 128 - kAudio.size()), kAudio + v1tag("Short"));
  }
}

TEST(TagRemoval, LeavesOnlyTheAudio) {
  struct Row {
    const char* name;
    QByteArray head, tail;
  };
  // The footer is ten bytes, "3DI" and seven more, and follows the five bytes of padding.
  const QByteArray v24footer = tag(4, text(4, "TIT2", "T"), 5, 0x10) + "3DI" + QByteArray(7, '\0');
  const Row rows[] = {
    {"all blocks", tag(3, text(3, "TIT2", "T"), 2048), fx::lyrics3v2({{"ETT", "t"}}) + v1tag("T")},
    {"2.4 footer", v24footer, QByteArray()},
    {"lyrics3 v1", QByteArray(), fx::lyrics3v1("la") + v1tag("T")},
    {"no tags", QByteArray(), QByteArray()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Folder dir;
    const QString path = dir.write("a.mp3", r.head + kAudio + r.tail);
    clsID3 t;
    t.FileName(path);
    // Taken before the removal, to compare with what the same object reports afterwards.
    const double bitRate = t.BitRate();
    t.DeleteID3Tags();
    EXPECT_EQ(dir.read(path), kAudio);
    // The object is not loaded again: the removal itself must reset its values along with the
    // file.
    EXPECT_EQ(t.Title(), "");
    EXPECT_EQ(t.GenreID(), 255);
    EXPECT_EQ(t.AttachedPictures()->Count(), 0);
    EXPECT_FALSE(t.ID3v1Exists());
    EXPECT_EQ(t.BitRate(), bitRate);  // the audio properties stay
  }
}

// The audio after a 2.4 tag is the bytes after its footer where there is one; where the header's
// flag announces a footer the bytes do not show (a damaged flags byte), the audio begins right
// after the tag, and neither a save nor a removal takes its first bytes along.
TEST(TagSave, TheAudioAfterATagStaysWholeWhateverItsFooterFlagSays) {
  const QByteArray body = text(4, "TIT2", "T");
  const struct Row {
    const char* name;
    QByteArray head;
  } rows[] = {
      {"a footer", tag(4, body, 5, 0x10) + "3DI" + QByteArray(7, '\0')},
      {"the flag, no footer", tag(4, body, 5, 0x10)},
      {"the flag, no footer, no padding", tag(4, body, 0, 0x10)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Folder dir;
    const QString path = dir.write("a.mp3", r.head + kAudio);
    const QByteArray out = save(path, [](clsID3& t) { t.Title("Short"); });
    EXPECT_EQ(out.mid(out.size() - 128 - kAudio.size()), kAudio + v1tag("Short"));
    clsID3 t;
    t.FileName(path);
    // Runs on the file the save has just rewritten, so the audio must survive both steps in a row.
    t.DeleteID3Tags();
    EXPECT_EQ(dir.read(path), kAudio);
  }
}

TEST(TagRemoval, ALyrics3BlockNotInPlaceCountsAsAudio) {
  Folder dir;
  QByteArray broken = fx::lyrics3v2({{"ETT", "t"}});
  // LYRICSBEGIN is 11 bytes long, so the block keeps its length and its size digits still point at
  // its start, where the marker is now absent. Only the ID3v1 tag behind it is removed.
  broken.replace(0, 11, "XXXXXXXXXXX");
  const QString path = dir.write("a.mp3", kAudio + broken + v1tag("T"));
  clsID3 t;
  t.FileName(path);
  t.DeleteID3Tags();
  EXPECT_EQ(dir.read(path), kAudio + broken);
}

TEST(TagRemoval, RemoveId3TagCutsOnlyTheId3v1Tag) {
  Folder dir;
  const QByteArray head = tag(3, text(3, "TIT2", "T"), 10);
  const QString path = dir.write("a.mp3", head + kAudio + v1tag("T"));
  EXPECT_TRUE(modMp3Info::Remove_ID3Tag(path));
  EXPECT_EQ(dir.read(path), head + kAudio);
  // A file without an ID3v1 tag counts as success and stays as it is; false is for a file that
  // does not exist.
  EXPECT_TRUE(modMp3Info::Remove_ID3Tag(path));  // nothing more to cut
  EXPECT_EQ(dir.read(path), head + kAudio);
  EXPECT_FALSE(modMp3Info::Remove_ID3Tag(dir.path() + "missing.mp3"));
}

}  // namespace

// Saving tags that other taggers wrote beside the standard, and values the user did not touch:
// nothing of the file is lost or re-encoded, and a second save changes no byte.

#include "SecondReader.h"
#include "WriterChecks.h"
#include "WriterFixtures.h"

#include "tags/Id3v2Reader.h"

using namespace writer_fixtures;

namespace {

const QByteArray kAudio = mpegAudio(6);

id3v2::Tag readTag(const QByteArray& file) {
  MemorySource source(file);
  return id3v2::readTag(source);
}

QByteArray picture(int size) {
  QByteArray p("\0image/jpeg\0\3\0", 14);
  for (int i = 0; p.size() < size; ++i) p += char(i * 13 % 251);
  return p;
}

TEST(WriterRoundTrip, PlainSizedTagsAndAnExtendedFlagWithoutItsHeaderKeepEveryFrame) {
  const QByteArray apic = picture(36000);
  const QByteArray priv("owner\0data", 10);
  const struct {
    const char* name;
    QByteArray file;
  } rows[] = {
    // frame23 is the 2.4 frame layout with a plain size, as those taggers write it.
    {"2.4 with plain sizes", tag(4, fx::frame23("TIT2", bytes("\0Old")) + fx::frame23("APIC", apic) +
                                        fx::frame23("TPE1", bytes("\0Band")) + fx::frame23("PRIV", priv), 100) + kAudio},
    {"2.3 flagged extended", tag(3, text(3, "TIT2", "Old") + frame(3, "APIC", apic) + text(3, "TPE1", "Band") +
                                        frame(3, "PRIV", priv), 100, 0x40) + kAudio},
    {"2.4 flagged extended", tag(4, text(4, "TIT2", "Old") + frame(4, "APIC", apic) + text(4, "TPE1", "Band") +
                                        frame(4, "PRIV", priv), 100, 0x40) + kAudio},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder dir;
    const QString path = dir.write("a.mp3", row.file);
    const int major = quint8(row.file[3]);
    const QByteArray out = save(path, [](clsID3& t) { t.Title("New"); });
    // The old frames in their places, now in the standard layout, then the genre.
    EXPECT_EQ(tagOf(out), tag(major, text(major, "TIT2", "New") + frame(major, "APIC", apic) + text(major, "TPE1", "Band") +
                                         frame(major, "PRIV", priv) + text(major, "TCON", "(255)"), 100));
    EXPECT_EQ(out.mid(tagOf(out).size(), kAudio.size()), kAudio);
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.Title(), "New");
    EXPECT_EQ(check.Artist(), "Band");
    ASSERT_EQ(check.AttachedPictures()->Count(), 1);
    EXPECT_EQ(check.AttachedPictures()->ItemBytes(1), apic.mid(1));
    EXPECT_EQ(save(path, [](clsID3&) {}), out);
  }
}

TEST(WriterRoundTrip, FramesOfValuesNotChangedStayByteForByte) {
  const QString vs = QString::fromUtf8("ＶＳ対決");
  const QString best = QString::fromUtf8("ベスト（対訳付）");
  for (int major : {3, 4}) {
    SCOPED_TRACE(major);
    const QByteArray utf16Terminator(2, '\0');
    const QList<QByteArray> untouched = {
      frame(major, "TPE1", fx::utf16Body(vs)),                         // UTF-16 whose pairs hold FF FE
      frame(major, "TALB", fx::utf16Body(best)),
      frame(major, "TCOM", bytes("\0Ann\0Bob")),                       // two composers
      frame(major, "TCON", bytes("\0Rock")),                           // the genre number comes from ID3v1
      frame(major, "TRCK", bytes("\0A/12")),                           // reads as 0/12
      frame(major, "COMM", bytes("\x01" "eng\xFF\xFE\0\0\xFF\xFE" "h\0i\0")),
      frame(major, "WOAR", bytes("\0http://a")),                       // a URL after an encoding byte
      frame(major, major == 4 ? "TDRC" : "TYER", bytes("\0" "2004-05-01")),
    };
    QByteArray frames = text(major, "TIT2", "Old");
    for (const QByteArray& f : untouched) frames += f;
    Folder dir;
    const QString path = dir.write("a.mp3", tag(major, frames, 50) + kAudio + fx::id3v1("", "", "", "", "", -1, 17));
    const QByteArray out = tagOf(save(path, [](clsID3& t) { t.Title("New"); }));

    QByteArray expected = text(major, "TIT2", "New");
    for (const QByteArray& f : untouched) expected += f;
    EXPECT_EQ(out, tag(major, expected, 50));
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.Title(), "New");
    EXPECT_EQ(check.Artist(), vs);
    EXPECT_EQ(check.Album(), best);
    EXPECT_EQ(check.Composer(), major == 4 ? "Ann/Bob" : "Ann");
    EXPECT_EQ(check.GenreID(), 17);
  }
}

TEST(WriterRoundTrip, BytesTheWalkCannotParseAreKept) {
  const QByteArray title = text(3, "TIT2", "Old");
  const QByteArray cutPriv = bytes("PRIV\0\0\x01\0\0\0owner\0cut short");  // 256 bytes said, 16 there
  const struct {
    const char* name;
    QByteArray unparsed;  // after the title frame, to the end of the tag
  } rows[] = {
    {"a frame hidden after NUL bytes", QByteArray(10, '\0') + text(3, "TALB", "Hidden")},
    {"a last frame cut short", cutPriv},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder dir;
    const QString path = dir.write("a.mp3", tag(3, title + row.unparsed, 0) + kAudio);
    const QByteArray out = save(path, [](clsID3& t) { t.Artist("Band"); });
    // After every frame (a reader stops there), nothing after them; the new frames go first, so
    // the old ones keep their distance to them.
    EXPECT_EQ(tagOf(out), tag(3, text(3, "TCON", "(255)") + text(3, "TPE1", "Band") + title + row.unparsed, 0));
    EXPECT_EQ(out.mid(tagOf(out).size(), kAudio.size()), kAudio);
    EXPECT_EQ(readTag(out).unparsed, row.unparsed);
    EXPECT_EQ(save(path, [](clsID3&) {}), out);
  }

  // A managed frame cut short takes its new value; its old bytes go.
  Folder dir;
  const QString path = dir.write("b.mp3", tag(3, title + bytes("TALB\0\0\x01\0\0\0\0Short"), 0) + kAudio);
  const QByteArray out = save(path, [](clsID3& t) { t.Album("Long"); });
  EXPECT_EQ(tagOf(out), tag(3, title + text(3, "TALB", "Long") + text(3, "TCON", "(255)"), 2048));
}

TEST(WriterRoundTrip, UrlsReadBackAsTheyWereSet) {
  const struct {
    const char* name;
    int major;
    QString url;
    QByteArray body;
  } rows[] = {
    {"plain", 3, "http://a", bytes("http://a")},
    {"after control bytes", 3, QString::fromLatin1("\x01\x01http://a"), bytes("\0\x01\x01http://a")},
    {"2.4 after byte 3", 4, QString::fromLatin1("\x03http://a"), bytes("\0\x03http://a")},
    {"2.3 byte 3 is no encoding", 3, QString::fromLatin1("\x03http://a"), bytes("\x03http://a")},
    {"outside ISO-8859-1", 4, QString::fromUtf8("http://例え.jp"), "\3" + QString::fromUtf8("http://例え.jp").toUtf8()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder dir;
    const QString path = dir.write("a.mp3", tag(row.major, text(row.major, "TIT2", "T"), 10) + kAudio);
    const QByteArray out = save(path, [&](clsID3& t) { t.AudioURL(row.url); });
    EXPECT_TRUE(tagOf(out).contains(frame(row.major, "WOAF", row.body)));
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.AudioURL(), row.url);
    EXPECT_EQ(save(path, [&](clsID3& t) { t.AudioURL(row.url); }), out);
  }
}

TEST(WriterRoundTrip, StackedAndBrokenLyrics3BlocksSettleInOneSave) {
  const QByteArray v2a = fx::lyrics3v2({{"IND", "10"}, {"EAL", "First"}});
  const QByteArray v2b = fx::lyrics3v2({{"IND", "10"}, {"ETT", "Second"}});
  const QByteArray overrun = QByteArray("LYRICSBEGININD0000210EAR00099short") + "000034LYRICS200";
  const QString longTitle = QStringLiteral("A title longer than the thirty of ID3v1");
  const struct {
    const char* name;
    QByteArray trailing;
    QString title;
  } rows[] = {
    {"two version 2 blocks", v2a + v2b, "T"},
    {"version 1 then version 2", fx::lyrics3v1("la la") + v2b, "T"},
    {"a field past the block's end, long title", overrun, longTitle},
    {"two blocks, long title", v2a + v2b, longTitle},
    {"one field twice, long title", fx::lyrics3v2({{"IND", "10"}, {"EAL", "First album"}, {"ETT", "T"}, {"EAL", "Second album"}}),
     longTitle},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder dir;
    const QString path = dir.write("a.mp3", kAudio + row.trailing + fx::id3v1("x", "", "", "", "", -1, 255));
    const QByteArray out = save(path, [&](clsID3& t) { t.Title(row.title); });
    EXPECT_EQ(writer_checks::audioOf(out), kAudio);
    EXPECT_EQ(save(path, [&](clsID3& t) { t.Title(row.title); }), out);
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.Title(), row.title);
  }
}

TEST(WriterRoundTrip, FramesTheReaderCannotDecodeStayUnlessTheirFieldChanges) {
  for (int major : {3, 4}) {
    SCOPED_TRACE(major);
    const quint8 encrypted = major == 3 ? 0x40 : 0x04;
    const QByteArray artist = frame(major, "TPE1", bytes("\x80secret artist"), 0, encrypted);
    const QByteArray composer = frame(major, "TCOM", bytes("\x81secret composer"), 0, encrypted);
    // Compressed, but no zlib data: a 2.3 decompressed size, a 2.4 data-length indicator.
    const QByteArray album = major == 3 ? frame(3, "TALB", fx::be32(30) + "not zlib", 0, 0x80)
                                        : frame(4, "TALB", fx::syncsafe(30) + "not zlib", 0, 0x09);
    const QByteArray v1 = fx::id3v1("", "V1 artist", "", "", "", -1, 255);
    Folder dir;
    const QString path = dir.write("a.mp3", tag(major, text(major, "TIT2", "Old") + artist + composer + album, 20) + kAudio + v1);

    QByteArray out = save(path, [](clsID3& t) { t.Title("New"); });
    for (const QByteArray& kept : {artist, composer, album}) EXPECT_EQ(tagOf(out).count(kept), 1);
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.Title(), "New");
    EXPECT_EQ(check.Artist(), "V1 artist");  // as before: the ID3v1 value shows through
    EXPECT_EQ(check.Composer(), "");
    EXPECT_EQ(save(path, [](clsID3& t) { t.Title("New"); }), out);

    // A value the user changes replaces the frame it could not read.
    out = save(path, [](clsID3& t) { t.Composer("Ann"); });
    EXPECT_EQ(tagOf(out).count(composer), 0);
    EXPECT_EQ(tagOf(out).count(artist), 1);
    check.FileName(path);
    EXPECT_EQ(check.Composer(), "Ann");
    EXPECT_EQ(check.Title(), "New");

    if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
    const QMap<QString, QString> theirs = second_reader::frames({path}).value(path);
    EXPECT_EQ(theirs.value("TIT2"), "New");
    EXPECT_EQ(theirs.value("TCOM"), "Ann");
  }
}

// The frames of each ID in the tag at the start of the file.
QMap<QByteArray, int> frameCounts(const QByteArray& file) {
  QMap<QByteArray, int> counts;
  for (const id3v2::Frame& f : readTag(file).frames) ++counts[f.id];
  return counts;
}

TEST(WriterRoundTrip, AnUndecodableFrameStandsForItsFieldBesideAnId3v1Tag) {
  for (int major : {3, 4}) {
    SCOPED_TRACE(major);
    const quint8 encrypted = major == 3 ? 0x40 : 0x04;
    const QByteArray year = major == 3 ? "TYER" : "TDRC";
    const QByteArray hidden[] = {
      frame(major, "TPE1", bytes("\x80secret artist"), 0, encrypted),
      // Compressed, but no zlib data: a 2.3 decompressed size, a 2.4 data-length indicator.
      major == 3 ? frame(3, "TALB", fx::be32(30) + "not zlib", 0, 0x80) : frame(4, "TALB", fx::syncsafe(30) + "not zlib", 0, 0x09),
      frame(major, "TRCK", bytes("\x82 9"), 0, encrypted),
      frame(major, year, bytes("\x83 1971"), 0, encrypted),
      frame(major, "COMM", bytes("\x84" "eng\0secret note"), 0, encrypted),
      frame(major, "USLT", bytes("\x85" "eng\0secret words"), 0, encrypted),
    };
    QByteArray frames = text(major, "TIT2", "Old");
    for (const QByteArray& f : hidden) frames += f;
    const QByteArray v1 = fx::id3v1("", "V1 artist", "V1 album", "1980", "V1 note", 4, 255);
    Folder dir;
    const QString path = dir.write("a.mp3", tag(major, frames, 20) + kAudio + v1);

    // A title-only save keeps each of them as the one frame of its ID; the ID3v1 values show
    // through as before, and are not copied into a second frame.
    QByteArray out = save(path, [](clsID3& t) { t.Title("New"); });
    QMap<QByteArray, int> counts = frameCounts(out);
    for (const QByteArray& f : hidden) {
      EXPECT_EQ(tagOf(out).count(f), 1);
      EXPECT_EQ(counts.value(f.left(4)), 1) << f.left(4).constData();
    }
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.Title(), "New");
    EXPECT_EQ(check.Artist(), "V1 artist");
    EXPECT_EQ(check.Album(), "V1 album");
    EXPECT_EQ(check.TrackNumber(), "4");
    EXPECT_EQ(check.Year(), "1980");
    EXPECT_EQ(check.Comments(), "V1 note");
    EXPECT_EQ(save(path, [](clsID3& t) { t.Title("New"); }), out);

    if (!second_reader::python().isEmpty()) {
      const QMap<QString, QString> theirs = second_reader::frames({path}).value(path);
      EXPECT_EQ(theirs.value("TIT2"), "New");
      for (const char* id : {"TPE1", "TALB", "TRCK", "COMM"}) EXPECT_FALSE(theirs.contains(id)) << id;
    }

    // A comment or lyrics the user changes replaces the frame that could not be read, as a
    // changed artist does.
    out = save(path, [](clsID3& t) {
      t.Comments("Mine");
      t.Lyrics("My words");
      t.Artist("Band");
    });
    counts = frameCounts(out);
    for (const QByteArray& f : {hidden[0], hidden[4], hidden[5]}) EXPECT_EQ(tagOf(out).count(f), 0);
    for (const char* id : {"TPE1", "COMM", "USLT"}) EXPECT_EQ(counts.value(id), 1) << id;
    EXPECT_EQ(tagOf(out).count(hidden[1]), 1);
    check.FileName(path);
    EXPECT_EQ(check.Comments(), "Mine");
    EXPECT_EQ(check.Lyrics(), "My words");
    EXPECT_EQ(check.Artist(), "Band");

    if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
    const QMap<QString, QString> theirs = second_reader::frames({path}).value(path);
    EXPECT_EQ(theirs.value("COMM"), "Mine");
    EXPECT_EQ(theirs.value("USLT"), "My words");
    EXPECT_EQ(theirs.value("TPE1"), "Band");
  }
}

// A chapter frame whose size bytes are not syncsafe (a top bit set): read as the standard's
// arithmetic has it, it runs past the end of the tag; with the top bits dropped it is a 21-byte
// frame followed by the chapter's own title, as other readers take it, and so does ours.
TEST(WriterRoundTrip, KeptDamageNeverShowsOtherReadersAnOldTitle) {
  const QByteArray chapterBody = bytes("ch1\0") + fx::be32(0) + fx::be32(5000) + fx::be32(0xFFFFFFFF) + fx::be32(0xFFFFFFFF) +
                                 bytes("\0") + text(4, "TIT2", "Chapter one");
  const QByteArray chapter = bytes("CHAP\0\x80\0\x15\0\0") + chapterBody;
  Folder dir;
  const QString path = dir.write("a.mp3", tag(4, text(4, "TIT2", "Old") + chapter, 0) + kAudio);
  const id3v2::Tag before = readTag(tag(4, text(4, "TIT2", "Old") + chapter, 0));
  ASSERT_EQ(before.frames.size(), 3);
  EXPECT_EQ(before.frames[1].size, 21);
  EXPECT_TRUE(before.unparsed.isEmpty());

  const QByteArray out = save(path, [](clsID3& t) { t.Title("New"); });
  const id3v2::Tag after = readTag(out);
  EXPECT_TRUE(writer_checks::othersReadAlike(tagOf(out).mid(10), after));
  EXPECT_EQ(out.mid(tagOf(out).size(), kAudio.size()), kAudio);
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), "New");
  EXPECT_EQ(save(path, [](clsID3& t) { t.Title("New"); }), out);

  if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
  const QMap<QString, QString> theirs = second_reader::frames({path}).value(path);
  EXPECT_EQ(theirs.value("TIT2"), "New");
}

// A 2.4 tag whose first frame's size reads differently as syncsafe (156) and as plain (284),
// then damage, then frames a plain walk would reach once the new frames stand before them.
TEST(WriterRoundTrip, KeptDamageNeverMakesTheNextReadTakeOldFrames) {
  const QByteArray first = frame(4, "TXXX", bytes("\0desc\0") + QByteArray(150, 'v'));
  // The save puts a genre and the title (30 bytes) before the damage; 128 bytes past the first
  // frame's end a plain walk then meets the old title.
  const QByteArray damage = bytes("bad!\x01\x01\x01\x01\x01\x01") + QByteArray(88, 'z') + text(4, "TIT2", "Old title") +
                            text(4, "TPE1", "Reader");
  Folder dir;
  const QString path = dir.write("a.mp3", tag(4, first + damage, 0) + kAudio);
  const id3v2::Tag before = readTag(tag(4, first + damage, 0));
  EXPECT_FALSE(before.plainSizes);
  EXPECT_EQ(before.unparsed, damage);

  const QByteArray out = save(path, [](clsID3& t) { t.Title("New"); });
  EXPECT_FALSE(readTag(out).plainSizes);
  EXPECT_EQ(out.mid(tagOf(out).size(), kAudio.size()), kAudio);
  EXPECT_EQ(tagOf(out).count(first), 1);
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), "New");
  EXPECT_EQ(check.Artist(), "");
  EXPECT_EQ(save(path, [](clsID3& t) { t.Title("New"); }), out);

  if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
  const QMap<QString, QString> theirs = second_reader::frames({path}).value(path);
  EXPECT_EQ(theirs.value("TIT2"), "New");
}

}  // namespace

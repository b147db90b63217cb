// The ID3v2 tag the writer builds, byte for byte, on files built here.

#include "WriterFixtures.h"

#include "platform/base/VbError.h"
#include "tags/Id3v2Writer.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <utime.h>

using namespace writer_fixtures;

namespace {

// Each test writes small MP3 data, saves it through the writer and compares the result with tags
// assembled from frames by hand. Where bytes do not settle the matter, a fresh clsID3 reads the
// file, so the values come from disk and not from the object that saved them. No source tag has a
// genre frame, which is why expected tags gain TCON "(255)" even when a test sets something else.
// The genre test needs no file and calls the writer directly.
const QByteArray kAudio = mpegAudio(6);

TEST(Id3v2Writer, UntaggedFileGetsA2079ByteTagAndASecondSaveChangesNothing) {
  Folder dir;
  const QString path = dir.write("song.mp3", kAudio);
  const QByteArray first = save(path, [](clsID3& t) { t.Title("Song"); });

  const QByteArray frames = text(3, "TCON", "(255)") + text(3, "TIT2", "Song");
  // TCON takes 10 header bytes, 1 encoding byte and 5 characters, TIT2 takes 10 + 1 + 4: 16 + 15 =
  // 31. The size bytes checked below rest on this sum.
  ASSERT_EQ(frames.size(), 31);
  const QByteArray expected = tag(3, frames, 2048) + kAudio + v1tag("Song", 255);
  // The tag size leaves out the 10-byte header and is stored with 7 bits to a byte: 31 + 2048 =
  // 2079 = 16 * 128 + 31, hence 10 1F.
  EXPECT_EQ(first.left(10), QByteArray("ID3\x03\x00\x00\x00\x00\x10\x1F", 10));
  EXPECT_EQ(first, expected);

  const QByteArray second = save(path, [](clsID3&) {});
  EXPECT_EQ(second, first);

  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), "Song");
  EXPECT_EQ(check.ID3RevisionV2(), 3);
  EXPECT_TRUE(check.ID3v1Exists());
}

TEST(Id3v2Writer, KeepsUnmanagedFramesInPlaceAndReusesThePadding) {
  Folder dir;
  const QByteArray txxx = frame(3, "TXXX", QByteArray("\0mood\0calm", 10), 0x40, 0);
  const QString path = dir.write("a.mp3", tag(3, text(3, "TIT2", "Old") + txxx, 100) + kAudio);
  const QByteArray out = save(path, [](clsID3& t) { t.Title("New"); });
  // The title is replaced in its own slot and the new TCON goes behind the last old frame. The
  // padding is still 100 bytes, so the tag grows by the 16 bytes of TCON and the audio moves back
  // by as much.
  EXPECT_EQ(tagOf(out), tag(3, text(3, "TIT2", "New") + txxx + text(3, "TCON", "(255)"), 100));
  EXPECT_EQ(out.mid(tagOf(out).size(), kAudio.size()), kAudio);
}

TEST(Id3v2Writer, KeepsVersion24AndItsDateFrames) {
  Folder dir;
  const QByteArray tyer = text(4, "TYER", "2004");
  const QString path = dir.write("a.mp3", tag(4, text(4, "TIT2", "T") + tyer, 50) + kAudio);

  // The year already in "TYER", unchanged, stays there as it is and no "TDRC" is added for it.
  QByteArray out = save(path, [](clsID3& t) { t.Year("2004"); });
  EXPECT_EQ(tagOf(out), tag(4, text(4, "TIT2", "T") + tyer + text(4, "TCON", "(255)"), 50));

  // A changed year reaches the older spelling too, so the reader never finds the old one.
  out = save(path, [](clsID3& t) { t.Year("2010"); });
  EXPECT_EQ(tagOf(out),
            tag(4, text(4, "TIT2", "T") + text(4, "TYER", "2010") + text(4, "TCON", "(255)") + text(4, "TDRC", "2010"), 50));
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Year(), "2010");
  EXPECT_EQ(check.ID3RevisionV2(), 4);
}

TEST(Id3v2Writer, Version23TagWithADateFrameGetsTheSameYear) {
  Folder dir;
  const QString path = dir.write("a.mp3", tag(3, text(3, "TYER", "1999") + text(3, "TDRC", "1999-05-01"), 20) + kAudio);
  const QByteArray same = save(path, [](clsID3&) {});
  EXPECT_NE(tagOf(same).indexOf("1999-05-01"), -1);  // unchanged value: the full date stays
  save(path, [](clsID3& t) { t.Year("2001"); });
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Year(), "2001");
  // Searching for the bare digits covers both frames: a leftover TYER or the start of the old TDRC
  // date would match.
  EXPECT_EQ(tagOf(dir.read(path)).indexOf("1999"), -1);
}

TEST(Id3v2Writer, KeepsVersion22WithItsShortFrames) {
  Folder dir;
  const QByteArray txx = frame(2, "TXX", QByteArray("\0k\0v", 4));
  const QString path = dir.write("a.mp3", tag(2, text(2, "TT2", "Old") + txx, 30) + kAudio);
  const QByteArray out = save(path, [](clsID3& t) {
    t.Title("New");
    t.FileOwner("nobody");  // 2.2 has no frame for it
  });
  // The owner is dropped without an error, and the tag is not raised to a later version to make
  // room for it.
  EXPECT_EQ(tagOf(out), tag(2, text(2, "TT2", "New") + txx + text(2, "TCO", "(255)"), 30));
}

TEST(Id3v2Writer, CommentsWithADescriptionStayAndLaterPlainOnesGo) {
  Folder dir;
  const QByteArray described = frame(3, "COMM", QByteArray("\0engiTunNORM\0 000001", 20));
  const QByteArray plain = frame(3, "COMM", QByteArray("\0eng\0old", 8));
  const QByteArray plain2 = frame(3, "COMM", QByteArray("\0eng\0older", 10));
  const QString path = dir.write("a.mp3", tag(3, described + plain + plain2, 10) + kAudio);
  const QByteArray out = save(path, [](clsID3& t) { t.Comments("new"); });
  // The first comment without a description takes the new text in its slot, the second is dropped,
  // and the described one keeps its bytes.
  EXPECT_EQ(tagOf(out), tag(3, described + frame(3, "COMM", QByteArray("\0eng\0new", 8)) + text(3, "TCON", "(255)"), 10));
}

TEST(Id3v2Writer, UrlListsRewriteTheirFramesInOrder) {
  Folder dir;
  const QByteArray woar1 = frame(3, "WOAR", "http://a");
  const QByteArray woar2 = frame(3, "WOAR", "http://b");
  const QByteArray tit2 = text(3, "TIT2", "T");
  const QString path = dir.write("a.mp3", tag(3, woar1 + tit2 + woar2, 10) + kAudio);

  QByteArray out = save(path, [](clsID3& t) { t.ArtistURL()->Add("http://c"); });
  // The values a and b go back into the slots they came from; c has no slot and is appended after
  // the new TCON.
  EXPECT_EQ(tagOf(out), tag(3, woar1 + tit2 + woar2 + text(3, "TCON", "(255)") + frame(3, "WOAR", "http://c"), 10));

  out = save(path, [](clsID3& t) {
    t.ArtistURL()->Clear();
    t.ArtistURL()->Add("http://z");
  });
  // The file now holds three WOAR frames for one value: z takes the first slot, ahead of TIT2, and
  // the other two are removed.
  EXPECT_EQ(tagOf(out), tag(3, frame(3, "WOAR", "http://z") + tit2 + text(3, "TCON", "(255)"), 10));

  clsID3 check;
  check.FileName(path);
  ASSERT_EQ(check.ArtistURL()->Count(), 1);
  EXPECT_EQ(check.ArtistURL()->Item(1), "http://z");
}

TEST(Id3v2Writer, GenreAndNumberFramesTakeTheirRules) {
  struct Row {
    const char* name;
    QString genre;
    int id;
    QString track, total;
    QByteArray tcon;
    QByteArray trck;  // empty: no frame
  };
  // ID 17 puts its number before the name, while 12 with a name of its own writes the name alone.
  // The negative IDs become the letter codes RX and CR, and the name "other" is not repeated after
  // its code. A total without a track number gives no TRCK: "3" and "12" write 3/12, but "" and
  // "12" write nothing.
  const Row rows[] = {
    {"number and name", "Rock", 17, "3", "12", "(17)Rock", "3/12"},
    {"free text with Other", "Foo", 12, "7", "", "Foo", "7"},
    {"remix", "Remix", -1, "", "12", "(RX)Remix", ""},
    {"number alone", "", 0, "", "", "(0)", ""},
    {"cover named other", "other", -2, "", "", "(CR)", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TagValues v;
    v.GenreID = r.id;
    v[TagField::Genre] = r.genre;
    v[TagField::TrackNumber] = r.track;
    v[TagField::TracksTotal] = r.total;
    QByteArray frames = text(3, "TCON", r.tcon);
    if (!r.trck.isEmpty()) frames += text(3, "TRCK", r.trck);
    EXPECT_EQ(id3v2::writeTag(id3v2::Tag(), v, TagValues()), tag(3, frames, 2048));
  }
}

TEST(Id3v2Writer, TextOutsideLatin1IsWrittenAsUnicode) {
  struct Row {
    int major;
    QByteArray expectedTitle;  // body of the title frame
  };
  const QString title = QStringLiteral("Привет");
  // Encoding byte 1 and the byte order mark FF FE come first, then the low byte of each unit
  // before the high one: U+041F becomes 1F 04.
  QByteArray utf16("\x01\xFF\xFE", 3);
  for (QChar c : title) utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
  const Row rows[] = {{3, utf16}, {4, QByteArray(1, '\3') + title.toUtf8()}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.major);
    Folder dir;
    const QString path = dir.write("a.mp3", tag(r.major, text(r.major, "TIT2", "x"), 10) + kAudio);
    const QByteArray out = save(path, [&](clsID3& t) {
      t.Title(title);
      t.Comments(QStringLiteral("日本語 ✓"));
      t.Artist(QStringLiteral("Café"));
    });
    EXPECT_TRUE(tagOf(out).contains(frame(r.major, "TIT2", r.expectedTitle)));
    EXPECT_TRUE(tagOf(out).contains(text(r.major, "TPE1", QStringLiteral("Café").toLatin1())));  // still single-byte
    clsID3 check;
    check.FileName(path);
    EXPECT_EQ(check.Title(), title);
    EXPECT_EQ(check.Comments(), QStringLiteral("日本語 ✓"));
    EXPECT_EQ(check.Artist(), QStringLiteral("Café"));
  }
}

TEST(Id3v2Writer, PicturesKeepTheirEncodingAndDescription) {
  Folder dir;
  // A picture whose description is UTF-16: the reader's item starts after the encoding byte.
  const QByteArray body = bytes("\x01image/png\0\x03\xFF\xFE" "c\0v\0\0\0\x89PNG");
  const QByteArray apic = frame(3, "APIC", body, 0, 0);
  const QByteArray apic2 = frame(3, "APIC", bytes("\0image/jpeg\0\x00\0\xFF\xD8"));
  const QString path = dir.write("a.mp3", tag(3, apic + text(3, "TIT2", "T") + apic2, 10) + kAudio);

  QByteArray out = save(path, [](clsID3& t) { t.Title("U"); });
  EXPECT_EQ(tagOf(out), tag(3, apic + text(3, "TIT2", "U") + apic2 + text(3, "TCON", "(255)"), 10));

  // Swapped pictures keep their own encoding bytes in their new places.
  out = save(path, [](clsID3& t) {
    auto pics = t.AttachedPictures();
    const QString a = pics->Item(1), b = pics->Item(2);
    pics->Clear();
    pics->Add(b, std::nullopt, std::nullopt, true);
    pics->Add(a, std::nullopt, std::nullopt, true);
  });
  // The pictures trade slots around the title. Had the encoding byte stayed with the slot, the
  // UTF-16 description would now be marked as Latin-1.
  EXPECT_EQ(tagOf(out), tag(3, apic2 + text(3, "TIT2", "U") + apic + text(3, "TCON", "(255)"), 10));
}

TEST(Id3v2Writer, LaterDuplicatesOfAManagedFrameAreRemoved) {
  Folder dir;
  const QString path = dir.write("a.mp3", tag(3, text(3, "TIT2", "A") + text(3, "TPE1", "x") + text(3, "TIT2", "B"), 10) + kAudio);
  const QByteArray out = save(path, [](clsID3& t) { t.Title("C"); });
  EXPECT_EQ(tagOf(out), tag(3, text(3, "TIT2", "C") + text(3, "TPE1", "x") + text(3, "TCON", "(255)"), 10));
}

TEST(Id3v2Writer, UnsynchronisationIsWrittenBackPlain) {
  Folder dir;
  // 2.4: a kept frame flagged unsynchronised loses the inserted bytes and the flag.
  const QByteArray priv = frame(4, "PRIV", QByteArray("o\0\xFF\x00\xE0", 5), 0x00, 0x02);
  QString path = dir.write("a.mp3", tag(4, priv, 10) + kAudio);
  QByteArray out = save(path, [](clsID3&) {});
  EXPECT_EQ(tagOf(out), tag(4, frame(4, "PRIV", QByteArray("o\0\xFF\xE0", 4)) + text(4, "TCON", "(255)"), 10));

  // Only the bytes after a group byte and a data-length indicator are unsynchronised: a group
  // byte FF keeps the 00 that follows it.
  const QByteArray grouped = bytes("\xFF\0\0\0\x04") + fx::unsynchronise(bytes("\0\xFF\xE0x"));
  // 0x43 is 0x40 for the group byte, 0x02 for unsynchronised and 0x01 for the length indicator,
  // which says 4. Clearing 0x02 gives 0x41, as the group byte and the length still stand before
  // the text.
  path = dir.write("c.mp3", tag(4, frame(4, "TCOP", grouped, 0, 0x43), 10) + kAudio);
  out = save(path, [](clsID3& t) { t.Title("T"); });
  EXPECT_TRUE(tagOf(out).contains(frame(4, "TCOP", bytes("\xFF\0\0\0\x04\0\xFF\xE0x"), 0, 0x41)));
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Copyright(), QString::fromLatin1("\xFF\xE0x"));

  // 2.3: the whole tag was unsynchronised; the new one is not.
  const QByteArray plain = frame(3, "PRIV", QByteArray("o\0\xFF\xE0", 4));
  QByteArray body = plain;
  // The NUL goes in after the frame is built, so the frame header still gives 4, the size without
  // it. The 0x80 in the tag header tells the reader to undo the insertion.
  body.insert(body.indexOf('\xFF') + 1, '\0');
  path = dir.write("b.mp3", tag(3, body, 10, 0x80) + kAudio);
  out = save(path, [](clsID3&) {});
  EXPECT_EQ(tagOf(out), tag(3, plain + text(3, "TCON", "(255)"), 10));
}

// A 2.4 tag unsynchronised as a whole stays so: its kept frames keep their bytes, so a reader
// walking it by other sizes meets what it met, and the new frames are unsynchronised as well.
TEST(Id3v2Writer, Version24TagUnsynchronisedAsAWholeStaysSo) {
  Folder dir;
  const QByteArray priv = frame(4, "PRIV", QByteArray("o\0\xFF\x00\xE0", 5));
  const QString path = dir.write("a.mp3", tag(4, frame(4, "TIT2", QByteArray("\0Old", 4)) + priv, 10, 0x80) + kAudio);
  const QByteArray out = save(path, [](clsID3& t) { t.Title(QString::fromLatin1("A\xFF")); });
  // The title ends in FF, so a NUL is put behind it and counted: 00 41 FF 00 makes a size of 4.
  // PRIV keeps its size of 5, and TCON has no FF to escape.
  EXPECT_EQ(tagOf(out), tag(4, frame(4, "TIT2", QByteArray("\0A\xFF\0", 4)) + priv + text(4, "TCON", "(255)"), 10, 0x80));
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), QString::fromLatin1("A\xFF"));
  EXPECT_TRUE(check.Unsynchronised());
  EXPECT_EQ(save(path, [](clsID3&) {}), out);
}

TEST(Id3v2Writer, JunkPaddingBecomesNulBytes) {
  Folder dir;
  const QByteArray junk("MP3ext V3.3.19(unicode)", 23);
  const QString path = dir.write("a.mp3", tag(3, text(3, "TIT2", "T") + junk, 0) + kAudio);
  const QByteArray out = save(path, [](clsID3&) {});
  // The 23 junk bytes count as padding: TCON goes in front of them and as many NULs follow.
  EXPECT_EQ(tagOf(out), tag(3, text(3, "TIT2", "T") + text(3, "TCON", "(255)"), junk.size()));
}

TEST(Id3v2Writer, ATagTooLargeForItsFormatIsRefusedAndTheFileStays) {
  Folder dir;
  const QByteArray original = tag(2, text(2, "TT2", "T"), 10) + kAudio;
  const QString path = dir.write("a.mp3", original);
  clsID3 t;
  t.FileName(path);
  // Three bytes hold at most 16,777,215, and the text alone is one character more.
  t.Lyrics(QString(0x1000000, QLatin1Char('a')));  // past the 3-byte frame size of 2.2
  try {
    t.UpdateID3Tags();
    ADD_FAILURE() << "no failure raised";
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.number(), vb::ErrIllegalCall);
  }
  // The refusal has to come before the file is replaced, and no work file may stay in the folder.
  EXPECT_EQ(dir.read(path), original);
  EXPECT_EQ(dir.entries(), QStringList{"a.mp3"});
}

TEST(Id3v2Writer, FileTimesAndPermissionsSurviveTheRewrite) {
  Folder dir;
  const QString path = dir.write("a.mp3", kAudio);
  const QByteArray p = QFile::encodeName(path);
  ASSERT_EQ(::chmod(p.constData(), 0640), 0);
  clsID3 t;
  t.FileName(path);
  t.Title("T");
  // Set after FileName has read the file, since reading can move the access time. The two values
  // differ, so a swap of them would show.
  struct utimbuf times {1000000000, 1100000000};
  ASSERT_EQ(::utime(p.constData(), &times), 0);
  t.UpdateID3Tags();
  struct stat st {};
  ASSERT_EQ(::stat(p.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_atime, 1000000000);
  EXPECT_EQ(st.st_mtime, 1100000000);
}

TEST(Id3v2Writer, ASymbolicLinkIsFollowedAndStaysALink) {
  Folder dir;
  const QString target = dir.write("real.mp3", kAudio);
  ASSERT_TRUE(QFile::link(target, dir.path() + "link.mp3"));
  save(dir.path() + "link.mp3", [](clsID3& t) { t.Title("Linked"); });
  // Putting a new file at the given path would leave a regular file here and the target without
  // its title, so the save has to work on what the link points to.
  EXPECT_TRUE(QFileInfo(dir.path() + "link.mp3").isSymLink());
  clsID3 check;
  check.FileName(target);
  EXPECT_EQ(check.Title(), "Linked");
  EXPECT_EQ(dir.entries(), (QStringList{"link.mp3", "real.mp3"}));
}

}  // namespace

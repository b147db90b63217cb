// Frames some taggers name outside A-Z/0-9 ("T+LB", a lower-case "tcom"): the frames behind them
// are read, and a save writes each value once, as another reader (mutagen) then reads it.

#include "SecondReader.h"
#include "WriterFixtures.h"

#include "tags/Id3v2Reader.h"

using namespace writer_fixtures;

namespace {

const QByteArray kAudio = mpegAudio(6);

id3v2::Tag readTag(const QByteArray& file) {
  MemorySource source(file);
  return id3v2::readTag(source);
}

struct OddRow {
  const char* name;
  int major;
  QByteArray oddFrame;  // whole frame, header included
  const char* oddId;
  const char* yearId;
};

TEST(OddFrameIds, FramesBehindAnOddlyNamedFrameAreReadAndSavedOnce) {
  const OddRow rows[] = {
    {"2.3, lower-case ID", 3, frame(3, "tcom", bytes("\0Composer")), "tcom", "TYER"},
    {"2.4, ID with a plus", 4, frame(4, "T+LB", bytes("\0Odd album")), "T+LB", "TDRC"},
    // Larger than 127 bytes, so a 2.4 size walked as a plain number would go astray.
    {"2.4, long odd frame", 4, frame(4, "T+LB", QByteArray(1, '\0') + QByteArray(300, 'x')), "T+LB", "TDRC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int major = row.major;
    const QByteArray frames = text(major, "TIT2", "Old") + text(major, "TPE1", "Band") + row.oddFrame +
                              text(major, row.yearId, "1999") + text(major, "TRCK", "3/9") +
                              text(major, "TCON", "(17)Rock") + frame(major, "COMM", fx::commentBody("", "Said"));
    Folder dir;
    const QString path = dir.write("a.mp3", tag(major, frames, 40) + kAudio);

    clsID3 before;
    before.FileName(path);
    EXPECT_EQ(before.Year(), "1999");
    EXPECT_EQ(before.TrackNumber(), "3");
    EXPECT_EQ(before.TracksTotal(), "9");
    EXPECT_EQ(before.Genre(), "Rock");
    EXPECT_EQ(before.GenreID(), 17);
    EXPECT_EQ(before.Comments(), "Said");
    EXPECT_EQ(readTag(tag(major, frames, 40)).frames.size(), 7);
    EXPECT_EQ(readTag(tag(major, frames, 40)).paddingSize, 40);

    const QByteArray out = save(path, [](clsID3& t) {
      t.Title("New");
      t.Year("2010");
      t.TrackNumber("4");
    });
    // The odd frame is kept byte for byte, once, and nothing stays unparsed.
    const id3v2::Tag saved = readTag(out);
    EXPECT_TRUE(saved.unparsed.isEmpty());
    EXPECT_EQ(tagOf(out).count(row.oddFrame), 1);
    EXPECT_EQ(out.mid(tagOf(out).size(), kAudio.size()), kAudio);

    clsID3 after;
    after.FileName(path);
    EXPECT_EQ(after.Title(), "New");
    EXPECT_EQ(after.Artist(), "Band");
    EXPECT_EQ(after.Year(), "2010");
    EXPECT_EQ(after.TrackNumber(), "4");
    EXPECT_EQ(after.TracksTotal(), "9");
    EXPECT_EQ(after.Genre(), "Rock");
    EXPECT_EQ(after.Comments(), "Said");

    if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
    const QMap<QString, QString> theirs = second_reader::frames({path}).value(path);
    EXPECT_EQ(theirs.value("TIT2"), "New");
    EXPECT_EQ(theirs.value("TPE1"), "Band");
    EXPECT_EQ(theirs.value(row.yearId), "2010");
    EXPECT_EQ(theirs.value("TRCK"), "4/9");
    EXPECT_EQ(theirs.value("TCON"), "(17)Rock");
    EXPECT_EQ(theirs.value("COMM"), "Said");
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
      EXPECT_FALSE(it.value().contains(u'|')) << it.key().toStdString() << " is there twice: " << it.value().toStdString();
  }
}

}  // namespace

// The tag object's lifecycle: creation, reset before every read, files that cannot be read.

#include "TagFixtures.h"
#include "tags/clsID3.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace fx;

namespace {

using TagObject = testing_support::RootTest;

// The state a read must leave when it finds no tag, whatever the object held before. It does not
// fit an object that has read nothing: a new one has genre 0, not 255.
void expectEmptyTag(const clsID3& t) {
  for (const QString& text : t.Values().text) EXPECT_EQ(text, "");
  EXPECT_EQ(t.GenreID(), 255);
  EXPECT_EQ(t.CommercialInfo()->Count(), 0);
  EXPECT_EQ(t.ArtistURL()->Count(), 0);
  EXPECT_EQ(t.AttachedPictures()->Count(), 0);
  EXPECT_FALSE(t.ID3v1Exists());
  EXPECT_FALSE(t.ID3v2Exists());
  EXPECT_FALSE(t.Lyrics3v1Exists());
  EXPECT_FALSE(t.Lyrics3v2Exists());
  EXPECT_EQ(t.ID3RevisionV2(), 3);
}

TEST_F(TagObject, FreshObject) {
  clsID3 t;
  EXPECT_EQ(t.GenreID(), 0);
  EXPECT_EQ(t.ID3RevisionV2(), 3);
  EXPECT_EQ(t.AttachedPictures()->Count(), 0);
  // Argument 1 selects the list with three-letter IDs such as COM and PIC, the ID3v2.2 form.
  EXPECT_EQ(t.ID3v2FrameIDs(0).size(), 38);
  EXPECT_EQ(t.ID3v2FrameIDs(1).size(), 33);
  EXPECT_EQ(t.ID3v2FrameIDs(1).mid(0, 2), QStringList({"COM", "PIC"}));
  EXPECT_EQ(clsID3::Lyrics3v2FieldIDs(), QStringList({"LYR", "AUT", "EAL", "EAR", "ETT"}));
  t.Title("set");
  EXPECT_EQ(t.Title(), "set");
  EXPECT_EQ(&SharedTag(), &SharedTag());
}

TEST_F(TagObject, FileWithoutTagsAndMissingFiles) {
  const QString plain = root.write("plain.mp3", frames(mpeg1Header(), 5, 417));
  clsID3 t;
  t.FileName(plain);
  EXPECT_EQ(t.FileName(), plain);
  expectEmptyTag(t);
  EXPECT_EQ(t.BitRate(), 128000);

  // The object is reused on purpose: it still holds 128000 from the plain file, so the zeros show
  // that a failed read clears the old audio values too.
  for (const QString& path : {root.file("missing.mp3"), QString(), root.path()}) {
    t.FileName(path);
    expectEmptyTag(t);
    EXPECT_EQ(t.Layer(), 0);
    EXPECT_EQ(t.BitRate(), 0);
    EXPECT_EQ(t.length(), 0);
  }
}

TEST_F(TagObject, SecondReadKeepsNothingOfTheFirst) {
  // Fills an ID3v2 tag, a Lyrics3v2 block and an ID3v1 tag together, so a leftover from any of
  // them would show after the second read. The picture body needs its length of 5 because the
  // literal starts with a NUL byte, where a C string would end.
  const QByteArray full = tag(3, frame23("TIT2", latin1Body("One")) + frame23("WOAR", "http://a") +
                                     frame23("APIC", QByteArray("\0x\0\0p", 5)) + frame23("TCON", latin1Body("(3)"))) +
                          frames(mpeg1Header(), 3, 417) + lyrics3v2({{"LYR", "words"}}) + id3v1("", "", "", "", "", 1, 3);
  const QString first = root.write("first.mp3", full);
  const QString second = root.write("second.mp3", QByteArray("not audio at all"));
  clsID3 t;
  t.FileName(first);
  EXPECT_EQ(t.Title(), "One");
  EXPECT_TRUE(t.Lyrics3v2Exists());
  // Held across the next read: if that read emptied this list instead of letting go of it, the
  // last count would be 0.
  const auto urls = t.ArtistURL();
  ASSERT_EQ(urls->Count(), 1);

  t.FileName(second);
  expectEmptyTag(t);
  EXPECT_EQ(t.BitRate(), 0);
  // A list handed out earlier stays with its holder.
  EXPECT_EQ(urls->Count(), 1);

  // RefreshID3Tags reads the same file again, dropping values set since.
  t.FileName(first);
  // Changes only the object; nothing is saved, so the file still says "One".
  t.Title("changed");
  t.RefreshID3Tags();
  EXPECT_EQ(t.Title(), "One");
}

}  // namespace

// The value-list caches under "dat/": appending a branch's values adds only what the file does
// not hold, so the lists never grow from opening the same branch again.

#include "library/ValueListCaches.h"
#include "library/modDB_Caches.h"
#include "library/modDB_Tracks.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>

namespace {

// Each case writes the starting bytes, appends the values and compares the whole file. A dash
// means the same on both sides, so the last case also shows that a call with no values creates no
// file.
TEST(ValueListCacheTest, AppendingAddsOnlyValuesTheFileDoesNotHold) {
  struct Case {
    const char* name;
    QByteArray before;  // the file's bytes; "-" for no file
    QStringList values;
    // The expected bytes are complete, so what was there before must survive as it was: "A\nB\n"
    // keeps its bare LF endings and only the added C ends in CRLF.
    QByteArray after;
  };
  // A value with line breaks counts as its separate lines. With x and y on file, "x\ny" adds
  // nothing and "y\r\nz" adds only z.
  const Case cases[] = {
      {"new file", "-", {"B", "A"}, "B\r\nA\r\n"},
      {"branch opened again", "B\r\nA\r\n", {"B", "A"}, "B\r\nA\r\n"},
      {"some new", "B\r\nA\r\n", {"A", "C"}, "B\r\nA\r\nC\r\n"},
      {"twice in one call", "-", {"A", "A", "B", "A"}, "A\r\nB\r\n"},
      {"empty value once", "A\r\n\r\n", {"", "A"}, "A\r\n\r\n"},
      {"empty value new", "A\r\n", {"", ""}, "A\r\n\r\n"},
      {"case tells values apart", "Abba\r\n", {"ABBA"}, "Abba\r\nABBA\r\n"},
      {"last line without break", "A", {"A", "B"}, "A\r\nB\r\n"},
      {"lines ended by LF", "A\nB\n", {"B", "C"}, "A\nB\nC\r\n"},
      {"value with a line break", "x\r\ny\r\n", {"x\ny", "y\r\nz"}, "x\r\ny\r\nz\r\n"},
      {"Windows-1252 file", "Caf\xe9\r\n", {"Caf\u00e9"}, "Caf\xe9\r\n"},
      {"byte-order mark", "\xEF\xBB\xBF" "A\r\n", {"A", "\u00c9"}, "\xEF\xBB\xBF" "A\r\n\xC3\x89\r\n"},
      {"nothing to add", "-", {}, "-"},
  };
  for (const Case& c : cases) {
    // A new root for each case keeps one case's track.dat from becoming the next one's starting
    // content.
    testing_support::TempRoot root;
    const QString file = modDB::valueListCacheFile(QStringLiteral("Track"));
    QDir().mkpath(root.file(QStringLiteral("dat")));
    if (c.before != "-") root.write(QStringLiteral("dat/track.dat"), c.before);
    modDB::appendValueListLines(file, c.values);
    EXPECT_EQ(QFile::exists(file) ? root.read(QStringLiteral("dat/track.dat")) : QByteArray("-"), c.after) << c.name;
    // No temporary file is left beside the list.
    EXPECT_EQ(QDir(root.file(QStringLiteral("dat"))).entryList(QDir::Files).size(), c.after == "-" ? 0 : 1) << c.name;
  }
}

class ValueListRebuildTest : public testing_support::LibraryTest {};

TEST_F(ValueListRebuildTest, RebuildingWithoutDeletingHoldsEachValueOnce) {
  modDB::openLibraryAtStartup();
  // Six tracks repeat their values on purpose: i % 4 gives titles 0, 1, 2, 3, 0, 1, so four
  // distinct ones, beside two artists, three years and one genre.
  for (int i = 0; i < 6; ++i) {
    RecordInfo r;
    r.file = QStringLiteral("/m/%1.mp3").arg(i);
    r.track = QStringLiteral("Title %1").arg(i % 4);
    r.artist = QStringLiteral("Artist %1").arg(i % 2);
    r.album = QStringLiteral("Album");
    r.genre = QStringLiteral("Rock");
    r.year = 2000 + i % 3;
    modDB::Add_File(r);
  }
  modDB::Get_TreeviewData();
  const QByteArray first = root.read(QStringLiteral("dat/track.dat"));
  EXPECT_EQ(first.count("\r\n"), 4);
  // Nothing was added to the library in between, so two more rebuilds over the existing file must
  // leave it byte for byte the same.
  modDB::Get_TreeviewData();
  modDB::Get_TreeviewData();
  EXPECT_EQ(root.read(QStringLiteral("dat/track.dat")), first);
  EXPECT_EQ(root.read(QStringLiteral("dat/artist.dat")).count("\r\n"), 2);
  EXPECT_EQ(root.read(QStringLiteral("dat/year.dat")).count("\r\n"), 3);
  EXPECT_EQ(root.read(QStringLiteral("dat/genre.dat")), QByteArray("Rock\r\n"));
}

}  // namespace

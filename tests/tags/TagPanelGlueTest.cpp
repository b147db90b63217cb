// The shared tag object's glue: the tag panel read and saved, single fields set, tags from file
// names, and the list replace.

#include "WriterFixtures.h"

#include "core/AppGlobals.h"
#include "platform/base/VbError.h"
#include "tags/SafeRewrite.h"
#include "tags/modCollection.h"
#include "tags/modGeneralTags.h"
#include "tags/modID3v2Tags.h"
#include "tags/modMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QStringList>
#include <cerrno>

using namespace writer_fixtures;
using modID3v2Tags::TagPanelValues;

namespace {

// Holds a single set of values for both directions: showing overwrites it and reading returns it.
// A test can therefore edit values between Show_ID3TagInfo and Save_ID3TagInfo the way a user
// would edit the panel.
struct FakePanel : modID3v2Tags::TagPanel {
  TagPanelValues values;
  TagPanelValues panelValues() const override { return values; }
  void showValues(const TagPanelValues& v) override { values = v; }
};

class TagGlueTest : public testing_support::RootTest {
protected:
  FakePanel panel;
  Folder dir;
  // The panel is registered by address and belongs to the fixture, so TearDown has to unregister
  // it before the fixture is destroyed; otherwise the registered pointer would dangle into the
  // next test.
  void SetUp() override { modID3v2Tags::setTagPanel(&panel); }
  void TearDown() override { modID3v2Tags::setTagPanel(nullptr); }
};

TEST_F(TagGlueTest, ShowFillsThePanelAndSaveWritesItBack) {
  // The comment body starts with a NUL encoding byte, so its length of 9 is given explicitly: 1
  // encoding byte, "eng", 1 NUL ending an empty description, then "note". Without the length the
  // literal would end at its first byte.
  const QByteArray frames = text(3, "TIT2", "Title") + text(3, "TPE1", "Artist") + text(3, "TCON", "(17)") +
                            text(3, "TCOM", "Composer") + frame(3, "COMM", QByteArray("\0eng\0note", 9));
  const QString path = dir.write("a.mp3", tag(3, frames, 10) + mpegAudio(3));
  modID3v2Tags::Show_ID3TagInfo(path);
  EXPECT_EQ(panel.values.Title, "Title");
  EXPECT_EQ(panel.values.Artist, "Artist");
  EXPECT_EQ(panel.values.Genre, "Rock");
  EXPECT_EQ(panel.values.Comment, "note");

  panel.values.Title = "New";
  panel.values.Genre = "Trip Hop";  // the display spelling comes back as its number
  panel.values.TrackNum = "7";
  panel.values.Year = "1999";
  EXPECT_TRUE(modID3v2Tags::Save_ID3TagInfo(path));
  // A fresh object reads the file again, so these checks see what was stored and not what the
  // shared tag still holds in memory.
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), "New");
  EXPECT_EQ(check.Composer(), "Composer");  // a field the panel does not show stays
  EXPECT_EQ(check.GenreID(), 27);
  EXPECT_EQ(check.TrackNumber(), "7");
  EXPECT_EQ(check.Year(), "1999");
}

TEST_F(TagGlueTest, AFailedSaveIsReportedAndLeavesTheFile) {
  app::settings.ShowErrorsEnabled = true;
  const QByteArray original = tag(3, text(3, "TIT2", "Title"), 10) + mpegAudio(3);
  const QString path = dir.write("a.mp3", original);
  modID3v2Tags::Show_ID3TagInfo(path);
  panel.values.Title = "New";
  // Only the writability check fails, with EACCES; returning 0 lets the other steps go on. The
  // prompt below reports this as error 70, "Permission denied".
  tagfile::setFaultHook([](tagfile::Step step, qint64) { return step == tagfile::Step::CheckWritable ? EACCES : 0; });
  testing_support::ScriptedDialogs dialogs;
  EXPECT_FALSE(modID3v2Tags::Save_ID3TagInfo(path));
  // The hook outlives this test unless it is cleared, and this has to happen before the ASSERT
  // below, which returns early on failure.
  tagfile::setFaultHook(nullptr);
  EXPECT_EQ(dir.read(path), original);
  // An ASSERT because the next line indexes the first prompt, which must exist.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.contains("70|Permission denied | Public Sub Save_ID3TagInfo(ByVal sFile As String)"))
      << dialogs.prompts()[0].text.toStdString();
}

TEST_F(TagGlueTest, SetId3FieldChangesOneFieldOnly) {
  const QString path = dir.write("a.mp3", tag(3, text(3, "TIT2", "Title") + text(3, "TPE1", "Artist"), 10) + mpegAudio(3));
  EXPECT_TRUE(modMp3::Set_Id3Field(modMp3::FieldYear, path, "1999"));
  // The second call saves the file again, so the year written by the first must survive it. The
  // genre is passed as a number in text form.
  EXPECT_TRUE(modMp3::Set_Id3Field(modMp3::FieldGenre, path, "17"));
  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), "Title");
  EXPECT_EQ(check.Artist(), "Artist");
  EXPECT_EQ(check.Year(), "1999");
  EXPECT_EQ(check.GenreID(), 17);
  EXPECT_EQ(check.Genre(), "Rock");
  // The genre is the last of the 128 bytes of an ID3v1 tag, hence the last byte of the file.
  EXPECT_EQ(quint8(dir.read(path).right(1)[0]), 17);  // the ID3v1 genre byte

  // A missing file is reported through the return value.
  EXPECT_FALSE(modMp3::Set_Id3Field(modMp3::FieldArtist, dir.path() + "missing.mp3", "x"));
}

TEST_F(TagGlueTest, UnknownDefaults) {
  modMp3::Set_UnknownId3Fields();
  clsID3& t = SharedTag();
  EXPECT_EQ(QStringList({t.Album(), t.Artist(), t.Comments(), t.Title(), t.Genre()}),
            QStringList({"Unknown", "Unknown", "Unknown", "Unknown", "0"}));
}

TEST_F(TagGlueTest, TagsFromFileNames) {
  struct Row {
    const char* file;
    const char* artist;
    const char* title;
    const char* album;
  };
  // A hyphen splits even without spaces around it, so "AC-DC - Back in Black" gives three parts,
  // each trimmed. Two parts leave the album as "Unknown Album", and a name without a hyphen
  // changes no field yet still returns true. The upper-case ".MP3" stays in the title.
  const Row rows[] = {
    {"/m/Artist - Title - Album.mp3", "Artist", "Title", "Album"},
    {"/m/Artist - Title.mp3", "Artist", "Title", "Unknown Album"},
    {"/m/AC-DC - Back in Black.mp3", "AC", "DC", "Back in Black"},
    {"/m/A - B.MP3", "A", "B.MP3", "Unknown Album"},
    {"/m/Title.mp3", "keep", "keep", "keep"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    clsID3& t = SharedTag();
    // The shared tag carries values over from the previous row; presetting them shows which fields
    // the parser left alone.
    t.Artist("keep");
    t.Title("keep");
    t.Album("keep");
    EXPECT_TRUE(modGeneral::Parse_FileNameToTag(r.file));
    EXPECT_EQ(QStringList({t.Artist(), t.Title(), t.Album()}), QStringList({r.artist, r.title, r.album}));
  }
}

// The number comes from the file's own name: the digit pairs of its folders are shared by every
// track in them.
TEST(TagGlue, TrackNumbersFromTheFileNameNotItsFolders) {
  // One digit is not enough ("Track 5" gives 0), and a pair may stand at either end of the name.
  // 30 is accepted while 45 gives 0. A path ending in a slash has no file name, so the 25 in its
  // folder is ignored.
  const std::pair<const char*, int> rows[] = {
    {"/m/07 Song.mp3", 7}, {"/m/Track 5.mp3", 0}, {"/m/Song 12.mp3", 12}, {"/m/Song 45.mp3", 0}, {"/m/30.mp3", 30},
    {"/m/2004/05 Song.mp3", 5}, {"/m/2004/Song.mp3", 0}, {"/m/Disc 12/03 - x.mp3", 3}, {"/m/Disc 12/x.mp3", 0},
    {"/m/Vol. 03/07 - x.mp3", 7}, {"/m/Best of 1999 (Disc 01)/Intro.mp3", 0}, {"/m/10/20/30/Song.mp3", 0},
    {"/m/Song.mp3", 0}, {"08 Bare.mp3", 8}, {"/m/25/", 0},
  };
  for (const auto& [path, n] : rows) EXPECT_EQ(modGeneral::Parse_FilenameToTrackNumber(path), n) << path;
}

TEST(TagGlue, GenreTextOfTheGenreBox) {
  clsID3 t;
  EXPECT_EQ(modID3v2Tags::Get_GenreText(t, 17, ""), "Rock");
  // For 12 the text passed in is returned, whereas -1 below gives "Remix" despite the text "x".
  EXPECT_EQ(modID3v2Tags::Get_GenreText(t, 12, "Foo"), "Foo");
  EXPECT_EQ(modID3v2Tags::Get_GenreText(t, 255, ""), "Unknown");
  EXPECT_EQ(modID3v2Tags::Get_GenreText(t, -1, "x"), "Remix");
}

TEST(TagGlue, ReplaceCollectionItemKeepsTheOrder) {
  struct Row {
    QStringList list;
    int index;
    QStringList expected;
  };
  // Indexes count from 1: replacing item 2 of a, b, c gives a, n, c. The rows cover a middle,
  // last, first and sole item.
  const Row rows[] = {
    {{"a", "b", "c"}, 2, {"a", "n", "c"}},
    {{"a", "b", "c"}, 3, {"a", "b", "n"}},
    {{"a", "b", "c"}, 1, {"n", "b", "c"}},
    {{"a"}, 1, {"n"}},
  };
  // Each row is copied because the call changes the list in place and the table is const.
  for (Row r : rows) {
    modCollection::Replace_CollectionItem(r.list, r.index, QStringLiteral("n"));
    EXPECT_EQ(r.list, r.expected) << r.index;
  }
  QStringList list{"a"};
  // Index 2 is one past the end of a one-item list; it throws and does not append.
  EXPECT_THROW(modCollection::Replace_CollectionItem(list, 2, QStringLiteral("n")), vb::VbError);
}

}  // namespace

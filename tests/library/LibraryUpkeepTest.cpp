// The library's upkeep commands: moods by genre, tag rescans, lyrics files, CRCs and duplicates.

#include "core/AppGlobals.h"
#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "library/modCRC.h"
#include "library/modDB_Caches.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Rescan.h"
#include "library/modDB_Scan.h"
#include "library/modDB_Tracks.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/ScanRecorder.h"
#include "tags/GenreTable.h"
#include "tags/modGeneralTags.h"

#include <QDir>
#include <QFile>

namespace {

using testing_support::Mp3Tags;
using testing_support::ScanRecorder;

// A library with the program's mood names set and helpers to add rows, read single columns and
// write real MP3 files.
class UpkeepTest : public testing_support::LibraryTest {
protected:
  // A mood is stored as its position in MoodNames: None is 0, Aggressive 1, Sad 2, Mellow 3,
  // Romantic 4, Upbeat 5 and Happy 6. The tests below expect these numbers, so the order must
  // stay.
  void SetUp() override {
    LibraryTest::SetUp();
    modDB::openLibraryAtStartup();
    app::MoodNames = QStringList{QStringLiteral("None"),     QStringLiteral("Aggressive"), QStringLiteral("Sad"),
                                 QStringLiteral("Mellow"),   QStringLiteral("Romantic"),   QStringLiteral("Upbeat"),
                                 QStringLiteral("Happy")};
    app::MainWindowLoaded = true;
  }
  // The flag is global and would carry over into the next test, so it is taken back before the
  // library is closed.
  void TearDown() override {
    app::MainWindowLoaded = false;
    LibraryTest::TearDown();
  }

  // Adds a row without touching the disk: the file need not exist. The returned ID is what the
  // other helpers look rows up by.
  int addRow(const QString& file, const QString& genre = QString(), int year = 2000) {
    RecordInfo r;
    r.file = file;
    r.genre = genre;
    r.year = year;
    r.artist = QStringLiteral("Someone");
    return modDB::Add_File(r);
  }
  // A Null reads as 0 through toInt() and as empty through toString(), so a test that cares about
  // the difference has to ask isNull().
  QVariant column(int id, const QString& name) {
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select ") + name +
                                                    QStringLiteral(" from mytable where id = ") + QString::number(id));
    return rs.value(0);
  }
  // An invalid QVariant stands for Null, which is not the same as mood 0.
  void setMood(int id, const QVariant& mood) {
    modDB::MusicDB.execute(QStringLiteral("update mytable set mood = ") +
                           (mood.isValid() ? mood.toString() : QStringLiteral("Null")) + QStringLiteral(" where id = ") +
                           QString::number(id));
  }
  // The name may contain folders below music/. The check is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  QString mp3(const QString& name, const Mp3Tags& tags) {
    const QString path = root.file(QStringLiteral("music/") + name);
    EXPECT_TRUE(testing_support::writeMp3(path, tags));
    return path;
  }
};

// Metal is listed under two moods, Aggressive (1) and Happy (6), so the result shows which of them
// wins. The empty list of Sad must match nothing.
TEST_F(UpkeepTest, MoodsByGenreKeepTheFirstMoodOrApplyTheLastAndLeaveTheViewAlone) {
  root.write(QStringLiteral("vexo_moodgenresettings.ini"),
             "[Aggressive]\r\ngenre=Metal\r\n[Happy]\r\ngenre=Pop,Metal,Jim's Pop\r\n[Sad]\r\ngenre=\r\n");
  const int metal = addRow(QStringLiteral("/m/1.mp3"), QStringLiteral("metal"));
  const int metalNull = addRow(QStringLiteral("/m/2.mp3"), QStringLiteral("Metal"));
  const int mellowMetal = addRow(QStringLiteral("/m/3.mp3"), QStringLiteral("Metal"));
  const int pop = addRow(QStringLiteral("/m/4.mp3"), QStringLiteral("Pop"));
  const int quoted = addRow(QStringLiteral("/m/5.mp3"), QStringLiteral("Jim's Pop"));
  const int jazz = addRow(QStringLiteral("/m/6.mp3"), QStringLiteral("Jazz"));
  // Three starting points for the same genre: mood 0, Null, and a real mood. Without overwriting,
  // the first two count as having no mood and the third must be kept.
  setMood(metal, 0);
  setMood(metalNull, QVariant());
  setMood(mellowMetal, 3);

  // Puts one Jazz track on display, so that a change to the view, its history or its rows by the
  // mood command would be noticed.
  modDB::Get_SQLResults(QStringLiteral("select * from mytable where genre = 'Jazz'"));
  const QString view = modDB::CurrentViewSQL;
  const int historySize = modDB::ViewHistory.size();

  // With false, Metal gets 1 from Aggressive, and Happy then finds a mood in place and leaves it.
  modDB::Set_MoodByGenre(false);
  EXPECT_EQ(column(metal, QStringLiteral("mood")).toInt(), 1);
  EXPECT_EQ(column(metalNull, QStringLiteral("mood")).toInt(), 1);
  EXPECT_EQ(column(mellowMetal, QStringLiteral("mood")).toInt(), 3);
  EXPECT_EQ(column(pop, QStringLiteral("mood")).toInt(), 6);
  EXPECT_EQ(column(quoted, QStringLiteral("mood")).toInt(), 6);  // an apostrophe in a genre works
  EXPECT_EQ(modDB::Get_Mood(jazz), -1);  // no mood (Null) and not listed
  // The view on display is untouched.
  EXPECT_EQ(modDB::CurrentViewSQL, view);
  EXPECT_EQ(modDB::ViewHistory.size(), historySize);
  // The one Jazz track plus the unused first slot.
  EXPECT_EQ(modDB::ResultRecords.size(), 2);

  // With true, existing moods are overwritten: Metal gets 1 and then 6, so the last listing wins,
  // and the Mellow track changes too.
  modDB::Set_MoodByGenre(true);
  EXPECT_EQ(modDB::Get_Mood(metal), 6);
  EXPECT_EQ(modDB::Get_Mood(mellowMetal), 6);
  // An ID that does not exist gives -1, the same answer as a Null mood.
  EXPECT_EQ(modDB::Get_Mood(99999), -1);
}

// Unlike the command for the whole library, a mood of 0 counts as a mood here, and just a Null is
// filled in.
TEST_F(UpkeepTest, MoodOfOneTrackGoesByContainmentAndOnlyOverANullMood) {
  root.write(QStringLiteral("vexo_moodgenresettings.ini"), "[Sad]\r\ngenre=Blues\r\n[Upbeat]\r\ngenre=Hard Rock,Funk\r\n");
  const int rock = addRow(QStringLiteral("/m/1.mp3"), QStringLiteral("Rock"));
  const int rockWithMood = addRow(QStringLiteral("/m/2.mp3"), QStringLiteral("Rock"));
  const int empty = addRow(QStringLiteral("/m/3.mp3"), QString());
  const int blues = addRow(QStringLiteral("/m/4.mp3"), QStringLiteral("Blues"));
  setMood(rock, QVariant());
  setMood(rockWithMood, 0);
  setMood(blues, 4);

  // The genre Rock is contained in the list "Hard Rock,Funk", which is enough for Upbeat, mood 5.
  EXPECT_EQ(modDB::Set_MoodByGenreSelected(rock, false), 5);
  EXPECT_EQ(modDB::Set_MoodByGenreSelected(rockWithMood, false), 0);
  EXPECT_EQ(modDB::Get_Mood(rockWithMood), 0);
  // An empty text is contained in any list, so an empty genre needs its own answer: 0, even with
  // overwriting on.
  EXPECT_EQ(modDB::Set_MoodByGenreSelected(empty, true), 0);
  // Overwriting replaces Romantic (4) by Sad (2), both in the returned value and in the row.
  EXPECT_EQ(modDB::Set_MoodByGenreSelected(blues, true), 2);
  EXPECT_EQ(modDB::Get_Mood(blues), 2);
}

TEST_F(UpkeepTest, ArtistGenreFileAppendsNewGenresAndSkipsBareNumbers) {
  auto add = [&](const QString& file, const QString& artist, const QString& genre) {
    RecordInfo r;
    r.file = file;
    r.artist = artist;
    r.genre = genre;
    modDB::Add_File(r);
  };
  // The file exists before the run, so what it says about Abba must be kept and added to, not
  // replaced.
  root.write(QStringLiteral("vexoartistgenre.ini"), "[Abba]\r\ngenre=Hard Rock\r\n");
  add(QStringLiteral("/m/1.mp3"), QStringLiteral("Abba"), QStringLiteral("Pop"));
  add(QStringLiteral("/m/2.mp3"), QStringLiteral("Abba"), QStringLiteral("Rock"));
  add(QStringLiteral("/m/3.mp3"), QStringLiteral("Beck"), QStringLiteral("17"));
  add(QStringLiteral("/m/4.mp3"), QStringLiteral("Beck"), QStringLiteral("Folk"));
  modDB::Generate_ArtistGenreInfo();
  const QString file = modDB::artistGenreFile();
  // Pop is new and goes to the end. Rock is not added, since "Hard Rock" already contains it.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Abba"), QStringLiteral("genre"), file), QStringLiteral("Hard Rock,Pop"));
  // The genre "17" is a bare number and is left out, so Folk stands alone without a comma before
  // it.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Beck"), QStringLiteral("genre"), file), QStringLiteral("Folk"));
}

// Genres that differ only in case are one genre, spelt as its first row spells it; the genres are
// taken in the order of their first rows, whatever the order of an artist's own rows.
TEST_F(UpkeepTest, ArtistGenreFileTakesEachGenreOnceAsItsFirstRowSpellsIt) {
  // Numbers the file names, so that each row gets a path of its own.
  int n = 0;
  auto add = [&](const QString& artist, const QString& genre) {
    RecordInfo r;
    r.file = QStringLiteral("/m/%1.mp3").arg(++n);
    r.artist = artist;
    r.genre = genre;
    modDB::Add_File(r);
  };
  add(QStringLiteral("Abba"), QStringLiteral("rock"));
  add(QStringLiteral("Abba"), QStringLiteral("rock"));
  // Dido's Jazz is stored before Dido's Rock, but the genre rock first appears in an earlier row,
  // of Abba. That is why Dido's list below reads "rock,Jazz".
  add(QStringLiteral("Dido"), QStringLiteral("Jazz"));
  add(QStringLiteral("Cher"), QStringLiteral("ROCK"));
  add(QStringLiteral("Dido"), QStringLiteral("Rock"));
  add(QStringLiteral("Abba"), QStringLiteral("Jazz"));
  // An empty genre must add nothing: Cher's list stays at "rock".
  add(QStringLiteral("Cher"), QString());
  add(QString(), QStringLiteral("Blues"));
  modDB::Generate_ArtistGenreInfo();
  const QString file = modDB::artistGenreFile();
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Abba"), QStringLiteral("genre"), file), QStringLiteral("rock,Jazz"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Cher"), QStringLiteral("genre"), file), QStringLiteral("rock"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Dido"), QStringLiteral("genre"), file), QStringLiteral("rock,Jazz"));
}

TEST_F(UpkeepTest, RescansCopyOneTagFieldAndNeverWriteTheFiles) {
  // The tags cover three situations: values that can be used once tidied, values that cannot, and
  // a genre number beyond the table. The rows start with genre "x" and year 1, so an untouched
  // column is easy to recognise.
  Mp3Tags seven;
  seven.track = QStringLiteral("7");
  seven.genre = QStringLiteral("17");
  seven.year = QStringLiteral(" 1999 ");
  Mp3Tags none;
  none.genre = QStringLiteral("Rock");
  none.year = QStringLiteral("99");
  Mp3Tags outOfTable;
  outOfTable.genre = QStringLiteral("148");
  const QString a = mp3(QStringLiteral("a.mp3"), seven);
  // The slash parts folder and file: the file is "30 b.mp3" in the folder "Disc 12". With no track
  // number in the tag, the 30 is to be used and the 12 is not.
  const QString b = mp3(QStringLiteral("Disc 12/30 b.mp3"), none);
  // The folders' digit pairs number no track.
  const QString c = mp3(QStringLiteral("Disc 12/2004/c.mp3"), outOfTable);
  const int ida = addRow(a, QStringLiteral("x"), 1);
  const int idb = addRow(b, QStringLiteral("x"), 1);
  const int idc = addRow(c, QStringLiteral("x"), 1);
  // A row whose file was never written. The rescans must get past it and still count it, as the "4
  // of 4" below shows.
  const int missing = addRow(root.file(QStringLiteral("music/gone 09.mp3")), QStringLiteral("x"), 1);
  QFile fa(a);
  ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
  // The bytes are kept to show at the end that the rescans only read the file.
  const QByteArray bytesA = fa.readAll();
  fa.close();

  ScanRecorder seen;
  modDB::set_FileTrackNumbers(modDB::RescanTrackNumbers);
  EXPECT_EQ(column(ida, QStringLiteral("tracknumber")).toInt(), 7);
  EXPECT_EQ(column(idb, QStringLiteral("tracknumber")).toInt(), 30);  // from the file name
  // Nothing in the tag or the name: no number, neither another track's nor a folder's.
  EXPECT_EQ(column(idc, QStringLiteral("tracknumber")).toInt(), 0);
  EXPECT_TRUE(seen.status.contains(QStringLiteral("Updating Tracknumbers 4 of 4")));
  EXPECT_EQ(seen.status.last(), QStringLiteral("Done Updating Database 4 Files."));

  // The number 17 is replaced by the entry at position 17, counted from zero, of the genre list.
  // The text "Rock" and the number 148 both leave the "x" in place.
  modDB::set_FileTrackNumbers(modDB::RescanGenres);
  EXPECT_EQ(column(ida, QStringLiteral("genre")).toString(), genres::GenreList().split(u'|').at(17));
  EXPECT_EQ(column(idb, QStringLiteral("genre")).toString(), QStringLiteral("x"));
  EXPECT_EQ(column(idc, QStringLiteral("genre")).toString(), QStringLiteral("x"));

  // " 1999 " is taken without its spaces. The two-digit 99 is not taken as a year, and the missing
  // file keeps its 1.
  modDB::set_FileTrackNumbers(modDB::RescanYears);
  EXPECT_EQ(column(ida, QStringLiteral("year")).toInt(), 1999);
  EXPECT_EQ(column(idb, QStringLiteral("year")).toInt(), 1);
  EXPECT_EQ(column(missing, QStringLiteral("year")).toInt(), 1);

  ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
  EXPECT_EQ(fa.readAll(), bytesA);
}

// Three places to look at: lyrics beside the song, lyrics in the separate lyrics folder, and
// lyrics that are there but empty. Names are written in differing case, which matters where the
// file system tells case apart.
TEST_F(UpkeepTest, LyricsFilesAreFoundWhateverTheirCaseAndListed) {
  const QString beside = mp3(QStringLiteral("Song.MP3"), Mp3Tags{});
  root.write(QStringLiteral("music/SONG.lrc"), "[00:01]la");
  const QString other = mp3(QStringLiteral("Other.mp3"), Mp3Tags{});
  root.write(QStringLiteral("lyrics/other.LRC"), "[00:01]la");
  const QString emptyLyrics = mp3(QStringLiteral("quiet.mp3"), Mp3Tags{});
  root.write(QStringLiteral("music/quiet.lrc"), "");
  const QString plain = mp3(QStringLiteral("plain.mp3"), Mp3Tags{});

  EXPECT_EQ(modGeneral::Get_LyricFile(beside), root.file(QStringLiteral("music/SONG.lrc")));
  EXPECT_EQ(modGeneral::Get_LyricFile(other), root.file(QStringLiteral("lyrics/other.LRC")));
  // A lyrics file without content counts as none.
  EXPECT_TRUE(modGeneral::Get_LyricFile(emptyLyrics).isEmpty());

  // The entries are evaluated from left to right, so ids[0] belongs to the song with lyrics beside
  // it and ids[2] to the one with the empty file.
  const int ids[] = {addRow(beside), addRow(other), addRow(emptyLyrics), addRow(plain)};
  ScanRecorder seen;
  // The result counts the tracks that newly got a lyrics file: the first two.
  EXPECT_EQ(modDB::Set_lyricFile(), 2);
  EXPECT_EQ(column(ids[0], QStringLiteral("lyricfile")).toString(), root.file(QStringLiteral("music/SONG.lrc")));
  EXPECT_EQ(column(ids[2], QStringLiteral("lyricfile")).toString(), QString());
  EXPECT_EQ(seen.displays, 1);
  // The two tracks found plus the unused first slot. The check is fatal, so nothing further is
  // tested on a wrong list.
  ASSERT_EQ(modDB::ResultRecords.size(), 3);
  EXPECT_TRUE(seen.status.contains(QStringLiteral("Found Lyrics: 2")));
  // A second scan finds nothing new; the stored files still list.
  EXPECT_EQ(modDB::Set_lyricFile(), 0);
  EXPECT_EQ(modDB::ResultRecords.size(), 3);
}

// Files written from the same tags have the same content and so the same CRC. This gives a group
// of three and a group of two, under different folders.
TEST_F(UpkeepTest, CRCsAreFilledInWithUseCRCAndDuplicatesComeGroupedWithoutEmptyOnes) {
  Mp3Tags t;
  t.title = QStringLiteral("same");
  const QString one = mp3(QStringLiteral("one.mp3"), t);
  const QString copy1 = mp3(QStringLiteral("x/one.mp3"), t);
  const QString copy2 = mp3(QStringLiteral("y/one.mp3"), t);
  t.title = QStringLiteral("other");
  const QString other = mp3(QStringLiteral("other.mp3"), t);
  const QString twin = mp3(QStringLiteral("z/other.mp3"), t);
  const int ids[] = {addRow(one), addRow(copy1), addRow(copy2), addRow(other), addRow(twin)};
  // Two files the clean-up sees, then deleted.
  const QStringList gone{mp3(QStringLiteral("gone-a.mp3"), t), mp3(QStringLiteral("gone-b.mp3"), t)};
  // These two share their tags with the second group. Their rows must be gone before the
  // duplicates are counted, or that group would have four members.
  for (const QString& file : gone) addRow(file);
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), root.file(QStringLiteral("music/")));

  // The clean-up computes CRCs only with "usecrc" on.
  app::settings.UseCRCEnabled = false;
  // With the setting off, the first run must leave the crc Null while the files are still there.
  modDB::CleanUp_Database();
  EXPECT_TRUE(column(ids[0], QStringLiteral("crc")).isNull());
  // Deleted between the two runs, so the second one has both jobs: fill in CRCs and drop the rows
  // of these files.
  for (const QString& file : gone) ASSERT_TRUE(QFile::remove(file));
  app::settings.UseCRCEnabled = true;
  modDB::CleanUp_Database();
  const QString crc = column(ids[0], QStringLiteral("crc")).toString();
  EXPECT_EQ(crc, modCRC::fileCRCText(one));
  // The stored text is in upper case and, as the next check shows, has no leading zero.
  EXPECT_EQ(crc, crc.toUpper());
  EXPECT_FALSE(crc.startsWith(u'0'));
  EXPECT_EQ(modDB::Get_RecordCount(), 5);  // the rows of vanished files went
  EXPECT_EQ(modCRC::Get_CRC(QString::number(ids[1])), crc);
  EXPECT_EQ(modCRC::Get_CRC(QStringLiteral("12345")), QString());
  // Taken as a condition, this text would match each row of the table. The empty answer shows that
  // it is refused because it is not a number.
  EXPECT_EQ(modCRC::Get_CRC(QStringLiteral("1 or 1=1")), QString());

  // Two rows whose files were missing when their CRC was stored share the empty text.
  const int emptyA = addRow(root.file(QStringLiteral("music/gone-c.mp3")));
  const int emptyB = addRow(root.file(QStringLiteral("music/gone-d.mp3")));
  modCRC::Update_FileCRC(emptyA, root.file(QStringLiteral("music/gone-c.mp3")));
  modCRC::Update_FileCRC(emptyB, root.file(QStringLiteral("music/gone-d.mp3")));
  EXPECT_EQ(column(emptyA, QStringLiteral("crc")).toString(), QString());
  // toString() is empty for a Null too, so this second check is needed to show that an empty text
  // was stored.
  EXPECT_FALSE(column(emptyA, QStringLiteral("crc")).isNull());

  // Seven rows are on display now: the five files and the two missing ones.
  modDB::Get_SQLResults(QStringLiteral("select * from mytable"));
  const QString view = modDB::CurrentViewSQL;
  ScanRecorder seen;
  // Three copies and two twins make 5. The two rows with an empty crc are equal as well but must
  // not be counted.
  EXPECT_EQ(modDB::Find_Duplicates(), 5);
  ASSERT_EQ(seen.listItems.size(), 5);
  EXPECT_EQ(seen.clears, 1);
  // Groups are adjacent: the three copies together, the two others together.
  QStringList crcsInOrder;
  for (const RecordInfo& r : seen.listItems) crcsInOrder << modCRC::Get_CRC(QString::number(r.id));
  EXPECT_EQ(crcsInOrder.count(crc), 3);
  // With three occurrences, a distance of two between the first and the last leaves no room for
  // another track in between.
  EXPECT_EQ(crcsInOrder.indexOf(crc) + 2, crcsInOrder.lastIndexOf(crc));
  EXPECT_EQ(modDB::CurrentViewSQL, view);
  // The seven rows of the view and the first slot: the duplicates went to the list on display, not
  // into the stored view.
  EXPECT_EQ(modDB::ResultRecords.size(), 8);

  // Without duplicates nothing is listed and the list stays.
  modDB::MusicDB.execute(QStringLiteral("delete * from mytable where id <> ") + QString::number(ids[0]));
  // The recorder adds up its counts, so the earlier clear has to be taken out first.
  seen.clears = 0;
  EXPECT_EQ(modDB::Find_Duplicates(), 0);
  EXPECT_EQ(seen.clears, 0);

  // Update_CRCs with all recomputes every row; without it rows with a CRC stay.
  modDB::MusicDB.execute(QStringLiteral("update mytable set crc = 'STALE'"));
  // 'STALE' is a wrong CRC but not a missing one, so this run leaves it.
  modCRC::Update_CRCs(false);
  EXPECT_EQ(column(ids[0], QStringLiteral("crc")).toString(), QStringLiteral("STALE"));
  modCRC::Update_CRCs(true);
  EXPECT_EQ(column(ids[0], QStringLiteral("crc")).toString(), crc);
  // One row is left after the delete above, hence the count of 1.
  EXPECT_EQ(seen.status.last(), QStringLiteral("Done Updating CRC's of  1 Files."));
}

}  // namespace

namespace {

TEST_F(UpkeepTest, ValueListCachesSkipNullsTrimGenresAndFavouritesAreDistinct) {
  // The artist is a QVariant so that it can be Null, which the text field of RecordInfo cannot
  // express; it is therefore written by an update afterwards. It is pasted between apostrophes, so
  // it must not contain one itself.
  auto add = [&](const QString& file, const QVariant& artist, const QString& album, const QString& genre) {
    RecordInfo r;
    r.file = file;
    r.album = album;
    r.genre = genre;
    r.year = 2004;
    const int id = modDB::Add_File(r);
    modDB::MusicDB.execute(QStringLiteral("update mytable set artist = ") +
                           (artist.isValid() ? QStringLiteral("'") + artist.toString() + u'\'' : QStringLiteral("Null")) +
                           QStringLiteral(" where id = ") + QString::number(id));
    return id;
  };
  // The two tracks of artist B differ in what must be tidied: a genre with spaces around it, and a
  // genre of nothing but spaces together with an empty album.
  const int b1 = add(QStringLiteral("/m/1.mp3"), QStringLiteral("B"), QStringLiteral("One"), QStringLiteral(" Rock "));
  const int b2 = add(QStringLiteral("/m/2.mp3"), QStringLiteral("B"), QString(), QStringLiteral("   "));
  add(QStringLiteral("/m/3.mp3"), QStringLiteral("A"), QStringLiteral("One"), QStringLiteral("Top 10"));
  add(QStringLiteral("/m/4.mp3"), QVariant(), QStringLiteral("Two"), QStringLiteral("Top 10"));

  modDB::Get_TreeviewData();
  // Each entry in these files ends in a line break, so splitting leaves one empty text at the end,
  // which the expected lists include.
  auto lines = [&](const QString& name) {
    return QString::fromUtf8(root.read(QStringLiteral("dat/") + name)).split(QStringLiteral("\r\n"));
  };
  // B comes once although it has two tracks, and before A, so the values stand in the order of the
  // rows and not of the alphabet. The Null artist gives no entry.
  EXPECT_EQ(lines(QStringLiteral("artist.dat")), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QString()}));
  EXPECT_TRUE(lines(QStringLiteral("album.dat")).contains(QString()));  // the empty album gives an empty line
  EXPECT_EQ(lines(QStringLiteral("year.dat")), (QStringList{QStringLiteral("2004"), QString()}));
  // Spaces around a genre are cut off and a genre of spaces alone is dropped, while "Top 10" is
  // kept: digits within a name do not make it a number.
  EXPECT_EQ(lines(QStringLiteral("genre.dat")), (QStringList{QStringLiteral("Rock"), QStringLiteral("Top 10"), QString()}));
  // No track is a favourite yet, so these four must be empty.
  for (const char* field : {"artist", "genre", "album", "year"})
    EXPECT_TRUE(root.read(QStringLiteral("dat/favorite_%1.dat").arg(QLatin1String(field))).isEmpty()) << field;

  // Both favourites are by B, so the artist must be written once and not once per track.
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set fav = 1 where id in (") + QString::number(b1) +
                         u',' + QString::number(b2) + u')');
  modDB::Get_FavoriteArtists();
  EXPECT_EQ(root.read(QStringLiteral("dat/favorite_artist.dat")), QByteArray("B\r\n"));
  // The second favourite has an empty album, which gives no line here.
  EXPECT_EQ(root.read(QStringLiteral("dat/favorite_album.dat")), QByteArray("One\r\n"));
}

}  // namespace

// The restore of the statistics file: matching lines to tracks after a move, what is skipped,
// what is counted, and the round trip through the backup.

#include "exports/modExport.h"
#include "exports/modExportFavs.h"
#include "core/LibraryDisks.h"
#include "library/modCRC.h"
#include "library/modDB_Disks.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "library/modGeneralLibrary.h"
#include "playback/modPlaylist_MyPlaylist.h"
#include "tests/exports/ExportFixture.h"
#include "tests/support/FailingDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMap>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <tuple>

namespace {

using namespace testing_support;

TEST(StatsLineTest, ReadsTheSixFieldsOrRefusesTheLine) {
  modExportFavs::StatsLine s;
  ASSERT_TRUE(modExportFavs::parseStatsLine(QStringLiteral("\"/m/a \"\"b\"\".mp3\",\"AB12\",1,2,3,40"), s));
  EXPECT_EQ(s.path, QStringLiteral("/m/a \"b\".mp3"));
  EXPECT_EQ(s.crc, QStringLiteral("AB12"));
  EXPECT_EQ((std::vector<int>{s.fav, s.mood, s.rating, s.playcount}), (std::vector<int>{1, 2, 3, 40}));
  for (const char* bad : {"\"/m/a.mp3\",\"\",1,2,3", "\"/m/a.mp3\",\"\",1,2,x,4", "\"/m/a.mp3\",\"\",1,7,3,4",
                          "\"/m/a.mp3\",\"\",1,2,-1,4", "/m/a.mp3,\"\",1,2,3,4", "\"/m/a.mp3,1,2,3,4",
                          "\"/m/a.mp3\",\"\",1,2,3.5,4"})
    EXPECT_FALSE(modExportFavs::parseStatsLine(QString::fromUtf8(bad), s)) << bad;
}

TEST(PathBelowVolumeTest, TheTailBelowTheMountPoint) {
  const QStringList mounts{QStringLiteral("/"), QStringLiteral("/media/u/NEW/"), QStringLiteral("/data/"),
                           QStringLiteral("/data/music/")};
  struct Case {
    QString path, tail;
  };
  const Case cases[] = {
      {QStringLiteral("/media/u/NEW/Music/a.mp3"), QStringLiteral("/Music/a.mp3")},
      {QStringLiteral("/media/u/OLD/Music/a.mp3"), QStringLiteral("/Music/a.mp3")},
      {QStringLiteral("/run/media/u/OLD/Music/a.mp3"), QStringLiteral("/Music/a.mp3")},
      {QStringLiteral("/mnt/disk/Music/a.mp3"), QStringLiteral("/Music/a.mp3")},
      {QStringLiteral("/data/music/x/a.mp3"), QStringLiteral("/x/a.mp3")},
      {QStringLiteral("/home/u/Music/a.mp3"), QStringLiteral("/home/u/Music/a.mp3")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modExportFavs::pathBelowVolume(c.path, mounts), c.tail) << c.path.toStdString();
}

class RestoreTest : public ExportTest {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    modExportFavs::setMountPointSource([] { return QStringList{QStringLiteral("/"), QStringLiteral("/media/u/NEW/")}; });
  }
  void TearDown() override {
    modExportFavs::setMountPointSource({});
    modExportFavs::setEventsWatcher({});
    ExportTest::TearDown();
  }
  void statsFile(const QString& text) { root.write(QStringLiteral("db/tester_stats.txt"), text.toUtf8()); }
  // fav, mood, rating, playcount of the track.
  std::vector<int> statsOf(int id) {
    db::Recordset rs = modDB::MusicDB.openRecordset(
        QStringLiteral("select s.fav, m.mood, s.rating, s.playcount from mytable m inner join tester_statstable s "
                       "on m.id = s.id where m.id = %1")
            .arg(id));
    if (rs.eof()) return {};
    return {rs.value(0).toInt(), rs.value(1).toInt(), rs.value(2).toInt(), rs.value(3).toInt()};
  }
  QString lastBox() const { return dialogs.prompts().empty() ? QString() : dialogs.prompts().back().text; }
};

TEST_F(RestoreTest, LinesFindTheirTracksAfterAMove) {
  const QString neu = QStringLiteral("/media/u/NEW/Music/");
  const int moved = addTrack({neu + QStringLiteral("a.mp3")});
  const int twinA = addTrack({neu + QStringLiteral("x/twin.mp3")});
  const int twinB = addTrack({QStringLiteral("/media/u/NEW/Old/Music/x/twin.mp3")});
  const int odd = addTrack({neu + QStringLiteral("Rock'n Roll [Live] #1.mp3")});
  const int byCrc = addTrack({neu + QStringLiteral("renamed.mp3"), {}, {}, {}, 0, {}, 0, 0, 0, 0, QStringLiteral("C0FFEE")});
  const int likeMatch = addTrack({neu + QStringLiteral("Rock'n Roll [Live] X1.mp3")});
  const int noStats = addTrack({neu + QStringLiteral("nostats.mp3")});
  modDB::MusicDB.execute(QStringLiteral("delete from tester_statstable where id = %1").arg(noStats));
  const QString old = QStringLiteral("/media/u/OLD/Music/");
  statsFile(QStringLiteral("\"") + old + QStringLiteral("A.MP3\",\"\",1,2,3,4\r\n") +           // moved, other case
            QStringLiteral("\"") + old + QStringLiteral("x/twin.mp3\",\"\",1,1,1,1\r\n") +      // fits two rows
            QStringLiteral("\"") + old + QStringLiteral("gone.mp3\",\"\",1,1,1,1\r\n") +        // not in the library
            QStringLiteral("\"") + old + QStringLiteral("Rock'n Roll [Live] #1.mp3\",\"\",0,6,6,9\r\n") +
            QStringLiteral("\"") + old + QStringLiteral("was-named.mp3\",\"c0ffee\",1,0,5,2\r\n") +  // by its CRC
            QStringLiteral("\"") + old + QStringLiteral("nostats.mp3\",\"\",1,3,2,8\r\n") +
            QStringLiteral("\"") + old + QStringLiteral("broken.mp3\",\"\",1,9,2,8\r\n") +      // mood out of range
            QStringLiteral("not a line\r\n\r\n"));

  const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.applied, 4);
  EXPECT_EQ(r.unreadable, 2);
  EXPECT_EQ(statsOf(moved), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(statsOf(twinA), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(statsOf(twinB), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(statsOf(odd), (std::vector<int>{0, 6, 6, 9}));
  EXPECT_EQ(statsOf(likeMatch), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(statsOf(byCrc), (std::vector<int>{1, 0, 5, 2}));
  EXPECT_EQ(statsOf(noStats), (std::vector<int>{1, 3, 2, 8}));
  EXPECT_EQ(lastBox(), QStringLiteral("User Stats Updated: 4 User Settings Imported\r\n"
                                      "2 lines could not be read and were skipped.\r\n\r\n"
                                      "2 lines matched no track of the library, or several:\r\n") +
                          old + QStringLiteral("x/twin.mp3\r\n") + old +
                          QStringLiteral("gone.mp3\r\n\r\n"
                                         "3 lines went only to tracks whose files are not there now: the tracks keep "
                                         "them for when the files are back."));

  // A second run changes nothing more.
  const std::vector<int> before = statsOf(moved);
  EXPECT_EQ(modExportFavs::Restore_UserSettings().applied, 4);
  EXPECT_EQ(statsOf(moved), before);
  EXPECT_EQ(queryInt(QStringLiteral("select count(*) from tester_statstable")), 7);
}

// A line goes to its own track: by its path; where that path is gone, by the CRC it carries
// (worked out for a track the library has none for); never by its file name alone. A track
// keeps its own statistics unless a line names it, and its own line beats a line that names it
// by CRC, in whatever order they come. Every file is on the test's own disk, which tells its name,
// so that a file the library saw there and is not there now is gone.
TEST_F(RestoreTest, ALineGoesToItsOwnTrackNeverToAnotherOfItsName) {
  const QString gone = root.file(QStringLiteral("gone/"));
  if (!librarydisks::diskOf(root.file(QString())).named())
    GTEST_SKIP() << "the test's folder is on a disk that tells this user no name: no file on it is known gone";
  const auto crcOf = [](const QString& file) { return modCRC::fileCRCText(file); };
  struct Track {
    const char* file;   // below the test's folder; a whole path: a row kept, its disk not there now
    QByteArray bytes;   // the file's (or, kept, the file's on its disk); empty: a row whose file is gone
    bool crcStored;     // the library holds the file's CRC
    std::vector<int> own;  // fav, mood, rating, playcount before the restore
  };
  struct Line {
    const char* path;  // below the test's folder
    const char* crcOf; // the track whose file's CRC the line carries (nullptr: the text as is)
    const char* crc;
    std::vector<int> values;
  };
  struct Case {
    const char* name;
    std::vector<Track> tracks;
    std::vector<Line> lines;
    std::vector<std::vector<int>> after;  // each track's statistics after the restore
    int keptOnly = 0;  // lines that went only to tracks whose files are not there
  };
  const Case cases[] = {
      {"another album's track of the same name with another CRC",
       {{"music/AlbumA/01.mp3", "aaaa", true, {0, 0, 1, 2}}},
       {{"gone/AlbumB/01.mp3", nullptr, "1234ABCD", {1, 3, 5, 250}}},
       {{0, 0, 1, 2}}},
      {"the same, the library without the track's CRC",
       {{"music/AlbumA/01.mp3", "aaaa", false, {0, 0, 1, 2}}},
       {{"gone/AlbumB/01.mp3", nullptr, "1234ABCD", {1, 3, 5, 250}}},
       {{0, 0, 1, 2}}},
      {"a line without a CRC whose folder is gone",
       {{"music/AlbumA/01.mp3", "aaaa", true, {0, 0, 1, 2}}},
       {{"gone/AlbumA/01.mp3", nullptr, "", {1, 3, 5, 250}}},
       {{0, 0, 1, 2}}},
      {"names repeating across albums after a move, found by their CRCs",
       {{"moved/A/01.mp3", "a1", false, {}}, {"moved/B/01.mp3", "b1", true, {}}, {"moved/C/01.mp3", "c1", false, {}},
        {"moved/A/02.mp3", "a2", false, {}}},
       {{"gone/A/01.mp3", "moved/A/01.mp3", nullptr, {1, 1, 1, 11}},
        {"gone/B/01.mp3", "moved/B/01.mp3", nullptr, {0, 2, 2, 12}},
        {"gone/C/01.mp3", "moved/C/01.mp3", nullptr, {1, 3, 3, 13}},
        {"gone/A/02.mp3", "moved/A/02.mp3", nullptr, {0, 4, 4, 14}}},
       {{1, 1, 1, 11}, {0, 2, 2, 12}, {1, 3, 3, 13}, {0, 4, 4, 14}}},
      {"a row of the line's path whose file is gone, and the track moved",
       {{"gone/song.mp3", "", false, {}}, {"moved/song.mp3", "s", false, {}}},
       {{"gone/song.mp3", "moved/song.mp3", nullptr, {1, 2, 3, 4}}},
       {{0, 0, 0, 0}, {1, 2, 3, 4}}},
      {"a track's own line beats a line that names it by CRC, whatever their order",
       {{"music/x.mp3", "x", true, {}}, {"music/y.mp3", "y", true, {}}},
       {{"music/x.mp3", nullptr, "", {0, 1, 1, 1}},
        {"gone/x.mp3", "music/x.mp3", nullptr, {1, 6, 6, 66}},
        {"gone/y.mp3", "music/y.mp3", nullptr, {1, 5, 5, 55}},
        {"music/y.mp3", nullptr, "", {0, 2, 2, 2}}},
       {{0, 1, 1, 1}, {0, 2, 2, 2}}},
      {"two tracks with the line's bytes: neither",
       {{"moved/a/twin.mp3", "t", true, {0, 0, 1, 1}}, {"moved/b/twin.mp3", "t", true, {0, 0, 2, 2}}},
       {{"gone/twin.mp3", "moved/a/twin.mp3", nullptr, {1, 1, 6, 9}}},
       {{0, 0, 1, 1}, {0, 0, 2, 2}}},
      {"a bare name below a volume is not a path below another",
       {{"music/Other/01.mp3", "o", true, {0, 0, 1, 2}}},
       {{"/media/u/OLD/01.mp3", nullptr, "FFFF", {1, 3, 5, 50}}},
       {{0, 0, 1, 2}}},
      // A line's own row kept (its disk away): the line stays with it, and the one track the user
      // can play that has the line's bytes (the song moved) takes it too, unless a line of its
      // own names it.
      {"a kept row's line reaches the moved track with its bytes",
       {{"/media/u/AWAY/Album/01.mp3", "k1", false, {0, 0, 1, 1}}, {"moved/Album/01.mp3", "k1", false, {}}},
       {{"/media/u/AWAY/Album/01.mp3", "moved/Album/01.mp3", nullptr, {1, 2, 3, 4}}},
       {{1, 2, 3, 4}, {1, 2, 3, 4}}},
      {"the moved track's own line beats the kept row's, whatever their order",
       {{"/media/u/AWAY/a.mp3", "a", false, {}}, {"moved/a.mp3", "a", true, {}},
        {"/media/u/AWAY/b.mp3", "b", false, {}}, {"moved/b.mp3", "b", true, {}}},
       {{"moved/a.mp3", nullptr, "", {0, 5, 5, 5}},
        {"/media/u/AWAY/a.mp3", "moved/a.mp3", nullptr, {1, 2, 3, 4}},
        {"/media/u/AWAY/b.mp3", "moved/b.mp3", nullptr, {1, 1, 1, 1}},
        {"moved/b.mp3", nullptr, "", {0, 6, 6, 6}}},
       {{1, 2, 3, 4}, {0, 5, 5, 5}, {1, 1, 1, 1}, {0, 6, 6, 6}},
       2},
      {"two tracks the user can play with the line's bytes: neither",
       {{"/media/u/AWAY/t.mp3", "t", false, {}}, {"moved/x/t.mp3", "t", true, {0, 0, 2, 2}},
        {"moved/y/t.mp3", "t", true, {0, 0, 3, 3}}},
       {{"/media/u/AWAY/t.mp3", "moved/x/t.mp3", nullptr, {1, 6, 6, 9}}},
       {{1, 6, 6, 9}, {0, 0, 2, 2}, {0, 0, 3, 3}},
       1},
      {"another kept row with the line's bytes is not a track the user can play",
       {{"/media/u/AWAY/k.mp3", "k", false, {}}, {"/media/u/AWAY2/k.mp3", "k", true, {0, 0, 2, 2}}},
       {{"/media/u/AWAY/k.mp3", "/media/u/AWAY2/k.mp3", nullptr, {1, 4, 4, 4}}},
       {{1, 4, 4, 4}, {0, 0, 2, 2}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modDB::MusicDB.execute(QStringLiteral("delete from tester_statstable"));
    modDB::MusicDB.execute(QStringLiteral("delete from mytable"));
    QDir(root.file(QStringLiteral("music"))).removeRecursively();
    QDir(root.file(QStringLiteral("moved"))).removeRecursively();
    QDir(root.file(QStringLiteral("gone"))).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("music"))));
    std::vector<int> ids;
    QMap<QString, QString> crcs;
    for (const Track& t : c.tracks) {
      const bool kept = t.file[0] == '/';
      const QString file = kept ? QString::fromUtf8(t.file) : root.file(QString::fromUtf8(t.file));
      if (!t.bytes.isEmpty()) {
        const QString written = root.write(kept ? QStringLiteral("away") : QString::fromUtf8(t.file), t.bytes);
        crcs[QString::fromUtf8(t.file)] = crcOf(written);
      }
      TrackRow row{file};
      if (t.crcStored) row.crc = crcs[QString::fromUtf8(t.file)];
      if (!t.own.empty()) {
        row.fav = t.own[0];
        row.mood = t.own[1];
        row.rating = t.own[2];
        row.playcount = t.own[3];
      }
      ids.push_back(addTrack(row));
      // A row whose file is gone was seen on the test's disk once: the library knows its disk.
      if (t.bytes.isEmpty()) {
        root.write(QString::fromUtf8(t.file), "x");
        modDB::Remember_FileDisks({file});
        ASSERT_TRUE(QFile::remove(file));
      }
    }
    QDir(gone).removeRecursively();
    QString text;
    for (const Line& l : c.lines) {
      const QString path = QString::fromUtf8(l.path).startsWith(u'/') ? QString::fromUtf8(l.path)
                                                                      : root.file(QString::fromUtf8(l.path));
      const QString crc = l.crcOf ? crcs.value(QString::fromUtf8(l.crcOf)) : QString::fromUtf8(l.crc);
      ASSERT_TRUE(!l.crcOf || !crc.isEmpty()) << l.path;
      text += QStringLiteral("\"%1\",\"%2\",%3,%4,%5,%6\r\n")
                  .arg(path, crc)
                  .arg(l.values[0])
                  .arg(l.values[1])
                  .arg(l.values[2])
                  .arg(l.values[3]);
    }
    statsFile(text);
    const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(statsOf(ids[i]), c.after[i]) << c.tracks[i].file;
    EXPECT_EQ(r.keptOnlyLines, c.keptOnly);
    if (c.keptOnly == 1)
      EXPECT_TRUE(lastBox().endsWith(QStringLiteral("\r\n\r\n1 line went only to a track whose file is not there now: "
                                                    "the track keeps it for when the file is back.")))
          << qPrintable(lastBox());
  }
  ASSERT_FALSE(QFileInfo::exists(gone));
}

// A file written by several backups over one another names a track many times: the box counts
// the lines restored as lines, and says how many tracks took them.
TEST_F(RestoreTest, LinesAreCountedAsLinesAndTracksAsTracks) {
  QString file;
  for (int i = 0; i < 3; ++i) addTrack({QStringLiteral("/media/u/NEW/Music/%1.mp3").arg(i)});
  for (int round = 0; round < 50; ++round)
    for (int i = 0; i < 3; ++i) file += QStringLiteral("\"/media/u/OLD/Music/%1.mp3\",\"\",1,2,3,4\r\n").arg(i);
  statsFile(file);
  const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
  EXPECT_EQ(r.appliedLines, 150);
  EXPECT_EQ(r.applied, 3);
  // No track's file is there: the lines are counted as such, every one.
  EXPECT_EQ(lastBox(), QStringLiteral("User Stats Updated: 150 User Settings Imported into 3 tracks\r\n\r\n"
                                      "150 lines went only to tracks whose files are not there now: the tracks keep "
                                      "them for when the files are back."));
}

// Paths match whatever their case, as Qt folds it: plain ASCII and other letters alike, with
// no special casing ("ß" is not "SS", the Turkish dotted and dotless i are letters of their own,
// the Kelvin sign is a k).
TEST_F(RestoreTest, CaseFoldingOfTheTailIsQtsSimpleFolding) {
  struct Case {
    const char* row;   // the track's name in the library
    const char* line;  // the name in the statistics file
    bool matches;
  };
  const Case cases[] = {
      {"Plain.mp3", "pLAIN.MP3", true},
      {"\xC3\x84pfel.mp3", "\xC3\xA4PFEL.mp3", true},             // Ä / ä
      {"Stra\xC3\x9F" "e.mp3", "STRASSE.mp3", false},               // ß
      {"Gro\xC3\x9F.mp3", "GRO\xC3\x9F.MP3", true},
      {"Istanbul.mp3", "\xC4\xB1stanbul.mp3", false},               // dotless ı
      {"Izmir.mp3", "izmir.mp3", true},
      {"\xC4\xB0zmit.mp3", "izmit.mp3", false},                     // dotted İ
      {"Kelvin.mp3", "\xE2\x84\xAA" "ELVIN.mp3", true},            // the Kelvin sign
      {"\xE2\x84\xAA" "ilo.mp3", "kilo.mp3", true},
      {"\xF0\x90\x90\x80.mp3", "\xF0\x90\x90\xA8.MP3", true},  // Deseret, outside the BMP
  };
  QString file;
  std::vector<int> ids;
  for (const Case& c : cases) {
    ids.push_back(addTrack({QStringLiteral("/media/u/NEW/Music/") + QString::fromUtf8(c.row)}));
    file += QStringLiteral("\"/media/u/OLD/music/") + QString::fromUtf8(c.line) + QStringLiteral("\",\"\",1,2,3,4\r\n");
  }
  // The library's folder in another case too: the whole tail is compared.
  file.replace(QStringLiteral("/music/"), QStringLiteral("/MUSIC/"));
  statsFile(file);
  modExportFavs::Restore_UserSettings();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(statsOf(ids[i]), cases[i].matches ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{0, 0, 0, 0}))
        << cases[i].row << " / " << cases[i].line;
}

// Lines in the usual form and lines in any other form the reader accepts (blanks around the
// numbers, a sign, a doubled quote, Windows-1252 text) are read alike.
TEST_F(RestoreTest, EveryFormOfALineReadsAlike) {
  const QString dir = QStringLiteral("/media/u/NEW/Music/");
  const int plain = addTrack({dir + QStringLiteral("plain.mp3")});
  const int blanks = addTrack({dir + QStringLiteral("blanks.mp3")});
  const int quoted = addTrack({dir + QStringLiteral("say \"hi\".mp3")});
  const int accented = addTrack({dir + QString::fromUtf8("caf\xC3\xA9.mp3")});
  const int legacy = addTrack({dir + QString::fromUtf8("na\xC3\xAFve.mp3")});
  const int zeros = addTrack({dir + QStringLiteral("zeros.mp3")});
  root.write(QStringLiteral("db/tester_stats.txt"),
             "\"/media/u/OLD/Music/plain.mp3\",\"\",1,2,3,4\r\n"
             "\"/media/u/OLD/Music/blanks.mp3\",\"\", 1 ,\t2, +3 ,4 \n"
             "\"/media/u/OLD/Music/say \"\"hi\"\".mp3\",\"\",1,2,3,5\r"
             "\"/media/u/OLD/Music/caf\xC3\xA9.mp3\",\"\",0,1,2,6\r\n"
             "\"/media/u/OLD/Music/na\xEFve.mp3\",\"\",0,1,2,7\r\n"  // Windows-1252
             "\"/media/u/OLD/Music/zeros.mp3\",\"\",000,06,0006,0000000000008\r\n"
             "\"/media/u/OLD/Music/big.mp3\",\"\",1,2,3,99999999999\r\n"
             "\"/media/u/OLD/Music/unclosed.mp3,\"\",1,2,3,4\r\n"
             "\"\",\"\",1,2,3,4\r\n"
             " \t\r\n");
  const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
  EXPECT_EQ(r.applied, 6);
  EXPECT_EQ(r.unreadable, 3);
  EXPECT_EQ(statsOf(plain), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(statsOf(blanks), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(statsOf(quoted), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(statsOf(accented), (std::vector<int>{0, 1, 2, 6}));
  EXPECT_EQ(statsOf(legacy), (std::vector<int>{0, 1, 2, 7}));
  EXPECT_EQ(statsOf(zeros), (std::vector<int>{0, 6, 6, 8}));
}

// The bytes this process has read from files so far, as the kernel counts them.
qint64 bytesReadSoFar() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

// A large file of lines that match no track: the window's events get their turn all through the
// restore, every few hundred lines at most, and between two turns only a small part of the file
// is read (it is not read whole, nor its lines all worked through, before they run). Judged by
// counts a busy machine does not change: at each turn, the lines the restore has worked through
// and the bytes the kernel says the test's process has read.
TEST_F(RestoreTest, AFileOfUnmatchedLinesLetsTheEventsRunAllThroughIt) {
  constexpr int kLines = 1500000;
  constexpr qint64 kMostLinesBetween = 1000;
  for (int i = 1; i <= 30; ++i) addTrack({root.write(QStringLiteral("music/%1.mp3").arg(i, 2, 10, QChar(u'0')), "x")});
  qint64 fileBytes = 0;
  {
    QByteArray lines;
    char line[128];
    for (int i = 0; i < kLines; ++i)
      lines.append(line, std::snprintf(line, sizeof line, "\"/old/%d/%02d.mp3\",\"%08X\",1,2,5,9\r\n", i, i % 30 + 1,
                                       unsigned(i) * 2654435761u));
    fileBytes = lines.size();
    root.write(QStringLiteral("db/tester_stats.txt"), lines);
  }
  // A small part of the file: an eighth of it.
  const qint64 mostBytesBetween = fileBytes / 8;
  qint64 lastLines = 0, lastRead = bytesReadSoFar(), mostLines = 0, mostBytes = 0;
  ASSERT_GE(lastRead, 0) << "the kernel does not count this process's reads";
  modExportFavs::setEventsWatcher([&](qint64 linesDone) {
    const qint64 read = bytesReadSoFar();
    mostLines = std::max(mostLines, linesDone - lastLines);
    mostBytes = std::max(mostBytes, read - lastRead);
    lastLines = linesDone;
    lastRead = read;
  });
  // The window's own side: its events do run while the lines are worked through.
  int roundsWhileReading = 0;
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] { roundsWhileReading += lastLines > 0 && lastLines < kLines; });
  tick.start();
  const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
  tick.stop();
  EXPECT_EQ(r.applied, 0);
  EXPECT_EQ(r.unmatchedLines, kLines);
  EXPECT_GT(roundsWhileReading, 0);
  EXPECT_GT(lastLines, kLines - kMostLinesBetween) << "the events had no turn near the file's end";
  EXPECT_LE(mostLines, kMostLinesBetween) << "lines worked through between two turns of the events";
  EXPECT_LE(mostBytes, mostBytesBetween) << "bytes read between two turns of the events, of the file's " << fileBytes;
}

// While the restore reads a large file, the user rates two tracks (one the file names, one it does
// not) and adds a track whose CRC the library lacks to a playlist, from the window's events; then
// the restore ends, is stopped by Esc, or fails part-way (the disk of its file stops answering).
// In each, what the user stored stays: both ratings, and the CRC the playlist's entry names it by;
// the restore gives a track the rest of its line, and nothing at all when it failed. Judged by the
// test's own SQL.
TEST_F(RestoreTest, WhatTheUserStoresWhileTheRestoreRunsStays) {
  enum class End { Ends, Esc, ReadFails };
  struct Case {
    const char* name;
    End end;
  };
  const Case cases[] = {{"the restore ends", End::Ends},
                        {"Esc stops the restore", End::Esc},
                        {"the disk of the file stops answering part-way", End::ReadFails}};
  constexpr int kUnmatched = 2000000;
  // Rounds of the window's events into the restore: when the user acts, when the restore is ended.
  constexpr int kActAt = 2, kEndAt = 5;
  QByteArray unmatched;
  {
    char line[128];
    for (int i = 0; i < kUnmatched; ++i)
      unmatched.append(line, std::snprintf(line, sizeof line, "\"/old/%d/%02d.mp3\",\"%08X\",1,2,5,9\r\n", i, i % 30 + 1,
                                           unsigned(i) * 2654435761u));
  }
  app::UserPlaylistFolder = root.file(QStringLiteral("playlists/tester/"));
  const QString listFile = app::UserPlaylistFolder + QStringLiteral("myplaylist/Mine.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modDB::MusicDB.execute(QStringLiteral("delete from tester_statstable"));
    modDB::MusicDB.execute(QStringLiteral("delete from mytable"));
    QDir(root.file(QStringLiteral("playlists"))).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(app::UserPlaylistFolder + QStringLiteral("myplaylist")));
    const auto track = [&](const char* name, bool crcStored) {
      const QString file = root.write(QStringLiteral("music/") + QLatin1String(name), QByteArray(name));
      TrackRow row{file};
      if (crcStored) row.crc = modCRC::fileCRCText(file);
      return addTrack(row);
    };
    const int named = track("named.mp3", true);   // named by the file, rated by the user meanwhile
    const int rated = track("rated.mp3", true);   // rated by the user meanwhile
    const int listed = track("listed.mp3", false);  // added to a playlist meanwhile
    const int other = track("other.mp3", true);   // named by the file
    const QString music = root.file(QStringLiteral("music/"));
    const QByteArray lines = QStringLiteral("\"%1named.mp3\",\"\",1,2,2,20\r\n\"%1other.mp3\",\"\",1,3,6,30\r\n")
                                 .arg(music)
                                 .toUtf8() +
                             unmatched;
    std::optional<testing_support::FailingDisk> disk;
    QFile::remove(root.file(QStringLiteral("db/tester_stats.txt")));
    if (c.end == End::ReadFails) {
      disk.emplace(root.file(QStringLiteral("disk")), 192);
      if (!disk->whyNot().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(disk->whyNot()));
        continue;
      }
      writeBytes(root.file(QStringLiteral("disk/stats.txt")), lines);
      ASSERT_TRUE(QFile::link(root.file(QStringLiteral("disk/stats.txt")), root.file(QStringLiteral("db/tester_stats.txt"))));
    } else {
      root.write(QStringLiteral("db/tester_stats.txt"), lines);
    }
    int rounds = 0;
    bool ended = false;
    QObject target;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      ++rounds;
      if (rounds == kActAt) {
        modDB::Set_Stat(QStringLiteral("rating"), 5, named);
        modDB::Set_Stat(QStringLiteral("rating"), 4, rated);
        modPlaylist::addToMyPlaylist(modPlaylist::playListEntries({listed}), listFile);
      } else if (rounds == kEndAt) {
        if (c.end == End::Esc) {
          QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QCoreApplication::sendEvent(&target, &esc);
        } else if (c.end == End::ReadFails) {
          ended = disk->shutDown();
        }
      }
    });
    tick.start();
    const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
    tick.stop();
    ASSERT_GE(rounds, kEndAt) << "the restore was over too soon: " << qPrintable(lastBox().left(300));
    const bool restored = c.end != End::ReadFails;
    if (c.end == End::ReadFails) {
      ASSERT_TRUE(ended) << "the disk did not stop answering";
      EXPECT_TRUE(lastBox().contains(QStringLiteral("could not be read"))) << qPrintable(lastBox());
    }
    EXPECT_EQ(r.stopped, c.end == End::Esc);
    EXPECT_EQ(queryInt(QStringLiteral("select rating from tester_statstable where id = %1").arg(named)), 5);
    EXPECT_EQ(queryInt(QStringLiteral("select rating from tester_statstable where id = %1").arg(rated)), 4);
    EXPECT_EQ(statsOf(named), restored ? (std::vector<int>{1, 2, 5, 20}) : (std::vector<int>{0, 0, 5, 0}));
    EXPECT_EQ(statsOf(other), restored ? (std::vector<int>{1, 3, 6, 30}) : (std::vector<int>{0, 0, 0, 0}));
    // The playlist's entry names the track by a CRC the library holds for it.
    const QString entry = QString::fromUtf8(readBytes(listFile)).trimmed();
    const QString crc = modCRC::fileCRCText(root.file(QStringLiteral("music/listed.mp3")));
    EXPECT_EQ(entry, QStringLiteral("%1|%2").arg(listed).arg(crc));
    EXPECT_EQ(queryText(QStringLiteral("select crc from mytable where id = %1").arg(listed)), crc);
    QFile::remove(root.file(QStringLiteral("db/tester_stats.txt")));
  }
}

// While the restore reads its file, its tracks are changed by this program's own connection (as
// the window's commands write) and by another program through a connection of its own: values
// set, plays counted, a count set lower, a value written as it was, a track renamed or moved, a
// track removed. Then the restore ends, is stopped by Esc, or its final write fails part-way (the
// other program left a trigger that refuses one track's write). Whoever wrote, what changed since
// the restore began lands on top of the line: a rating, favourite or mood changed stays, plays
// counted are added to the line's count, a count set lower stays; a track renamed or moved takes
// its line where it is now. A failed write leaves each track as the change left it. Judged by the
// test's own SQL.
TEST_F(RestoreTest, WhatAnyoneChangesMeanwhileLandsOnTopOfTheRestore) {
  using Stats = std::vector<int>;  // fav, mood, rating, playcount; empty: no statistics row
  struct Track {
    int id;
    QString file;
  };
  // sql runs a statement through the other program's connection.
  using Change = std::function<void(const Track&, const std::function<void(const QString&)>& sql)>;
  struct Case {
    const char* name;
    Stats before, line;
    Change change;
    Stats after;   // the restore ended or was stopped after the line
    Stats failed;  // the restore's final write failed
  };
  const auto other = [](const char* statement) {
    return [statement](const Track& t, const std::function<void(const QString&)>& sql) {
      sql(QString::fromUtf8(statement).arg(t.id));
    };
  };
  const Case cases[] = {
      {"nothing changed", {0, 0, 1, 1}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}, {0, 0, 1, 1}},
      {"a play counted in the window", {0, 0, 0, 0}, {1, 2, 3, 2},
       [](const Track& t, auto&) { modDB::Increment_PlayCount(t.id); }, {1, 2, 3, 3}, {0, 0, 0, 1}},
      {"two plays counted by another program", {0, 0, 0, 3}, {0, 1, 1, 10},
       other("update tester_statstable set playcount = playcount + 2 where id = %1"), {0, 1, 1, 12}, {0, 0, 0, 5}},
      {"a count set lower by another program", {0, 0, 0, 5}, {0, 1, 1, 10},
       other("update tester_statstable set playcount = 1 where id = %1"), {0, 1, 1, 1}, {0, 0, 0, 1}},
      {"rating, favourite and mood set in the window", {0, 0, 2, 0}, {0, 3, 4, 9},
       [](const Track& t, auto&) {
         modDB::Set_Stat(QStringLiteral("rating"), 5, t.id);
         modDB::Set_Stat(QStringLiteral("fav"), 1, t.id);
         modDB::Update_Record(t.id, QStringLiteral("mood"), QStringLiteral("6"));
       },
       {1, 6, 5, 9}, {1, 6, 5, 0}},
      {"rating, favourite and mood set by another program", {1, 1, 1, 0}, {1, 3, 4, 9},
       other("update tester_statstable set fav = 0, rating = 6 where id = %1; update mytable set mood = 2 where id = %1"),
       {0, 2, 6, 9}, {0, 2, 6, 0}},
      {"values written as they were, or set and set back", {0, 2, 3, 4}, {1, 5, 6, 7},
       [](const Track& t, const std::function<void(const QString&)>& sql) {
         sql(QStringLiteral("update tester_statstable set rating = 3, playcount = 4 where id = %1").arg(t.id));
         modDB::Update_Record(t.id, QStringLiteral("mood"), QStringLiteral("4"));
         modDB::Update_Record(t.id, QStringLiteral("mood"), QStringLiteral("2"));
       },
       {1, 5, 6, 7}, {0, 2, 3, 4}},
      {"no statistics row at the start, one made by another program", {}, {1, 2, 3, 4},
       other("insert into tester_statstable (id, playcount, rating, fav) values (%1, 1, 5, 0)"), {1, 2, 5, 5},
       {0, 0, 5, 1}},
      {"renamed in the window, and played", {0, 0, 0, 0}, {1, 2, 3, 4},
       [](const Track& t, auto&) {
         ASSERT_TRUE(modGeneral::Rename_Mp3File(t.file, QStringLiteral("renamed %1").arg(t.id), t.id));
         ASSERT_NE(modDB::Get_FileFromID(t.id), t.file);
         modDB::Increment_PlayCount(t.id);
       },
       {1, 2, 3, 5}, {0, 0, 0, 1}},
      {"moved to another folder as the window's move stores it", {0, 0, 1, 0}, {1, 2, 3, 4},
       [](const Track& t, auto&) {
         const QString to = QFileInfo(t.file).absolutePath() + QStringLiteral("/../moved/") + QFileInfo(t.file).fileName();
         ASSERT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::rename(t.file, to));
         modDB::Update_Record(t.id, QStringLiteral("file"), QFileInfo(to).absoluteFilePath());
       },
       {1, 2, 3, 4}, {0, 0, 1, 0}},
      {"renamed by another program", {0, 0, 0, 0}, {1, 2, 3, 4},
       [](const Track& t, const std::function<void(const QString&)>& sql) {
         const QString to = t.file + QStringLiteral(".other.mp3");
         ASSERT_TRUE(QFile::rename(t.file, to));
         sql(QStringLiteral("update mytable set file = '%1' where id = %2").arg(to).arg(t.id));
       },
       {1, 2, 3, 4}, {0, 0, 0, 0}},
      {"removed from the library by another program", {0, 0, 1, 1}, {1, 2, 3, 4},
       other("delete from tester_statstable where id = %1; delete from mytable where id = %1"), {}, {}},
  };
  enum class End { Ends, Esc, WriteFails };
  const struct {
    const char* name;
    End end;
  } ends[] = {{"the restore ends", End::Ends}, {"Esc stops it", End::Esc}, {"its final write fails", End::WriteFails}};
  constexpr int kPadding = 300;  // lines of no track before the tracks' lines, and after them
  QByteArray padding;
  for (int i = 0; i < kPadding; ++i) padding += QStringLiteral("\"/old/%1.mp3\",\"\",1,1,1,1\r\n").arg(i).toUtf8();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(modDB::DatabasePath.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  const auto sql = [db](const QString& statement) {
    ASSERT_EQ(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n" << qPrintable(statement);
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.name);
    dialogs.clear();
    modDB::MusicDB.execute(QStringLiteral("delete from tester_statstable"));
    modDB::MusicDB.execute(QStringLiteral("delete from mytable"));
    QDir(root.file(QStringLiteral("music"))).removeRecursively();
    QDir(root.file(QStringLiteral("moved"))).removeRecursively();
    std::vector<Track> tracks;
    QByteArray lines;
    for (const Case& c : cases) {
      const QString file =
          root.write(QStringLiteral("music/%1.mp3").arg(tracks.size(), 2, 10, QChar(u'0')), QByteArray(c.name));
      TrackRow row{file};
      row.crc = modCRC::fileCRCText(file);
      if (!c.before.empty()) std::tie(row.fav, row.mood, row.rating, row.playcount) =
          std::tie(c.before[0], c.before[1], c.before[2], c.before[3]);
      const int id = addTrack(row);
      if (c.before.empty()) modDB::MusicDB.execute(QStringLiteral("delete from tester_statstable where id = %1").arg(id));
      tracks.push_back({id, file});
      lines += QStringLiteral("\"%1\",\"\",%2,%3,%4,%5\r\n")
                   .arg(file)
                   .arg(c.line[0])
                   .arg(c.line[1])
                   .arg(c.line[2])
                   .arg(c.line[3])
                   .toUtf8();
    }
    // The track whose write the other program refuses, when the final write fails.
    const int refused = addTrack({root.write(QStringLiteral("music/refused.mp3"), "refused")});
    lines += QStringLiteral("\"%1\",\"\",0,0,0,7777\r\n").arg(root.file(QStringLiteral("music/refused.mp3"))).toUtf8();
    statsFile(QString::fromUtf8(padding + lines + padding));
    int calls = 0;
    bool changed = false;
    QObject target;
    modExportFavs::setEventsWatcher([&](qint64 linesDone) {
      if (++calls == 1) {
        // Before the tracks' lines are read: a line names the path its track had at the start.
        ASSERT_LT(linesDone, kPadding);
        for (size_t i = 0; i < std::size(cases); ++i)
          if (cases[i].change) cases[i].change(tracks[i], sql);
        if (e.end == End::WriteFails)
          sql(QStringLiteral("create trigger refuse before update on tester_statstable when new.playcount = 7777 "
                             "begin select raise(abort, 'the disk is full'); end"));
        changed = true;
      } else if (e.end == End::Esc && linesDone > kPadding + qint64(std::size(cases)) + 1) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &esc);
      }
    });
    const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
    modExportFavs::setEventsWatcher({});
    sql(QStringLiteral("drop trigger if exists refuse"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(r.stopped, e.end == End::Esc);
    const bool failed = e.end == End::WriteFails;
    if (failed)
      EXPECT_TRUE(lastBox().startsWith(modExportFavs::notRestored())) << qPrintable(lastBox());
    else
      // Every line that found its track (the removed track's did not: it has none now), and
      // the refused track's.
      EXPECT_TRUE(lastBox().startsWith(QStringLiteral("User Stats Updated: %1 User Settings Imported\r\n")
                                           .arg(std::size(cases))))
          << qPrintable(lastBox());
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(statsOf(tracks[i].id), failed ? cases[i].failed : cases[i].after) << cases[i].name;
    EXPECT_EQ(statsOf(refused), failed ? (Stats{0, 0, 0, 0}) : (Stats{0, 0, 0, 7777}));
    // Nothing else: no statistics row of a track that is not in the library.
    EXPECT_EQ(queryInt(QStringLiteral("select count(*) from tester_statstable where id not in (select id from mytable)")), 0);
  }
  sqlite3_close(db);
}

// A second Restore User Settings asked while one runs asks nothing and changes nothing: it says
// that one is running.
TEST_F(RestoreTest, ASecondRestoreAskedWhileOneRunsSaysSo) {
  const int id = addTrack({QStringLiteral("/media/u/NEW/Music/a.mp3")});
  QString file = QStringLiteral("\"/media/u/OLD/Music/a.mp3\",\"\",1,2,3,4\r\n");
  for (int i = 0; i < 200; ++i) file += QStringLiteral("\"/old/%1.mp3\",\"\",1,1,1,1\r\n").arg(i);
  statsFile(file);
  const QString running =
      QStringLiteral("Restore User Settings is already running: wait for it to end, or press Esc to stop it.");
  std::optional<bool> secondRan;
  size_t boxesBefore = 0, boxesAfter = 0;
  modExportFavs::setEventsWatcher([&](qint64) {
    if (secondRan) return;
    boxesBefore = dialogs.prompts().size();
    secondRan = modExportFavs::confirmAndRestore();
    boxesAfter = dialogs.prompts().size();
  });
  const modExportFavs::RestoreResult r = modExportFavs::Restore_UserSettings();
  ASSERT_TRUE(secondRan.has_value());
  EXPECT_FALSE(*secondRan);
  ASSERT_EQ(boxesAfter, boxesBefore + 1) << "the second restore asked or said more than one thing";
  EXPECT_EQ(dialogs.prompts()[boxesBefore].text, running);
  EXPECT_EQ(r.appliedLines, 1);
  EXPECT_EQ(statsOf(id), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lastBox(), QStringLiteral("User Stats Updated: 1 User Settings Imported\r\n\r\n"
                                      "200 lines matched no track of the library, or several:\r\n"
                                      "/old/0.mp3\r\n/old/1.mp3\r\n/old/2.mp3\r\n/old/3.mp3\r\n/old/4.mp3\r\n"
                                      "/old/5.mp3\r\n/old/6.mp3\r\n/old/7.mp3\r\n/old/8.mp3\r\n/old/9.mp3\r\n"
                                      "... and 190 more.\r\n\r\n"
                                      "1 line went only to a track whose file is not there now: the track keeps it "
                                      "for when the file is back."));
}

TEST_F(RestoreTest, NoAnswerAndAMissingFileChangeNothing) {
  const int id = addTrack({QStringLiteral("/media/u/NEW/Music/a.mp3")});
  statsFile(QStringLiteral("\"/media/u/OLD/Music/a.mp3\",\"\",1,2,3,4\r\n"));
  dialogs.answer(ui::Answer::No);
  EXPECT_FALSE(modExportFavs::confirmAndRestore());
  EXPECT_EQ(statsOf(id), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(dialogs.prompts().size(), 1u);

  QFile::remove(root.file(QStringLiteral("db/tester_stats.txt")));
  dialogs.answer(ui::Answer::Yes);
  EXPECT_FALSE(modExportFavs::confirmAndRestore());
  EXPECT_TRUE(lastBox().contains(QStringLiteral("tester_stats.txt"))) << lastBox().toStdString();
  EXPECT_EQ(statsOf(id), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RestoreTest, BackupWipeRestoreBringsTheStatisticsBack) {
  const int a = addTrack({QStringLiteral("/media/u/NEW/Music/Grün & \"Café\".mp3"), QStringLiteral("A"),
                          QStringLiteral("T"), QString(), 0, QString(), 5, 3, 1, 17, QStringLiteral("1234ABCD")});
  const int b = addTrack({QStringLiteral("/media/u/NEW/Music/日本.mp3"), QStringLiteral("B"), QStringLiteral("T"),
                          QString(), 0, QString(), 2, 0, 0, 1, QStringLiteral("BBBB")});
  const int c = addTrack({QStringLiteral("/media/u/NEW/Music/plain.mp3")});
  ASSERT_TRUE(modExport::Export_XMLBackup(modExport::backupFilePath(), modExport::backupSql()));
  const auto sa = statsOf(a), sb = statsOf(b), sc = statsOf(c);
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set fav = 0, rating = 0, playcount = 0"));
  modDB::MusicDB.execute(QStringLiteral("update mytable set mood = 0"));
  EXPECT_EQ(modExportFavs::Restore_UserSettings().applied, 2);
  EXPECT_EQ(statsOf(a), sa);
  EXPECT_EQ(statsOf(b), sb);
  EXPECT_EQ(statsOf(c), sc);
}

// Every statistic a track can carry, alone and together, over a library of many tracks most of
// which were only played: each comes back after Back Up Music Library, a wipe and Restore User
// Settings, and the count told is the count of tracks with any statistic. Judged by a query of
// the test's own, not by the backup's choice of rows.
TEST_F(RestoreTest, EveryStatisticOfTenThousandTracksComesBack) {
  constexpr int kRows = 10000;
  sqlite3* h = modDB::MusicDB.handle();
  // By i % 10: played only (0 to 5), rated only (6), a favourite only (7), of a mood only (8),
  // nothing (9); every hundredth track carries everything at once.
  const QString fill = QStringLiteral(
      "begin;"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
      "insert into mytable (file, artist, track, crc, mood, bitrate) select "
      "'/media/u/NEW/Music/' || (i / 100) || '/' || i || '.mp3', 'A', 'T' || i, printf('%08X', i), "
      "case when i % 10 = 8 or i % 100 = 0 then 1 + i % 6 else 0 end, '128' from n;"
      "insert into tester_statstable (id, playcount, rating, fav) select id, "
      "case when cast(substr(track, 2) as integer) % 10 < 6 or cast(substr(track, 2) as integer) % 100 = 0 "
      "then 1 + cast(substr(track, 2) as integer) % 97 else 0 end, "
      "case when cast(substr(track, 2) as integer) % 10 = 6 or cast(substr(track, 2) as integer) % 100 = 0 "
      "then 1 + cast(substr(track, 2) as integer) % 6 else 0 end, "
      "case when cast(substr(track, 2) as integer) % 10 = 7 or cast(substr(track, 2) as integer) % 100 = 0 "
      "then 1 else 0 end from mytable;"
      "commit;").arg(kRows);
  ASSERT_EQ(sqlite3_exec(h, fill.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);

  // file -> fav, mood, rating, playcount, read straight from the tables.
  auto everyStatistic = [h] {
    QMap<QString, QString> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "select m.file, s.fav || ',' || m.mood || ',' || s.rating || ',' || s.playcount from mytable m "
                       "inner join tester_statstable s on m.id = s.id",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      rows.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    return rows;
  };
  const QMap<QString, QString> before = everyStatistic();
  ASSERT_EQ(before.size(), kRows);
  const int carrying = int(before.size() - before.values().count(QStringLiteral("0,0,0,0")));
  ASSERT_EQ(carrying, kRows - kRows / 10);

  ASSERT_TRUE(modExport::Export_XMLBackup(modExport::backupFilePath(), modExport::backupSql()));
  EXPECT_EQ(readBytes(root.file(QStringLiteral("db/tester_stats.txt"))).count("\r\n"), carrying);
  ASSERT_EQ(sqlite3_exec(h, "update tester_statstable set fav = 0, rating = 0, playcount = 0; update mytable set mood = 0",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  dialogs.clear();
  dialogs.answer(ui::Answer::Yes);
  EXPECT_TRUE(modExportFavs::confirmAndRestore());
  EXPECT_EQ(lastBox(), QStringLiteral("User Stats Updated: %1 User Settings Imported\r\n\r\n"
                                      "%1 lines went only to tracks whose files are not there now: the tracks keep "
                                      "them for when the files are back.")
                          .arg(carrying));

  const QMap<QString, QString> after = everyStatistic();
  int differing = 0;
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    if (after.value(it.key()) != it.value() && ++differing <= 5)
      ADD_FAILURE() << qPrintable(it.key()) << " was " << qPrintable(it.value()) << ", is now "
                    << qPrintable(after.value(it.key()));
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(after.size(), before.size());
}

}  // namespace

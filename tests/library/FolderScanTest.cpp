// The scan of the music folders: the start-up's walk, add pass and clean-up with their texts,
// the caches and the artist-to-genre file, files that come and go, and offline folders.

#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "core/LibraryDisks.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "library/ScanProgress.h"
#include "library/modCRC.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Rescan.h"
#include "library/modDB_Scan.h"
#include "library/RowStandings.h"
#include "library/modDB_Tracks.h"
#include "library/modFileSearch.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/ScanRecorder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tags/GenreTable.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <functional>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::LibraryTest;
using testing_support::Mp3Tags;
using testing_support::ScanRecorder;

int count(const QString& sql) {
  db::Recordset rs = modDB::MusicDB.openRecordset(sql);
  return rs.field(0).toInt();
}

QSet<QString> libraryFiles() {
  QSet<QString> files;
  db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select file from mytable"));
  for (; !rs.eof(); rs.moveNext()) files.insert(rs.field(0).text());
  return files;
}

QStringList cacheLines(const testing_support::TempRoot& root, const QString& name) {
  const QString text = QString::fromUtf8(root.read(QStringLiteral("dat/") + name));
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A bar that notes each value it is set to in the log it shares with the texts shown.
class LoggedBar : public app::ProgressTarget {
public:
  LoggedBar(QStringList& log, const char* name) : log_(log), name_(QString::fromLatin1(name)) {}
  bool isVisible() const override { return visible_; }
  void setVisible(bool v) override { visible_ = v; }
  void setMaximum(int) override {}
  void setValue(int v) override {
    if (v == value_) return;
    value_ = v;
    log_ << name_ + QStringLiteral(" bar ") + QString::number(v);
  }
  int value() const override { return value_; }

private:
  QStringList& log_;
  QString name_;
  bool visible_ = false;
  int value_ = 0;
};

// The splash lines and status texts in the order shown, beside the bars' values.
class LoggedTexts : public ScanRecorder {
public:
  void setStatusText(int panel, const QString& text) override {
    if (panel == 1) log << QStringLiteral("status ") + text;
  }
  void setSplashStatus(const QString& text) override { log << QStringLiteral("splash ") + text; }
  QStringList log;
};

class FolderScanTest : public LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    modDB::openLibraryAtStartup();
    app::settings.CheckForNewFilesEnabled = true;
    app::settings.UseCRCEnabled = false;
    app::MainWindowLoaded = false;
    music = root.file(QStringLiteral("music/"));
    QDir().mkpath(music);
    modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), music);
  }
  void TearDown() override {
    app::MainWindowLoaded = false;
    LibraryTest::TearDown();
  }

  // File i: artist i % 7, album i % 13, genre number i % 5, track (i % 20) + 1, year 1990 + i % 10,
  // in nested folders three deep.
  QString trackPath(int i, const QString& base) const {
    return base + QStringLiteral("a%1/b%2/c%3/track %4.mp3").arg(i % 3).arg(i % 4).arg(i % 2).arg(i, 4, 10, QChar(u'0'));
  }
  Mp3Tags tagsOf(int i) const {
    Mp3Tags t;
    t.title = QStringLiteral("Title %1").arg(i);
    t.artist = QStringLiteral("Artist %1").arg(i % 7);
    t.album = QStringLiteral("Album %1").arg(i % 13);
    t.year = QString::number(1990 + i % 10);
    t.genre = QStringLiteral("(%1)").arg(i % 5);
    t.track = QString::number(i % 20 + 1);
    t.comment = QStringLiteral("Comment %1").arg(i);
    t.withV1 = i % 2 == 0;
    return t;
  }
  void makeFiles(int from, int to, const QString& base) {
    for (int i = from; i < to; ++i) ASSERT_TRUE(testing_support::writeMp3(trackPath(i, base), tagsOf(i)));
  }
  // The start-up scan with the error log open, for files it cannot open: the others are added,
  // the skipped ones counted, no box shown. Answers the log.
  QString scanSkipping(int found, int skipped) {
    QDir().mkpath(root.file(QStringLiteral("logs")));
    modLog::OpenErrorLogFile();
    testing_support::ScriptedDialogs dialogs;
    ScanRecorder seen;
    const auto result = startupScan();
    EXPECT_EQ(result.found, found);
    EXPECT_EQ(result.added, found);
    EXPECT_EQ(modFileSearch::SkippedCount, skipped);
    EXPECT_TRUE(dialogs.prompts().empty());
    return QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt")));
  }
  modFileSearch::StartupScanResult startupScan() {
    return modFileSearch::Run_StartupScan({[] {
                                             app::MusicFolders.clear();
                                             for (int i = 0; i <= 5; ++i) {
                                               const QString f = modIni::GetINI(QStringLiteral("Musicfolders"),
                                                                                QStringLiteral("folder %1").arg(i));
                                               if (!f.isEmpty() && QDir(f).exists()) app::MusicFolders << f;
                                             }
                                           },
                                           [this] { ++cacheDeletes; for (const char* n : {"artist", "track", "album", "year", "genre"})
                                                      QFile::remove(root.file(QStringLiteral("dat/%1.dat").arg(QLatin1String(n)))); }});
  }

  // Files 0-19 in the music folder and 20-39 in a second configured one, scanned into the
  // library, each with rating 5 and play count 9.
  void scanTwoFoldersWithStats(const QString& second) {
    modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 1"), second);
    makeFiles(0, 20, music);
    makeFiles(20, 40, second);
    startupScan();
    ASSERT_EQ(modDB::Get_RecordCount(), 40);
    modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 5, playcount = 9"));
  }
  static int statsKept() {
    return count(QStringLiteral("select count(*) from tester_statstable where rating = 5 and playcount = 9"));
  }

  QString music;
  int cacheDeletes = 0;
};

TEST_F(FolderScanTest, FirstStartAddsEveryFileWithItsTagsAndBuildsTheCaches) {
  makeFiles(0, 300, music);
  ScanRecorder seen;
  const auto result = startupScan();

  EXPECT_EQ(result.rows, 0);
  EXPECT_EQ(result.found, 300);
  EXPECT_EQ(result.added, 300);
  EXPECT_TRUE(result.cachesRebuilt);
  EXPECT_EQ(modIni::GetINI(QStringLiteral("filecount"), QStringLiteral("lasttotal")), QStringLiteral("0"));
  EXPECT_EQ(modDB::Get_RecordCount(), 300);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tester_statstable where playcount = 0 and rating = 0 and fav = 0")), 300);

  // Every field of one file as its tag has it.
  db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select * from mytable where file = ") +
                                                  QStringLiteral("'") + trackPath(123, music) + QStringLiteral("'"));
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.field(QStringLiteral("track")).text(), QStringLiteral("Title 123"));
  EXPECT_EQ(rs.field(QStringLiteral("artist")).text(), QStringLiteral("Artist 4"));
  EXPECT_EQ(rs.field(QStringLiteral("album")).text(), QStringLiteral("Album 6"));
  EXPECT_EQ(rs.field(QStringLiteral("year")).toInt(), 1993);
  EXPECT_EQ(rs.field(QStringLiteral("genre")).text(), genres::GenreName(3));
  EXPECT_EQ(rs.field(QStringLiteral("tracknumber")).toInt(), 4);
  EXPECT_EQ(rs.field(QStringLiteral("comment")).text(), QStringLiteral("Comment 123"));
  EXPECT_TRUE(rs.field(QStringLiteral("crc")).isNull());

  // The splash told the story in order; three estimate lines, at the 100th, 200th, 300th file.
  const QStringList expected{QStringLiteral("Getting Music Folders"), QStringLiteral("Checking For New Files"),
                             QStringLiteral("300 Music Files Found"), QStringLiteral("Adding New Files, Please Wait"),
                             QStringLiteral("Adding 300 New Files"), QStringLiteral("Done Checking Files"),
                             QStringLiteral("Found New Files Adding 300"), QStringLiteral("Creating New .dat Files")};
  int at = -1;
  for (const QString& line : expected) {
    const int next = seen.splash.indexOf(line, at + 1);
    EXPECT_GT(next, at) << line.toStdString();
    at = std::max(at, next);
  }
  const QStringList estimates = seen.splashStartingWith(QStringLiteral("Adding File "));
  ASSERT_EQ(estimates.size(), 3);
  EXPECT_TRUE(estimates[0].startsWith(QStringLiteral("Adding File 99/300 | Estimated time remaining : ")));
  EXPECT_TRUE(estimates[1].startsWith(QStringLiteral("Adding File 199/300 | Estimated time remaining : ")));
  EXPECT_EQ(estimates[0].size(), QStringLiteral("Adding File 99/300 | Estimated time remaining : 00:00:00").size());
  // The latest file found, shown every so often while the walk runs, not once per file.
  const QStringList found = seen.splashStartingWith(QStringLiteral("Found : "));
  EXPECT_FALSE(found.isEmpty());
  EXPECT_LT(found.size(), 300);
  for (const QString& line : found) EXPECT_TRUE(line.startsWith(QStringLiteral("Found : ") + music)) << line.toStdString();
  EXPECT_TRUE(seen.splashStartingWith(QStringLiteral("Cleaning Up")).isEmpty());
  // The library had no rows at the start: no artist-to-genre file yet.
  EXPECT_FALSE(QFile::exists(modDB::artistGenreFile()));

  // Caches: seven artists, 300 titles, 13 albums, ten years, five genres.
  EXPECT_EQ(cacheDeletes, 1);
  EXPECT_EQ(cacheLines(root, QStringLiteral("artist.dat")).size(), 7);
  EXPECT_EQ(cacheLines(root, QStringLiteral("track.dat")).size(), 300);
  EXPECT_EQ(cacheLines(root, QStringLiteral("album.dat")).size(), 13);
  EXPECT_TRUE(cacheLines(root, QStringLiteral("year.dat")).contains(QStringLiteral("1999")));
  EXPECT_EQ(cacheLines(root, QStringLiteral("genre.dat")).size(), 5);
  EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("dat/favorite_artist.dat"))));

  // A second start adds nothing, keeps the caches and writes the artist-to-genre file.
  seen.splash.clear();
  const auto second = startupScan();
  EXPECT_EQ(second.rows, 300);
  EXPECT_EQ(second.added, 0);
  EXPECT_FALSE(second.cachesRebuilt);
  EXPECT_EQ(cacheDeletes, 1);
  EXPECT_TRUE(seen.splash.contains(QStringLiteral("Loading .dat Files")));
  EXPECT_TRUE(seen.splash.contains(QStringLiteral("Generating Artist Genre Info")));
  EXPECT_EQ(modDB::Get_RecordCount(), 300);
  // Artist 0 has the tracks 0, 7, 14, ...: every genre number 0..4 occurs with it.
  const QStringList artist0 =
      modIni::GetINI(QStringLiteral("Artist 0"), QStringLiteral("genre"), modDB::artistGenreFile()).split(u',');
  EXPECT_EQ(artist0.size(), 5);
  EXPECT_TRUE(artist0.contains(genres::GenreName(2)));
  const QByteArray genreFile = root.read(QStringLiteral("vexoartistgenre.ini"));
  startupScan();
  EXPECT_EQ(root.read(QStringLiteral("vexoartistgenre.ini")), genreFile);
}

TEST_F(FolderScanTest, FilesThatGoAndComeAreFollowedWhateverTheCounts) {
  makeFiles(0, 60, music);
  startupScan();
  ASSERT_EQ(modDB::Get_RecordCount(), 60);

  // Ten gone and five new: fewer files than rows, yet the new ones are added.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(QFile::remove(trackPath(i, music)));
  makeFiles(100, 105, music);
  ScanRecorder seen;
  auto result = startupScan();
  EXPECT_EQ(result.found, 55);
  EXPECT_EQ(result.added, 5);
  QSet<QString> expected;
  for (int i = 10; i < 60; ++i) expected.insert(trackPath(i, music));
  for (int i = 100; i < 105; ++i) expected.insert(trackPath(i, music));
  EXPECT_EQ(libraryFiles(), expected);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tester_statstable")), 55);
  EXPECT_TRUE(result.cachesRebuilt);

  // As many came as went: the counts are equal, the library still follows the disk.
  for (int i = 10; i < 13; ++i) ASSERT_TRUE(QFile::remove(trackPath(i, music)));
  makeFiles(200, 203, music);
  result = startupScan();
  EXPECT_EQ(result.found, result.rows);
  EXPECT_EQ(result.added, 3);
  for (int i = 10; i < 13; ++i) expected.remove(trackPath(i, music));
  for (int i = 200; i < 203; ++i) expected.insert(trackPath(i, music));
  EXPECT_EQ(libraryFiles(), expected);

  // With "checkfornewfiles" off the folders are walked and nothing changes.
  makeFiles(300, 302, music);
  app::settings.CheckForNewFilesEnabled = false;
  seen.splash.clear();
  result = startupScan();
  EXPECT_EQ(result.found, 57);
  EXPECT_EQ(result.added, 0);
  EXPECT_TRUE(seen.splash.contains(QStringLiteral("57 Music Files Found")));
  EXPECT_EQ(libraryFiles(), expected);

  // The menu command adds them.
  app::MainWindowLoaded = true;
  seen.status.clear();
  EXPECT_EQ(modFileSearch::Check_ForNewFiles(), 2);
  EXPECT_TRUE(seen.status.contains(QStringLiteral("Adding 2 New Files")));
  EXPECT_EQ(modDB::Get_RecordCount(), 57);
}

// The menu command with nothing to add or tell ends on its finding, not on "Searching...".
TEST_F(FolderScanTest, CheckForNewFilesWithNothingNewSaysSo) {
  makeFiles(0, 5, music);
  startupScan();
  app::MainWindowLoaded = true;
  ScanRecorder seen;
  EXPECT_EQ(modFileSearch::Check_ForNewFiles(), 0);
  ASSERT_FALSE(seen.status.isEmpty());
  EXPECT_EQ(seen.status.last(), QStringLiteral("No New Files Found."));
}

TEST_F(FolderScanTest, AnOfflineMusicFolderKeepsItsRows) {
  const QString usb = root.file(QStringLiteral("usb/"));
  scanTwoFoldersWithStats(usb);

  // The disk is unplugged and a file of the other folder is deleted.
  ASSERT_TRUE(QDir().rename(root.file(QStringLiteral("usb")), root.file(QStringLiteral("usb-away"))));
  ASSERT_TRUE(QFile::remove(trackPath(0, music)));
  const auto result = startupScan();
  EXPECT_EQ(result.found, 19);
  EXPECT_EQ(modDB::Get_RecordCount(), 39);
  EXPECT_EQ(statsKept(), 39);
  EXPECT_FALSE(libraryFiles().contains(trackPath(0, music)));

  // Back again: nothing to add, nothing lost.
  ASSERT_TRUE(QDir().rename(root.file(QStringLiteral("usb-away")), root.file(QStringLiteral("usb"))));
  EXPECT_EQ(startupScan().added, 0);
  EXPECT_EQ(modDB::Get_RecordCount(), 39);
}

// An unmounted disk's mount point: the folder is there, and empty.
void emptyFolder(const QString& folder) {
  ASSERT_TRUE(QDir(folder).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(folder));
}

TEST_F(FolderScanTest, AMusicFolderEmptiedBetweenTwoStartsKeepsEveryRowAndStatistic) {
  const QString disk = root.file(QStringLiteral("disk/"));
  scanTwoFoldersWithStats(disk);
  QDir().mkpath(root.file(QStringLiteral("logs")));
  modLog::OpenErrorLogFile();

  // The disk is emptied (or not mounted) and five files of the other folder are deleted: the
  // folder that still holds some of its files loses the rows of the files that went, no more.
  emptyFolder(disk);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(QFile::remove(trackPath(i, music)));
  ScanRecorder seen;
  auto result = startupScan();
  EXPECT_EQ(result.found, 15);
  EXPECT_EQ(modDB::Get_RecordCount(), 35);
  EXPECT_EQ(statsKept(), 35);
  QSet<QString> expected;
  for (int i = 5; i < 40; ++i) expected.insert(trackPath(i, i < 20 ? music : disk));
  EXPECT_EQ(libraryFiles(), expected);
  const QString diskOffline = QStringLiteral("Music folder looks offline, its tracks are kept: ") + disk;
  EXPECT_TRUE(QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt"))).contains(diskOffline));

  // The other folder emptied too, found from the menu: still every row, and the status bar says so.
  emptyFolder(music);
  app::MainWindowLoaded = true;
  EXPECT_EQ(modFileSearch::Check_ForNewFiles(), 0);
  EXPECT_EQ(modDB::Get_RecordCount(), 35);
  EXPECT_EQ(statsKept(), 35);
  EXPECT_TRUE(seen.status.contains(QStringLiteral("Music folders look offline, their tracks are kept: ") + music +
                                   QStringLiteral(", ") + disk))
      << seen.status.join(u'\n').toStdString();
  app::MainWindowLoaded = false;

  // The disk is back with some of its files: the rows of the others go, its statistics stay.
  makeFiles(20, 25, disk);
  result = startupScan();
  EXPECT_EQ(result.added, 0);
  EXPECT_EQ(modDB::Get_RecordCount(), 20);
  EXPECT_EQ(statsKept(), 20);
  modLog::CloseErrorLogFile();
}

TEST_F(FolderScanTest, ANestedMusicFolderOnItsOwnDiskIsJudgedByItsOwnFiles) {
  // The nested folder is the mount point of another disk inside the first music folder.
  const QString usb = music + QStringLiteral("usb/");
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 1"), usb);
  makeFiles(0, 10, music);
  makeFiles(10, 20, usb);
  startupScan();
  ASSERT_EQ(modDB::Get_RecordCount(), 20);

  // Its disk unmounted: its rows stay although the outer folder, which also holds them, is there.
  emptyFolder(usb);
  ASSERT_TRUE(QFile::remove(trackPath(0, music)));
  auto difference = [] {
    modFileSearch::Get_ExistingFiles(app::MusicFolders);
    return modFileSearch::Compare_WithLibrary();
  };
  EXPECT_EQ(difference().offlineFolders, QStringList{usb});
  startupScan();
  EXPECT_EQ(modDB::Get_RecordCount(), 19);
  EXPECT_FALSE(libraryFiles().contains(trackPath(0, music)));

  // The nested disk's files do not keep the outer folder on line: every file of its own gone,
  // it looks offline too.
  makeFiles(10, 20, usb);
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(QFile::remove(trackPath(i, music)));
  EXPECT_EQ(difference().offlineFolders, QStringList{music});
  startupScan();
  EXPECT_EQ(modDB::Get_RecordCount(), 19);
}

// Disks read from a mount table the test writes: a disk inside the music folder beside local
// albums, a track moved onto a disk at a fixed folder outside the music folders, and a second
// music folder that is itself a disk's mount point, into which a new file is saved while the
// disk is away. Unmounted, their rows and statistics stay through two starts and Check For
// NewFiles, and the scans say why; an album the user deleted from a readable folder still goes.
// Mounted again, every row is the one it was.
TEST_F(FolderScanTest, TracksWhoseDiskIsNotMountedKeepTheirRowsWhereverItIsMounted) {
  const QString usb = music + QStringLiteral("usb/");
  const QString fixed = root.file(QStringLiteral("srv/x/"));
  const QString disk = root.file(QStringLiteral("disk/"));
  // The mount table lists the points with their links resolved.
  const auto resolved = [&](const QString& point) {
    return QFileInfo(root.path()).canonicalFilePath() + u'/' + point.mid(root.path().size());
  };
  const auto mountTable = [&](bool mounted) {
    // The disk that holds the music folder tells its name (in a table the test writes, only a
    // share does), so an album deleted from it is known to be gone.
    QByteArray text = "20 1 0:40 / / rw - nfs srv:/root rw\n";
    if (mounted)
      for (const auto& [point, device] : {std::pair{usb, "8:16 / "}, std::pair{fixed, "8:32 / "}, std::pair{disk, "8:48 / "}})
        text += "30 20 " + QByteArray(device) + QFile::encodeName(resolved(point)) + " rw - ext4 /dev/sd" + device[2] + " rw\n";
    root.write(QStringLiteral("mountinfo"), text);
  };
  librarydisks::setMountTableFile(root.file(QStringLiteral("mountinfo")));
  const auto systemTable = qScopeGuard([] { librarydisks::setMountTableFile(QString()); });
  mountTable(true);
  // Files 0-19 under the music folder (10-19 on its disk), 20-39 on the other disk.
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 1"), disk);
  makeFiles(0, 10, music);
  makeFiles(10, 20, usb);
  makeFiles(20, 40, disk);
  startupScan();
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 5, playcount = 9"));
  // Track 19 moved onto the disk at the fixed folder, as Move Selected does.
  const QString moved = fixed + QStringLiteral("track 0019.mp3");
  QDir().mkpath(fixed);
  ASSERT_TRUE(QFile::rename(trackPath(19, usb), moved));
  const int movedId = count(QStringLiteral("select id from mytable where file = '%1'").arg(trackPath(19, usb)));
  modDB::Update_Record(movedId, QStringLiteral("file"), moved);
  const auto ids = [] {
    QMap<QString, int> byFile;
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select file, id from mytable"));
    for (; !rs.eof(); rs.moveNext()) byFile.insert(rs.field(0).text(), rs.field(1).toInt());
    return byFile;
  };
  const QMap<QString, int> before = ids();
  ASSERT_EQ(before.size(), 40);
  QDir().mkpath(root.file(QStringLiteral("logs")));
  modLog::OpenErrorLogFile();

  // Unmounted: each mount point stays as an empty folder, the disks' files kept aside.
  mountTable(false);
  // Apart from every music folder.
  const auto aside = [&](const QString& point) { return root.file(QStringLiteral("aside/")) + QString(point).replace(u'/', u'_'); };
  QDir().mkpath(root.file(QStringLiteral("aside")));
  for (const QString& point : {usb, fixed, disk}) {
    ASSERT_TRUE(QDir().rename(point, aside(point)));
    ASSERT_TRUE(QDir().mkpath(point));
  }
  const QString savedMeanwhile = disk + QStringLiteral("new.mp3");
  ASSERT_TRUE(testing_support::writeMp3(savedMeanwhile, tagsOf(99)));
  // The user deletes an album of the local files.
  QStringList deleted;
  for (int i = 0; i < 10; ++i)
    if (trackPath(i, music).startsWith(music + QStringLiteral("a0/"))) deleted << trackPath(i, music);
  ASSERT_TRUE(QDir(music + QStringLiteral("a0")).removeRecursively());
  ASSERT_FALSE(deleted.isEmpty());

  const int kept = 40 - static_cast<int>(deleted.size());
  const QString told = QStringLiteral("30 files of the library are on a disk that is not mounted, their tracks are kept");
  ScanRecorder seen;
  for (int start = 1; start <= 2; ++start) {
    startupScan();
    EXPECT_EQ(modDB::Get_RecordCount(), kept + 1) << "start " << start;  // and the file saved meanwhile
    EXPECT_EQ(statsKept(), kept) << "start " << start;
  }
  app::MainWindowLoaded = true;
  EXPECT_EQ(modFileSearch::Check_ForNewFiles(), 0);
  app::MainWindowLoaded = false;
  EXPECT_EQ(modDB::Get_RecordCount(), kept + 1);
  EXPECT_EQ(statsKept(), kept);
  for (const QString& file : deleted) EXPECT_FALSE(libraryFiles().contains(file)) << qPrintable(file);
  EXPECT_TRUE(seen.status.join(u'\n').contains(told)) << seen.status.join(u'\n').toStdString();
  const QString log = QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt")));
  EXPECT_EQ(log.count(told), 3) << log.toStdString();  // once a start, once for the command
  EXPECT_TRUE(log.contains(QStringLiteral("  9 in ") + resolved(usb))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("  1 in ") + resolved(fixed))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("  20 in ") + resolved(disk))) << log.toStdString();

  // Mounted again: the same rows with their ids, none added twice.
  mountTable(true);
  for (const QString& point : {usb, fixed, disk}) {
    ASSERT_TRUE(QDir(point).removeRecursively());
    ASSERT_TRUE(QDir().rename(aside(point), point));
  }
  EXPECT_EQ(startupScan().added, 0);
  QMap<QString, int> after = ids();
  after.remove(savedMeanwhile);  // hidden under the disk now
  QMap<QString, int> expected = before;
  for (const QString& file : deleted) expected.remove(file);
  EXPECT_EQ(after, expected);
  EXPECT_EQ(statsKept(), kept);
  modLog::CloseErrorLogFile();
}

TEST(MusicFolderPresenceTest, ConfiguredFoldersAreCleanedAndEachNamedOnce) {
  testing_support::TempRoot root;
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), QStringLiteral("/m/a"));
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 2"), QStringLiteral("/m//a/"));
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 5"), QStringLiteral("/m/a/usb/"));
  EXPECT_EQ(modDB::configuredMusicFolders(), (QStringList{QStringLiteral("/m/a/"), QStringLiteral("/m/a/usb/")}));
}

// The one judgement every command asks of a row: a file known gone lets its row go only while
// the innermost configured music folder holding it still holds some of its files; a folder none
// of whose files is there looks like a disk that is not mounted, and files whose disk is away or
// not known say nothing of their folder. The files lie on a disk that tells its name (a share,
// in a mount table the test writes), so that a missing one is known gone.
TEST(RowStandingsTest, AGoneFileGoesOnlyFromAMusicFolderThatHoldsSomeOfItsFiles) {
  testing_support::TempRoot root;
  root.write("mountinfo", "20 1 0:40 / / rw - nfs srv:/root rw\n");
  librarydisks::setMountTableFile(root.file("mountinfo"));
  const auto systemTable = qScopeGuard([] { librarydisks::setMountTableFile(QString()); });
  const QString a = root.file("m/a/"), usb = root.file("m/a/usb/");
  ASSERT_TRUE(QDir().mkpath(usb));
  const QStringList folders{a, usb, root.file("m/empty/")};
  const librarydisks::KnownDisk share{librarydisks::diskOf(a).identity, QStringLiteral("/")};
  ASSERT_TRUE(librarydisks::namedIdentity(share.identity));
  using S = modDB::RowStandings::Standing;
  struct Row {
    const char* file;  // below the test's folder
    bool present;
    bool diskKnown;
    S standing;
  };
  const Row rows[] = {
      {"m/a/1.mp3", true, true, S::Present},          {"m/a/x/2.mp3", false, true, S::Gone},
      {"m/a/usb/3.mp3", false, true, S::Kept},        {"m/a/usb/d/4.mp3", false, true, S::Kept},
      {"m/a/usb/5.mp3", false, false, S::Kept},       {"m/a2/6.mp3", false, true, S::Gone},
      {"elsewhere/7.mp3", false, true, S::Gone},      {"m/a/8.mp3", false, false, S::Kept},
  };
  QStringList files;
  QHash<QString, librarydisks::KnownDisk> known;
  for (const Row& r : rows) {
    const QString file = root.file(QString::fromUtf8(r.file));
    if (r.present) root.write(r.file, "x");
    if (r.diskKnown) known.insert(file, share);
    files << file;
  }
  modDB::RowStandings standings(files, known, folders);
  for (int i = 0; i < standings.size(); ++i) EXPECT_EQ(standings.standing(i), rows[i].standing) << rows[i].file;
  // A configured folder without library files is not told as offline.
  EXPECT_EQ(standings.offlineFolders(), QStringList{usb});
  // Judged in any order, a row stands the same.
  modDB::RowStandings backwards(files, known, folders);
  for (int i = standings.size() - 1; i >= 0; --i) EXPECT_EQ(backwards.standing(i), rows[i].standing) << rows[i].file;
}

// Files whose paths pass the system's limit (PATH_MAX) cannot be opened by any program: they
// are told as names that are not UTF-8 are, also inside a folder that is itself too deep.
TEST_F(FolderScanTest, PathsLongerThanTheSystemAllowsAreCountedAndTold) {
  makeFiles(0, 2, music);
  const QByteArray mp3 = testing_support::makeMp3(tagsOf(1));
  const QByteArray top = QFile::encodeName(music) + "deep";
  struct Cleanup {  // rm walks a tree of any depth
    QString path;
    ~Cleanup() { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), path}); }
  } cleanup{QFile::decodeName(top)};
  auto writeAt = [&](int folder, const QByteArray& name) {
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name.constData();
    ASSERT_EQ(::write(fd, mp3.constData(), static_cast<size_t>(mp3.size())), mp3.size());
    ::close(fd);
  };
  ASSERT_EQ(::mkdir(top.constData(), 0755), 0);
  int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY);
  QByteArray path = top + '/';
  const QByteArray level(200, 'f');
  const QByteArray longName = QByteArray(240, 'n') + ".mp3";
  bool longNamePlaced = false;
  while (path.size() <= PATH_MAX) {
    // A long name where the folder's path still fits but the file's does not.
    if (!longNamePlaced && path.size() + longName.size() >= PATH_MAX) {
      writeAt(fd, longName);
      longNamePlaced = true;
    }
    ASSERT_EQ(::mkdirat(fd, level.constData(), 0755), 0);
    const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    path += level + '/';
  }
  writeAt(fd, "deepest.mp3");  // in a folder whose own path is too long
  ::close(fd);
  ASSERT_TRUE(longNamePlaced);
  const QString log = scanSkipping(2, 2);
  const QString told = QStringLiteral("2 files skipped in ") + music +
                       QStringLiteral(": the path is longer than the system allows (4095 bytes) and cannot be opened");
  EXPECT_TRUE(log.contains(told)) << log.left(300).toStdString();

  // From the menu, beside two new files: the closing text still says what was passed over.
  makeFiles(2, 4, music);
  ScanRecorder seen;
  app::MainWindowLoaded = true;
  EXPECT_EQ(modFileSearch::Check_ForNewFiles(), 2);
  ASSERT_FALSE(seen.status.isEmpty());
  EXPECT_EQ(seen.status.last(), QStringLiteral("Adding 2 New Files | Passed over: 2 files whose path is longer than the "
                                               "system allows (4095 bytes)"));
  modLog::CloseErrorLogFile();
}

TEST(ScanEndMessageTest, TellsWhatWasAddedPassedOverAndKept) {
  using modFileSearch::ScanReport;
  const QString tooLong = QStringLiteral("whose path is longer than the system allows (4095 bytes)");
  struct Case {
    const char* name;
    ScanReport report;
    QString text;
  };
  const Case cases[] = {
      {"nothing to tell", {}, QString()},
      {"an add pass that found nothing", {.addPassRan = true}, QStringLiteral("Adding 0 New Files")},
      {"files added", {.addPassRan = true, .added = 2}, QStringLiteral("Adding 2 New Files")},
      {"a path too long beside files added", {.addPassRan = true, .added = 2, .tooLong = 1},
       QStringLiteral("Adding 2 New Files | Passed over: 1 file ") + tooLong},
      {"both reasons without an add pass", {.notUtf8 = 3, .tooLong = 2},
       QStringLiteral("Passed over: 2 files ") + tooLong + QStringLiteral(", 3 files whose name is not valid UTF-8")},
      {"one library file out of reach", {.unreachable = 1},
       QStringLiteral("1 file of the library could not be reached, its track is kept")},
      {"one library file on a disk that is away", {.away = 1},
       QStringLiteral("1 file of the library is on a disk that is not mounted, its track is kept")},
      {"everything",
       {.addPassRan = true, .added = 5, .notUtf8 = 1, .tooLong = 1, .unreachable = 4, .offlineFolders = {QStringLiteral("/m/usb/")},
        .away = 2},
       QStringLiteral("Adding 5 New Files | Passed over: 1 file ") + tooLong +
           QStringLiteral(", 1 file whose name is not valid UTF-8 | 4 files of the library could not be reached, "
                          "their tracks are kept | Music folder looks offline, its tracks are kept: /m/usb/ | 2 files of "
                          "the library are on a disk that is not mounted, their tracks are kept")},
  };
  for (const Case& c : cases) EXPECT_EQ(modFileSearch::Scan_EndMessage(c.report), c.text) << c.name;
}

// A folder of the library that cannot be entered (a link loop here, as root may enter any folder
// whatever its mode; the process test shows a folder of mode 000 and a normal user) keeps its
// rows and their statistics, and the scan says how many files it could not reach; once the
// folder is back, nothing is added twice.
TEST_F(FolderScanTest, FilesThatCannotBeReachedKeepTheirRowsAndAreTold) {
  makeFiles(0, 20, music);
  startupScan();
  ASSERT_EQ(modDB::Get_RecordCount(), 20);
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 5, playcount = 9"));
  QDir().mkpath(root.file(QStringLiteral("logs")));
  modLog::OpenErrorLogFile();
  // The files i % 3 == 1 lie in music/a1/: seven of them.
  const QString locked = music + QStringLiteral("a1");
  ASSERT_TRUE(QDir().rename(locked, root.file(QStringLiteral("a1-away"))));
  ASSERT_TRUE(QFile::link(locked, locked));
  ASSERT_TRUE(QFile::remove(trackPath(0, music)));  // and one file really gone
  const auto inLocked = [&] {
    return count(QStringLiteral("select count(*) from mytable where file like '") + locked + QStringLiteral("/*'"));
  };

  ScanRecorder seen;
  startupScan();
  EXPECT_EQ(modDB::Get_RecordCount(), 19);
  EXPECT_EQ(statsKept(), 19);
  EXPECT_EQ(inLocked(), 7);
  EXPECT_FALSE(libraryFiles().contains(trackPath(0, music)));
  const QString told = QStringLiteral("7 files of the library could not be reached, their tracks are kept");
  const QString log = QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt")));
  EXPECT_TRUE(log.contains(told)) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral(" in ") + locked + u'/')) << log.toStdString();
  app::MainWindowLoaded = true;
  modFileSearch::Show_StartupNotices();
  ASSERT_FALSE(seen.status.isEmpty());
  EXPECT_EQ(seen.status.last(), told);

  // From the menu, with two new files: its closing text says both.
  for (int i : {102, 105}) ASSERT_TRUE(testing_support::writeMp3(trackPath(i, music), tagsOf(i)));
  EXPECT_EQ(modFileSearch::Check_ForNewFiles(), 2);
  EXPECT_EQ(seen.status.last(), QStringLiteral("Adding 2 New Files | ") + told);
  EXPECT_EQ(modDB::Get_RecordCount(), 21);
  EXPECT_EQ(statsKept(), 19);
  app::MainWindowLoaded = false;

  // The folder back: its rows are the tracks again, none added twice.
  ASSERT_TRUE(QFile::remove(locked));
  ASSERT_TRUE(QDir().rename(root.file(QStringLiteral("a1-away")), locked));
  EXPECT_EQ(startupScan().added, 0);
  EXPECT_EQ(modDB::Get_RecordCount(), 21);
  EXPECT_EQ(inLocked(), 7);
  EXPECT_EQ(statsKept(), 19);
  modLog::CloseErrorLogFile();
}

TEST_F(FolderScanTest, FileNamesThatAreNotUtf8AreCountedAndTold) {
  makeFiles(0, 3, music);
  // Names made of bytes that are not UTF-8, as an old Latin-1 copy leaves them.
  const QByteArray raw = QFile::encodeName(music);
  const QByteArray mp3 = testing_support::makeMp3(tagsOf(1));
  auto writeRaw = [&](const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, mp3.constData(), static_cast<size_t>(mp3.size())), mp3.size());
    ::close(fd);
  };
  writeRaw(raw + "caf\xe9 1.mp3");
  writeRaw(raw + "caf\xe9 2.mp3");
  writeRaw(raw + "notes \xff.txt");
  ASSERT_EQ(::mkdir((raw + "d\xe9mos").constData(), 0755), 0);
  writeRaw(raw + "d\xe9mos/take.mp3");
  const QString log = scanSkipping(3, 3);
  const QString told = QStringLiteral("3 files skipped in ") + music +
                       QStringLiteral(": the name is not valid UTF-8 and cannot be opened");
  EXPECT_TRUE(log.contains(told)) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("  2 in ") + music + QStringLiteral("\r\n"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("  1 in ") + music + QStringLiteral("d\uFFFDmos/"))) << log.toStdString();

  // From the menu the status bar tells it.
  ScanRecorder seen;
  app::MainWindowLoaded = true;
  modFileSearch::Check_ForNewFiles();
  EXPECT_TRUE(seen.status.contains(told)) << seen.status.join(u'\n').toStdString();
  modLog::CloseErrorLogFile();
}

TEST_F(FolderScanTest, TagTextsThatDoNotConvertGiveTheDefaultsAndTheScanGoesOn) {
  const int thisYear = QDate::currentDate().year();
  struct Case {
    const char* name;
    QString year;
    int expected;
  };
  const Case years[] = {
      {"plain", QStringLiteral("2004"), 2004},         {"leading blank", QStringLiteral(" 2004"), 2004},
      {"inner blank", QStringLiteral("20 04"), 2004},  {"two digits", QStringLiteral("04"), thisYear},
      {"with slash", QStringLiteral("2004/5"), thisYear}, {"exponent overflow", QStringLiteral("1e10"), thisYear},
      {"empty", QString(), thisYear},                  {"word", QStringLiteral("abcd"), thisYear},
      {"leading zero", QStringLiteral("0999"), 999},    {"signed", QStringLiteral("-200"), -200},
  };
  for (const Case& c : years) EXPECT_EQ(modFileSearch::yearOfTag(c.year, thisYear), c.expected) << c.name;
  EXPECT_EQ(modFileSearch::trackNumberOfTag(QString()), 0);
  EXPECT_EQ(modFileSearch::trackNumberOfTag(QStringLiteral("7")), 7);
  EXPECT_EQ(modFileSearch::trackNumberOfTag(QStringLiteral("07")), 7);
  EXPECT_EQ(modFileSearch::trackNumberOfTag(QStringLiteral("12000")), 12000);
  EXPECT_EQ(modFileSearch::trackNumberOfTag(QStringLiteral("99999999")), 0);
  EXPECT_EQ(modFileSearch::trackNumberOfTag(QStringLiteral("x")), 0);

  Mp3Tags bad = tagsOf(1);
  bad.year = QStringLiteral("1e10");
  bad.track = QStringLiteral("1e10");
  ASSERT_TRUE(testing_support::writeMp3(music + QStringLiteral("bad.mp3"), bad));
  ASSERT_TRUE(testing_support::writeMp3(music + QStringLiteral("garbage.mp3"), Mp3Tags{}));
  QFile garbage(music + QStringLiteral("noise.mp3"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  static const char noise[] = "ID3\x04\xFF\xFF\x7F\x7F\x7F\x7F garbage";
  garbage.write(noise, sizeof noise - 1);  // a tag header claiming 256 MB, then 8 bytes
  garbage.close();
  ASSERT_TRUE(testing_support::writeMp3(music + QStringLiteral("empty.mp3"), Mp3Tags{}));
  QFile(music + QStringLiteral("empty.mp3")).resize(0);

  const auto result = startupScan();
  EXPECT_EQ(result.added, 3);  // the empty file is never collected
  EXPECT_EQ(count(QStringLiteral("select year from mytable where file like '*bad.mp3'")), thisYear);
  EXPECT_EQ(count(QStringLiteral("select tracknumber from mytable where file like '*bad.mp3'")), 0);
}

TEST_F(FolderScanTest, TheDecisionFollowsCountsAndDifferences) {
  using modFileSearch::Decide_ScanSteps;
  struct Case {
    const char* name;
    int found, rows, newFiles, gone;
    bool check, cleanUp, addNew;
  };
  const Case cases[] = {
      {"first start", 250, 0, 250, 0, true, false, true},
      {"more files", 12, 10, 2, 0, true, true, true},
      {"fewer files", 8, 10, 0, 2, true, true, false},
      {"fewer files, one new", 9, 10, 1, 2, true, true, true},
      {"as many came as went", 10, 10, 2, 2, true, true, true},
      {"unchanged", 10, 10, 0, 0, true, false, false},
      {"offline rows only", 5, 10, 0, 0, true, true, false},
      {"check off", 12, 10, 2, 0, false, false, false},
  };
  for (const Case& c : cases) {
    const auto d = Decide_ScanSteps(c.found, c.rows, {.newFiles = c.newFiles, .goneRows = c.gone}, c.check);
    EXPECT_EQ(d.cleanUp, c.cleanUp) << c.name;
    EXPECT_EQ(d.addNew, c.addNew) << c.name;
  }
}

TEST_F(FolderScanTest, AMissingMusicFolderIsToldAndTheOthersAreScanned) {
  makeFiles(0, 4, music);
  testing_support::ScriptedDialogs dialogs;
  const int found = modFileSearch::Get_ExistingFiles({root.file(QStringLiteral("gone/")), music});
  EXPECT_EQ(found, 4);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Path name does not exist."));
  EXPECT_EQ(modFileSearch::FoundFiles.size(), 5);  // slot 0 stays empty
  EXPECT_TRUE(modFileSearch::FoundFiles[0].isEmpty());
  // Without appendMode the next search adds to the list; with it the list starts again.
  EXPECT_EQ(modFileSearch::SearchForFiles(music, QStringLiteral("*.mp3")), 8);
  EXPECT_EQ(modFileSearch::SearchForFiles(music, QStringLiteral("*.MP3"), true, false), 0);
}

}  // namespace

// Each bar shows the job of the texts beside it, from empty, and is empty again once the job has
// ended: neither the add pass's nor any other job's 100 % stays for the next text.
TEST_F(FolderScanTest, EachBarShowsItsOwnJobAndEmptiesWhenItEnds) {
  makeFiles(0, 120, music);
  LoggedTexts seen;
  LoggedBar mainBar(seen.log, "main"), splashBar(seen.log, "splash");
  library::setScanBars({&mainBar, &splashBar});
  struct Unset {
    ~Unset() { library::setScanBars({}); }
  } unset;
  // The value of the bar (`before` when the log began) when the first text starting with `text`
  // was shown; -1 when none was.
  const auto barAt = [&seen](const QString& bar, const QString& text, int before = 0) {
    int value = before;
    for (const QString& line : seen.log) {
      if (line.startsWith(bar + QStringLiteral(" bar "))) value = line.section(u' ', 2).toInt();
      else if (line.startsWith(text)) return value;
    }
    return -1;
  };
  const auto rose = [&seen](const QString& bar, const QString& after) {
    const qsizetype from = seen.log.indexOf(after);
    for (qsizetype i = from; from >= 0 && i < seen.log.size(); ++i)
      if (seen.log[i].startsWith(bar + QStringLiteral(" bar ")) && seen.log[i] != bar + QStringLiteral(" bar 0")) return true;
    return false;
  };

  // The first scan: the add pass, then the value lists written with their "j of n".
  startupScan();
  EXPECT_TRUE(rose("splash", "splash Adding New Files, Please Wait")) << "the add pass showed no progress";
  EXPECT_EQ(barAt("splash", "splash Adding 120 New Files"), 0) << "the add pass left its bar full";
  EXPECT_EQ(barAt("splash", "splash Creating New .dat Files"), 0);
  EXPECT_TRUE(rose("splash", "splash Creating New .dat Files")) << "writing the value lists showed no progress";
  EXPECT_EQ(splashBar.value(), 0) << seen.log.join(u'\n').toStdString();

  // Jobs of the loaded window on the status bar's bar, each after a job that filled it.
  app::MainWindowLoaded = true;
  const struct {
    const char* name;
    const char* firstText;
    std::function<void()> run;
  } jobs[] = {
      {"CRCs", "status Generating CRC of File 1 of", [] { modCRC::Update_CRCs(true); }},
      {"track numbers", "status Updating Tracknumbers 1 of", [] { modDB::set_FileTrackNumbers(modDB::RescanTrackNumbers); }},
      {"clean-up", "status Checking Files 1 of", [] { modDB::CleanUp_Database(); }},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.name);
    mainBar.setValue(100);
    seen.log.clear();
    job.run();
    EXPECT_LE(barAt("main", QString::fromLatin1(job.firstText), 100), 1) << "the job began beside the last one's full bar";
    EXPECT_TRUE(seen.log.contains(QStringLiteral("main bar 100"))) << "the job showed no progress";
    EXPECT_EQ(mainBar.value(), 0) << "the job left its bar full";
  }
}

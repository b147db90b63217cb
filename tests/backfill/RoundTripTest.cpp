// vexo2's backup of a scanned library, then backfill's restore of it: the same files, tags,
// play counts, ratings and favourites.

#include "BackfillFixture.h"

#include "core/modIni.h"
#include "exports/modExport.h"
#include "library/modFileSearch.h"
#include "tests/library/GeneratedMp3.h"

using namespace backfill_testing;

namespace {

// The tracks with their tags and statistics, in file order.
QVector<QStringList> tracks(db::Database& library, const QString& statsTable) {
  // The inner join leaves out a track without a statistics row, so a restore that loses one shows
  // up as a shorter list. The id is not selected, so two libraries that number the same tracks
  // differently still compare equal, and the order by file lines the rows up.
  QVector<QStringList> result;
  db::Recordset rs = library.openRecordset(
      QStringLiteral("select m.file, m.artist, m.track, m.album, m.year, m.genre, m.comment, m.tracknumber, "
                     "s.playcount, s.rating, s.fav from mytable m inner join ") +
          statsTable + QStringLiteral(" s on m.id = s.id order by m.file"),
      db::RecordsetType::Snapshot);
  for (; !rs.eof(); rs.moveNext()) {
    QStringList row;
    for (int i = 0; i < rs.fieldCount(); ++i) row << rs.value(i).toString();
    result << row;
  }
  return result;
}

TEST_F(BackfillTest, ABackupOfAScannedLibraryRestoresItsTracksAndStatistics) {
  // The names hold quotes, ampersands, angle brackets, a literal "&amp;" and non-Latin letters,
  // which an XML backup must escape and read back unchanged.
  struct Song {
    const char* file;
    const char* artist;
    const char* title;
    const char* album;
    const char* year;
    int playcount, rating, fav;
  } songs[] = {
      {"Rock & Roll's Best.mp3", "Rock & Roll Band", "It's \"Live\"", "Grün <Café>", "1991", 5, 3, 1},
      {"Motörhead/Ace.mp3", "Motörhead", "Ace of Spades", "Ace", "1980", 0, 0, 0},
      {"日本/桜.mp3", "日本 Band", "桜", "春", "2003", 12, 6, 0},
      {"Tom &amp; Jerry.mp3", "Tom &amp; Jerry", "Chase", "Cartoons", "1940", 1, 1, 1},
  };
  // The closing slash matters: file names are appended to this path directly, both when writing
  // the files and when looking them up.
  const QString folder = root.file(QStringLiteral("music/"));
  QDir().mkpath(folder);
  for (const Song& s : songs) {
    testing_support::Mp3Tags tags;
    tags.artist = QString::fromUtf8(s.artist);
    tags.title = QString::fromUtf8(s.title);
    tags.album = QString::fromUtf8(s.album);
    tags.year = QString::fromUtf8(s.year);
    tags.genre = QStringLiteral("Rock");
    tags.track = QStringLiteral("4");
    tags.comment = QStringLiteral("kept");
    ASSERT_TRUE(testing_support::writeMp3(folder + QString::fromUtf8(s.file), tags));
  }

  // vexo2: the library made and scanned, statistics given, "Back Up Music Library".
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), folder);
  app::settings.CheckForNewFilesEnabled = true;
  ::modDB::openLibraryAtStartup();
  modFileSearch::Run_StartupScan({[folder] { app::MusicFolders = QStringList{folder}; }, {}});
  // The scan gives out the ids, so each row is found by its full path. Bound values let the
  // apostrophe in "Rock & Roll's Best.mp3" through without quoting.
  for (const Song& s : songs)
    ::modDB::MusicDB.execute(
        QStringLiteral("update ") + app::UserName +
            QStringLiteral("_statstable set playcount = ?1, rating = ?2, fav = ?3 where id = (select id from mytable "
                           "where file = ?4)"),
        {s.playcount, s.rating, s.fav, folder + QString::fromUtf8(s.file)});
  const QVector<QStringList> before = tracks(::modDB::MusicDB, app::UserName + QStringLiteral("_statstable"));
  // Without this count, a scan that found nothing would compare one empty list with another and
  // pass.
  ASSERT_EQ(before.size(), 4);
  ASSERT_TRUE(modExport::Export_XMLBackup(modExport::backupFilePath(), modExport::backupSql()));
  ::modDB::Close_Database();
  // Drops prompts from the backup half, so the last check sees only those raised by the restore.
  dialogs.clear();

  // backfill.
  auto window = start();
  window->cmdRestoreDB_Click();
  db::Database restored;
  restored.open(output());
  EXPECT_EQ(tracks(restored, statsTable()), before);
  EXPECT_TRUE(dialogs.prompts().empty());
}

}  // namespace

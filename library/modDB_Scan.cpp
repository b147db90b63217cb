/*
 * Compares the library's rows with the files on disk and reads the music folder settings.
 * CleanUp_Database and Get_KeptRows both copy the rows into lists first and let RowStandings judge
 * them by position: the clean-up deletes rows that are Gone and fills CRCs of those Present, while
 * Get_KeptRows only collects the Kept ones. Take_SettingsDisks runs before either judgement.
 * Deletes go through Delete_Record inside a BatchWrites, with beforeRow called ahead of each
 * write.
 */
#include "library/modDB_Scan.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/base/VbError.h"
#include "platform/db/BatchWrites.h"
#include "library/ScanProgress.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Disks.h"
#include "library/modDB_Tracks.h"
#include "library/RowStandings.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace modDB {

// Duplicates are compared after cleaning, so "/music" and "/music/" give one entry. The slash is
// added only where missing, which keeps the root "/" from becoming "//".
QStringList configuredMusicFolders() {
  QStringList folders;
  for (int i = 0; i <= 5; ++i) {
    const QString folder = modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder ") + QString::number(i));
    if (folder.isEmpty()) continue;
    QString clean = QDir::cleanPath(folder);
    if (!clean.endsWith(u'/')) clean += u'/';
    if (!folders.contains(clean)) folders << clean;
  }
  return folders;
}

QStringList musicFoldersThere() {
  QStringList folders;
  for (int i = 0; i <= 5; ++i) {
    const QString folder = modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder %1").arg(i));
    if (modFileFunctions::FolderExists(folder)) folders << folder;
  }
  return folders;
}

namespace {
// A static inside the function, shared by the setter and CleanUp_Database and built on first use.
std::function<void(int row)>& rowWatcher() {
  static std::function<void(int row)> watcher;
  return watcher;
}
}  // namespace

void setCleanUpRowWatcher(std::function<void(int row)> watcher) { rowWatcher() = std::move(watcher); }

void CleanUp_Database() {
  // What an older version remembered is taken in before any file is judged.
  Take_SettingsDisks();
  // The three lists run in parallel: index i is the same row in each, and in standings. The
  // recordset is closed at the end of its block, before any row is written.
  QList<int> ids;
  QStringList files;
  std::vector<bool> crcMissing;
  {
    db::Recordset rs = MusicDB.openRecordset(QStringLiteral("select id, file, crc from mytable"), db::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
      const QVariant& fileValue = rs.value(1);
      ids << rs.field(0).toInt();
      files << (fileValue.isValid() ? fileValue.toString() : QString());
      crcMissing.push_back(!rs.value(2).isValid());
    }
  }
  RowStandings standings(files);
  const int n = standings.size();
  QStringList present;
  for (int i = 0; i < n; ++i) {
    if (rowWatcher()) rowWatcher()(i + 1);
    // Each file is judged by what is mounted as it is looked at.
    if (standings.reach(i) == modFileFunctions::FileReach::Present) present << files[i];
  }
  // The disks of the files that are there, for the day one of them is not.
  Remember_FileDisks(present);
  library::BatchWrites batch(MusicDB, QStringLiteral("CleanUp_Database"), QStringLiteral("modDB"));
  // The start-up hides the splash's bar for the clean-up; the loaded window's bar shows it.
  library::ProgressJob job(app::MainWindowLoaded ? library::scanBars().mainBar : nullptr);
  // A stop request is looked at between rows, so the row in hand is finished. A row of standing
  // Kept matches neither branch below and is left untouched.
  for (int i = 1; i <= n && !library::scanStopRequested(); ++i) {
    const int row = i - 1;
    const RowStandings::Standing standing = standings.standing(row);
    if (standing == RowStandings::Standing::Present) {
      if (crcMissing[size_t(row)] && app::settings.UseCRCEnabled) {
        QString crc;
        try {
          crc = modCRC::fileCRCText(files[row]);
        } catch (...) {
          vb::Err().Clear();  // a file that cannot be read gets its CRC another time
        }
        // An empty text means the file could not be read or gave no CRC; the column then stays
        // Null, and the next clean-up tries again.
        if (!crc.isEmpty()) {
          batch.beforeRow();
          Update_Record(ids[row], QStringLiteral("crc"), crc);
          modGeneral::Set_SplashStatus(QStringLiteral("Please Wait, Writing CRC Data ") + QString::number(i) +
                                       u'/' + QString::number(n));
          QCoreApplication::processEvents();
        }
      }
    } else if (standing == RowStandings::Standing::Gone) {
      batch.beforeRow();
      Delete_Record(ids[row]);
    }
    const QString progress = QStringLiteral("Checking Files ") + QString::number(i) + QStringLiteral(" of ") +
                             QString::number(n);
    if (app::MainWindowLoaded) {
      modGeneral::Set_StatusText(progress);
      // Before the main window is loaded, the splash text changes only when the random draw hits
      // 33, not at every row.
      job.show(i, n);
    } else if (modGeneral::Get_RandomNumber(60, 1) == 33) {
      modGeneral::Set_SplashStatus(progress);
    }
  }
}

KeptRows Get_KeptRows() {
  KeptRows kept;
  Take_SettingsDisks();
  QList<int> ids;
  QStringList files;
  {
    db::RowCursor rs = MusicDB.readRows(QStringLiteral("select id, file from mytable"));
    while (rs.next()) {
      qint64 id = 0;
      rs.integer(0, id);
      ids << int(id);
      files << rs.text(1);
    }
  }
  RowStandings standings(files);
  for (int i = 0; i < standings.size(); ++i) {
    if (standings.standing(i) != RowStandings::Standing::Kept) continue;
    kept.ids << ids[i];
    // Only a file whose reach is Away is placed by its disk's mount point. With no mount point, or
    // for another reason of being kept, the file's folder is the key.
    const QString place =
        standings.reach(i) == modFileFunctions::FileReach::Away ? standings.known(i).mountPoint : QString();
    // A new key starts at 0 in the map: two tracks last seen at "/media/a" and one in an offline
    // folder give counts of 2 and 1.
    ++kept.byPlace[place.isEmpty() ? modFileFunctions::Get_FolderPath(files[i]) : place];
  }
  return kept;
}

void Remove_Rows(const QList<int>& ids) {
  library::BatchWrites batch(MusicDB, QStringLiteral("Remove_Rows"), QStringLiteral("modDB"));
  for (const int id : ids) {
    batch.beforeRow();
    Delete_Record(id);
  }
  // The deletes are committed first, so that the disk records are sorted out against the rows that
  // remain. An empty id list still reaches this step.
  batch.commit();
  Forget_FileDisksWithoutRows();
}

}  // namespace modDB

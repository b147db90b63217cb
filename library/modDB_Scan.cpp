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

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace modDB {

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

MusicFolderPresence::MusicFolderPresence(const QStringList& folders)
    : folders_(folders), files_(folders.size(), 0), present_(folders.size(), 0) {}

int MusicFolderPresence::ownerOf(const QString& file) const {
  int owner = -1;
  for (int i = 0; i < folders_.size(); ++i) {
    if (file.startsWith(folders_[i]) && (owner < 0 || folders_[i].size() > folders_[owner].size())) owner = i;
  }
  return owner;
}

void MusicFolderPresence::add(const QString& file, bool present) {
  const int owner = ownerOf(file);
  if (owner < 0) return;
  ++files_[owner];
  if (present) ++present_[owner];
}

QStringList MusicFolderPresence::offlineFolders() const {
  QStringList offline;
  for (int i = 0; i < folders_.size(); ++i)
    if (files_[i] > 0 && present_[i] == 0) offline << folders_[i];
  return offline;
}

bool MusicFolderPresence::mayRemove(const QString& file) const {
  const int owner = ownerOf(file);
  return owner < 0 || present_[owner] > 0;
}

namespace {
std::function<void(int row)>& rowWatcher() {
  static std::function<void(int row)> watcher;
  return watcher;
}
}  // namespace

void setCleanUpRowWatcher(std::function<void(int row)> watcher) { rowWatcher() = std::move(watcher); }

void CleanUp_Database() {
  struct Row {
    int id;
    QString file;
    bool crcMissing;
    modFileFunctions::FileReach reach;
  };
  std::vector<Row> rows;
  QStringList present;
  // What an older version remembered is taken in before any file is judged.
  Take_SettingsDisks();
  const QHash<QString, KnownDisk> known = Get_FileDisks();
  MusicFolderPresence presence(configuredMusicFolders());
  {
    db::Recordset rs = MusicDB.openRecordset(QStringLiteral("select id, file, crc from mytable"), db::RecordsetType::Snapshot);
    rows.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
      const QVariant& fileValue = rs.value(1);
      Row row{rs.field(0).toInt(), fileValue.isValid() ? fileValue.toString() : QString(), !rs.value(2).isValid(),
              modFileFunctions::FileReach::Present};
      if (rowWatcher()) rowWatcher()(static_cast<int>(rows.size()) + 1);
      // Each file is judged by what is mounted as it is looked at.
      row.reach = modFileFunctions::fileReach(row.file, known.value(row.file));
      // A file whose disk is away, or not known, says nothing about the folder's own files.
      if (row.reach != modFileFunctions::FileReach::Away && row.reach != modFileFunctions::FileReach::UnknownDisk)
        presence.add(row.file, row.reach == modFileFunctions::FileReach::Present);
      if (row.reach == modFileFunctions::FileReach::Present) present << row.file;
      rows.push_back(std::move(row));
    }
  }
  // The disks of the files that are there, for the day one of them is not.
  Remember_FileDisks(present);
  // Whether a folder still holds some of its files is known only once every row has been seen:
  // the rows are looked at first and changed after.
  const int n = static_cast<int>(rows.size());
  library::BatchWrites batch(MusicDB, QStringLiteral("CleanUp_Database"), QStringLiteral("modDB"));
  // The start-up hides the splash's bar for the clean-up; the loaded window's bar shows it.
  library::ProgressJob job(app::MainWindowLoaded ? library::scanBars().mainBar : nullptr);
  for (int i = 1; i <= n && !library::scanStopRequested(); ++i) {
    const Row& row = rows[static_cast<std::size_t>(i - 1)];
    if (row.reach == modFileFunctions::FileReach::Present) {
      if (row.crcMissing && app::settings.UseCRCEnabled) {
        QString crc;
        try {
          crc = modCRC::fileCRCText(row.file);
        } catch (...) {
          vb::Err().Clear();  // a file that cannot be read gets its CRC another time
        }
        if (!crc.isEmpty()) {
          batch.beforeRow();
          Update_Record(row.id, QStringLiteral("crc"), crc);
          modGeneral::Set_SplashStatus(QStringLiteral("Please Wait, Writing CRC Data ") + QString::number(i) +
                                       u'/' + QString::number(n));
          QCoreApplication::processEvents();
        }
      }
    } else if (row.reach == modFileFunctions::FileReach::Gone && presence.mayRemove(row.file)) {
      batch.beforeRow();
      Delete_Record(row.id);
    }
    const QString progress = QStringLiteral("Checking Files ") + QString::number(i) + QStringLiteral(" of ") +
                             QString::number(n);
    if (app::MainWindowLoaded) {
      modGeneral::Set_StatusText(progress);
      job.show(i, n);
    } else if (modGeneral::Get_RandomNumber(60, 1) == 33) {
      modGeneral::Set_SplashStatus(progress);
    }
  }
}

KeptRows Get_KeptRows() {
  KeptRows kept;
  Take_SettingsDisks();
  const QHash<QString, KnownDisk> known = Get_FileDisks();
  MusicFolderPresence presence(configuredMusicFolders());
  struct Missing {
    int id;
    QString file;
    modFileFunctions::FileReach reach;
  };
  std::vector<Missing> missing;
  {
    db::RowCursor rs = MusicDB.readRows(QStringLiteral("select id, file from mytable"));
    while (rs.next()) {
      qint64 id = 0;
      rs.integer(0, id);
      const QString file = rs.text(1);
      const auto reach = modFileFunctions::fileReach(file, known.value(file));
      if (reach != modFileFunctions::FileReach::Away && reach != modFileFunctions::FileReach::UnknownDisk)
        presence.add(file, reach == modFileFunctions::FileReach::Present);
      if (reach != modFileFunctions::FileReach::Present) missing.push_back({int(id), file, reach});
    }
  }
  for (const Missing& row : missing) {
    // A row the clean-up lets go is not kept.
    if (row.reach == modFileFunctions::FileReach::Gone && presence.mayRemove(row.file)) continue;
    kept.ids << row.id;
    const QString place = row.reach == modFileFunctions::FileReach::Away ? known.value(row.file).mountPoint : QString();
    ++kept.byPlace[place.isEmpty() ? modFileFunctions::Get_FolderPath(row.file) : place];
  }
  return kept;
}

void Remove_Rows(const QList<int>& ids) {
  library::BatchWrites batch(MusicDB, QStringLiteral("Remove_Rows"), QStringLiteral("modDB"));
  for (const int id : ids) {
    batch.beforeRow();
    Delete_Record(id);
  }
  batch.commit();
  Forget_FileDisksWithoutRows();
}

}  // namespace modDB

#include "backfill/modRestore.h"

#include "backfill/modGeneral.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/db/BatchWrites.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace backfill::modRestore {

namespace {

const QString kForm = QStringLiteral("frmmMain");
constexpr int kFieldCount = 15;
constexpr int kMissingPathsShown = 10;
constexpr int kRowsPerBatch = 50000;
constexpr int kMillisecondsPerBatch = 5000;

// What tells two records of one file apart from records of two files: the file itself where
// it exists (two spellings of one path, or a link and its target, are one file), else the path
// without doubled separators and "." parts.
QString fileKey(const QString& file) {
  const QString canonical = QFileInfo(file).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(file) : canonical;
}

// The statistics a file's row holds, as the row's writer stores them.
struct RowStats {
  int id = 0;
  int playcount = 0;
  int rating = 0;  // 1 to 6 stored, else 0
  int fav = 0;     // 1 stored, else 0
};

RowStats storedStats(int id, const RestoreRecord& record) {
  return {id, record.playcount, record.rating >= 1 && record.rating <= 6 ? record.rating : 0, record.fav == 1 ? 1 : 0};
}

// A later record of a file already written: the row keeps the most its records say.
void mergeInto(RowStats& row, const RestoreRecord& record) {
  const RowStats more = storedStats(row.id, record);
  if (more.playcount > row.playcount) {
    row.playcount = more.playcount;
    modDB::Update_Stat(QStringLiteral("playcount"), row.playcount, row.id);
  }
  if (more.rating > row.rating) {
    row.rating = more.rating;
    modDB::Update_Stat(QStringLiteral("rating"), row.rating, row.id);
  }
  if (more.fav > row.fav) {
    row.fav = more.fav;
    modDB::Update_Stat(QStringLiteral("fav"), row.fav, row.id);
  }
}

bool wholeNumber(const QString& text, int& value) {
  bool ok = false;
  value = text.toInt(&ok);
  if (!ok) value = text.trimmed().toInt(&ok);  // blanks around the number
  return ok;
}

void removeDatabaseFiles(const QString& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

// Puts the finished file in place of the old output in one step; the old output's WAL and
// shared-memory files go first, so that SQLite never applies them to the new file.
void replaceOutput(const QString& finished, const QString& output) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(output + QLatin1String(suffix));
  if (std::rename(QFile::encodeName(finished).constData(), QFile::encodeName(output).constData()) != 0)
    vb::raise(vb::ErrPathFileAccess, QStringLiteral("Cannot replace ") + output);
  base::madeFile(output);
}

}  // namespace

QString OutputPath() { return app::RootFolder + QStringLiteral("db/vexodb_xmltest.mdb"); }
QString TemplatePath() { return app::runtimeFile(QStringLiteral("db/backup/vexonewdb.mdb")); }
QString BackupPath() { return app::RootFolder + QStringLiteral("db/vexoxmlbackup.xml"); }

bool toRestoreRecord(const BackupRecord& source, RestoreRecord& record) {
  const QStringList& t = source.texts;
  if (t.size() < kFieldCount) return false;
  if (!wholeNumber(t[7], record.playcount) || !wholeNumber(t[8], record.rating) ||
      !wholeNumber(t[9], record.TrackNumber) || !wholeNumber(t[10], record.mood) || !wholeNumber(t[14], record.fav))
    return false;
  // The parser has decoded the file name's entities; a second pass would turn a real "&amp;"
  // in a name into "&".
  record.file = t[0];
  record.crc = t[1];
  record.artist = t[2];
  record.track = t[3];
  record.album = t[4];
  record.year = t[5];
  record.genre = t[6];
  record.bitrate = t[11];
  record.comment = t[12];
  record.lastplay = t[13];
  return true;
}

QString closingText(const Outcome& outcome) {
  QStringList parts;
  if (outcome.skipped > 0)
    parts << QString::number(outcome.skipped) +
                 QStringLiteral(" record(s) were skipped: fewer than 15 fields, or a count that is not a whole number.");
  if (outcome.withoutFile > 0)
    parts << QString::number(outcome.withoutFile) + QStringLiteral(" record(s) without a file name were skipped.");
  if (outcome.repeated > 0)
    parts << QString::number(outcome.repeated) +
                 QStringLiteral(" record(s) named a file that an earlier record had restored: each file has one row, "
                                "with the highest play count and rating of its records, and marked as a favourite "
                                "when any of them was.");
  const auto missing = static_cast<int>(outcome.missingFiles.size());
  if (missing > 0) {
    QString text = QString::number(missing) +
                   QStringLiteral(" music file(s) are missing or empty; their records were restored all the same:");
    for (int i = 0; i < missing && i < kMissingPathsShown; ++i) text += QStringLiteral("\r\n") + outcome.missingFiles[i];
    if (missing > kMissingPathsShown) text += QStringLiteral("\r\n...");
    parts << text;
  }
  return parts.join(QStringLiteral("\r\n\r\n"));
}

Outcome Read_XML(const QString& sfile, QVector<BackupRecord>& records, ui::ProgressTarget& bar,
                 const StopRequest& stopRequested) {
  Outcome outcome;
  BackupDocument document = readBackup(sfile);
  if (!document.wellFormed) {
    outcome.wellFormed = false;
    ui::msgBox(parseErrorText(document), modGeneral::ProgramTitle(), ui::Icon::Information);
    return outcome;
  }
  records = std::move(document.records);
  const auto count = static_cast<qint64>(records.size());
  try {
    // The output is the restore's own until it is put in place, so no other writer waits for
    // it: large batches.
    library::BatchWrites batch(::modDB::MusicDB, QStringLiteral("Read_XML"), kForm, kRowsPerBatch, kMillisecondsPerBatch);
    RestoreRecord record;
    QHash<QString, RowStats> written;  // by fileKey
    for (qint64 i = 0; i < count; ++i) {
      if (!toRestoreRecord(records[i], record)) {
        ++outcome.skipped;
      } else if (record.file.trimmed().isEmpty()) {
        ++outcome.withoutFile;
      } else if (const QString key = fileKey(record.file); written.contains(key)) {
        batch.beforeRow();
        mergeInto(written[key], record);
        ++outcome.repeated;
      } else {
        if (!modFileFunctions::FileExists(record.file)) outcome.missingFiles << record.file;
        batch.beforeRow();
        written.insert(key, storedStats(modDB::Add_Record(record), record));
        ++outcome.written;
      }
      modGeneral::Progress_Bar(i + 1, count, bar);
      if (stopRequested && stopRequested()) {
        outcome.stopped = true;
        break;
      }
    }
  } catch (...) {
    outcome.stopped = true;
    ::modGeneral::Report_Failure(QStringLiteral("Read_XML"), kForm, true);
  }
  // A restore the user stopped is thrown away: nothing to tell about its records.
  const bool userStopped = stopRequested && stopRequested();
  const QString closing = closingText(outcome);
  if (!closing.isEmpty() && !userStopped) ui::msgBox(closing, modGeneral::ProgramTitle(), ui::Icon::Information);
  return outcome;
}

Outcome Restore_DB(QVector<BackupRecord>& records, ui::ProgressTarget& bar, const StopRequest& stopRequested) {
  Outcome outcome;
  const QString output = OutputPath();
  // Built beside the output, so that the old output stays whole until the new one is done.
  const QString building = output + QStringLiteral(".restoring");
  try {
    const QString source = TemplatePath();
    if (!QFileInfo(source).isFile()) vb::raise(vb::ErrFileNotFound, QStringLiteral("File not found: ") + source);
    base::makeFolder(QFileInfo(output).absolutePath());
    removeDatabaseFiles(building);
    if (base::copyAsNew(source, building) != 0)
      vb::raise(vb::ErrPathFileAccess, QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + building);
  } catch (...) {
    removeDatabaseFiles(building);
    ::modGeneral::Report_Failure(QStringLiteral("Restore_DB"), kForm, true);
    outcome.stopped = true;
    return outcome;
  }
  if (!::modDB::Open_Database(building)) {
    removeDatabaseFiles(building);
    outcome.stopped = true;
    return outcome;
  }
  ::modDB::Create_UserTable(app::UserName);
  ::modDB::Create_Relationship(app::UserName);
  outcome = Read_XML(BackupPath(), records, bar, stopRequested);
  ::modDB::Close_Database();
  if (outcome.stopped && stopRequested && stopRequested()) {
    removeDatabaseFiles(building);
    return outcome;
  }
  try {
    replaceOutput(building, output);
  } catch (...) {
    removeDatabaseFiles(building);
    ::modGeneral::Report_Failure(QStringLiteral("Restore_DB"), kForm, true);
    outcome.stopped = true;
  }
  return outcome;
}

}  // namespace backfill::modRestore

#pragma once
// The restore without its window: reads the backup, builds the output library from a fresh
// copy of the template beside it and puts it in place of the old output at the end. The live
// library ("db/vexodb.mdb") is never opened.

#include "backfill/BackupReader.h"
#include "backfill/modDB.h"
#include "platform/base/Progress.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace backfill::modRestore {

// RootFolder + "db/vexodb_xmltest.mdb" and the template it is made from.
QString OutputPath();
QString TemplatePath();
// RootFolder + "db/vexoxmlbackup.xml".
QString BackupPath();

// The record of a backup record: false when it has fewer than 15 children or a counter
// (playcount, rating, tracknumber, mood, fav) that is not a whole number.
bool toRestoreRecord(const BackupRecord& source, RestoreRecord& record);

// Answers true when the user asked the running restore to stop.
using StopRequest = std::function<bool()>;

// What a restore did, for the closing box and for tests.
struct Outcome {
  bool wellFormed = true;
  int written = 0;
  int skipped = 0;           // records that could not be taken
  int withoutFile = 0;       // records without a file name, skipped
  int repeated = 0;          // records of a file an earlier record restored, merged into its row
  QStringList missingFiles;  // music files missing or empty (their records written all the same)
  bool stopped = false;      // stopped by the user, or by a failure that was reported
};

// Reads sfile (the box of its parse error when it is not well formed: nothing written) and
// writes the records into the open library, showing progress; leaves the records read in
// records. Each file gets one row: a later record of a file already written adds its statistics
// to that row (the highest play count and rating, favourite when any record says so), and a
// record without a file name is skipped. Ends with one box about skipped and merged records and
// missing music files, when there are any.
Outcome Read_XML(const QString& sfile, QVector<BackupRecord>& records, ui::ProgressTarget& bar,
                 const StopRequest& stopRequested = {});

// The whole restore of BackupPath() into OutputPath(). A missing template, a failed copy or an
// output that does not open is reported and leaves the old output as it was; so does a stop.
Outcome Restore_DB(QVector<BackupRecord>& records, ui::ProgressTarget& bar, const StopRequest& stopRequested = {});

// The closing box's text; empty when there is nothing to tell.
QString closingText(const Outcome& outcome);

}  // namespace backfill::modRestore

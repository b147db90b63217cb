/*
 * Stores a checksum text for the tracks' files in mytable and uses equal texts to find copies of
 * the same file. Update_CRCs walks the table and has Update_FileCRC read the files that need it
 * and write their rows; Find_Duplicates later groups rows by the stored text alone and opens no
 * music file. Both loops process events after every row to keep the window responsive, so other
 * event handlers can run between two rows.
 */
#include "library/modCRC.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"
#include "library/ScanProgress.h"
#include "library/modDB_Tracks.h"
#include "platform/db/SqlQuote.h"

#include <QCoreApplication>
#include <QVector>

namespace modCRC {

namespace {

// Follows the same switch as library::barOfTheMoment, so the text appears in the window whose bar
// is moving.
void showText(const QString& text) {
  if (app::MainWindowLoaded) {
    modGeneral::Set_StatusText(text);
  } else {
    modGeneral::Set_SplashStatus(text);
  }
}

}  // namespace

// An id that matches no row and a failed query both give the empty text, so the caller cannot tell
// them from a row whose CRC is empty.
QString Get_CRC(const QString& id) {
  try {
    db::Recordset rs = modDB::openCounted(QStringLiteral("select crc from mytable where id=") + db::sqlInteger(id));
    if (rs.recordCount() != 1) return {};
    return rs.field(0).text();
  } catch (...) {
    return {};
  }
}

// The result says only whether the file could be read: a failed database write is reported but
// still gives true, so Update_CRCs does not count it.
bool Update_FileCRC(int id, const QString& file) {
  QString crc;
  try {
    crc = fileCRCText(file);
  } catch (...) {
    // The file that could not be read is named: the system's reason alone says not which.
    modGeneral::Report_FileFailure(file, QStringLiteral("Update_FileCRC"), QStringLiteral("modCRC"));
    return false;
  }
  try {
    modDB::MusicDB.execute(QStringLiteral("update mytable set CRC = ") + db::sqlQuote(crc) +
                           QStringLiteral(" where id = ") + QString::number(id));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Update_FileCRC"), QStringLiteral("modCRC"));
  }
  return true;
}

int Update_CRCs(bool all) {
  int unread = 0;
  try {
    db::Recordset rs = modDB::openCounted(QStringLiteral("select * from mytable "));
    const int n = rs.recordCount();
    const int cFile = rs.fieldIndex(QStringLiteral("file"));
    const int cId = rs.fieldIndex(QStringLiteral("id"));
    const int cCrc = rs.fieldIndex(QStringLiteral("crc"));
    // Declared inside the try, so the bar is emptied even when an exception ends the pass.
    library::ProgressJob job(library::barOfTheMoment());
    for (int i = 1; i <= n; ++i) {
      const QString file = rs.field(cFile).text();
      const int id = rs.field(cId).toInt();
      const QVariant& crc = rs.value(cCrc);
      // The order of the tests matters: the file of a row that already has a CRC is not read
      // unless all is set.
      if ((!crc.isValid() || crc.toString().isEmpty() || all) && !Update_FileCRC(id, file)) ++unread;
      showText(QStringLiteral("Generating CRC of File ") + QString::number(i) + QStringLiteral(" of ") +
               QString::number(n) + QStringLiteral(" (Please Wait)"));
      job.show(i, n);
      QCoreApplication::processEvents();
      rs.moveNext();
    }
    showText(QStringLiteral("Done Updating CRC's of  ") + QString::number(n) + QStringLiteral(" Files."));
  } catch (...) {
    // The pass ends quietly; the CRCs stored so far stay.
  }
  return unread;
}

}  // namespace modCRC

namespace modDB {

// Gives the number of rows listed, not of groups: two tracks with three copies each give 6. A
// failure gives 0 as well, after it is reported.
int Find_Duplicates() {
  try {
    // Rows whose file was missing when their CRC was stored share the empty text; they are not
    // copies of each other and stay out of the groups.
    db::Recordset rs = openCounted(
        QStringLiteral("SELECT [crc], [ID], [File], [Artist], [Track], [Album], [sTime],") +
        QStringLiteral("[Year], [Genre], [Comment], [AddedDate], [ModifiedDate]") +
        QStringLiteral("From mytable WHERE [crc] <> '' And [crc] In (SELECT [crc] FROM [mytable] As Tmp ") +
        QStringLiteral(" WHERE [crc] <> '' GROUP BY [crc] HAVING Count(*)>1 ) ") + QStringLiteral("ORDER BY [crc];"));
    const int n = rs.recordCount();
    // No duplicates: the list keeps what it shows, and the caller says there are none.
    if (n == 0) return 0;
    // Slot 0 stays unused, so that i serves both as the index and as the count in the status text.
    QVector<RecordInfo> records(n + 1);
    library::browserHooks().clearListItems();
    auto text = [&](const char* column) {
      const QVariant& v = rs.value(QLatin1String(column));
      return v.isValid() ? v.toString() : QString();
    };
    auto number = [&](const char* column) {
      const db::Field f = rs.field(QLatin1String(column));
      return f.isNull() ? 0 : f.toInt();
    };
    for (int i = 1; i <= n; ++i) {
      RecordInfo& r = records[i];
      r.addeddate = text("addeddate");
      r.album = text("album");
      r.artist = text("artist");
      r.comment = text("comment");
      r.file = text("file");
      r.genre = text("genre");
      r.track = text("track");
      r.year = number("year");
      r.id = number("id");
      library::browserHooks().addListViewItem(r, app::settings.ShowFoldersEnabled);
      QCoreApplication::processEvents();
      modGeneral::Set_StatusText(QStringLiteral("Searching For Duplicates: Found ") + QString::number(i) +
                                 QStringLiteral(" of ") + QString::number(n));
      rs.moveNext();
    }
    return n;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Find_Duplicates"), QStringLiteral("modDB"));
    return 0;
  }
}

}  // namespace modDB

/*
 * Writes one restored track and its statistics through the library store's open database.
 * Add_Record inserts the track row first, because the id it gets back ties the user's statistics
 * row to it, and then passes the values to Update_Stat one by one.
 */
#include "backfill/modDB.h"

#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"

namespace backfill::modDB {

int Add_Record(const RestoreRecord& record) {
  ::modDB::TrackRow row{record.file, record.artist, record.track, record.album, record.year, record.genre, record.comment};
  row.stime = QStringLiteral("");
  row.TrackNumber = record.TrackNumber;
  row.crc = record.crc.isEmpty() ? QStringLiteral("0") : record.crc;
  const int id = ::modDB::Write_TrackRow(::modDB::MyTableRecordset, row);

  ::modDB::Init_UserStat(app::UserName, id);
  // Only 1 marks a favourite; a fav of 2 is not written.
  if (record.fav == 1) Update_Stat(QStringLiteral("fav"), 1, id);
  if (record.playcount != 0) Update_Stat(QStringLiteral("playcount"), record.playcount, id);
  if (record.rating != 0) Update_Stat(QStringLiteral("rating"), record.rating, id);
  return id;
}

void Update_Stat(const QString& field, int value, int id) {
  const bool accepted = field == QLatin1String("playcount") ||
                        (field == QLatin1String("rating") && value >= 1 && value <= 6) ||
                        (field == QLatin1String("fav") && (value == 0 || value == 1));
  // The field name is joined into the SQL as a column, so only the three names above may get past
  // here; value and id are bound.
  if (!accepted) return;
  try {
    ::modDB::MusicDB.execute(QStringLiteral("update ") + ::modDB::userTableStem(app::UserName) + QStringLiteral("_statstable set ") + field +
                                 QStringLiteral(" = ?1 where id= ?2"),
                             {value, id});
  } catch (...) {
    // The row keeps its zero.
  }
}

}  // namespace backfill::modDB

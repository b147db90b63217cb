#pragma once
// backfill's writes into the restored library: one track row with its statistics, and the
// statistics columns of the current user (app::UserName). The database itself, its opening,
// the statistics table and its relation are the library store's (library/modDB.h).

#include <QString>

namespace backfill {

// One backup record as it is restored. The year stays the text of the backup.
struct RestoreRecord {
  QString file;
  QString crc;
  QString artist;
  QString track;
  QString album;
  QString year;
  QString genre;
  int playcount = 0;
  int rating = 0;
  int TrackNumber = 0;
  int mood = 0;
  QString bitrate;
  QString comment;
  QString lastplay;
  int fav = 0;
};

}  // namespace backfill

namespace backfill::modDB {

// Adds the track row (dated today, no playing time, crc "0" when empty) and its statistics
// row, then the statistics the record holds; answers the new id. A row the database refuses
// raises.
int Add_Record(const RestoreRecord& record);

// Sets one statistics column of the row: "playcount" to any value, "rating" to 1..6, "fav" to
// 0 or 1. Anything else changes nothing; a failure is ignored.
void Update_Stat(const QString& field, int value, int id);

}  // namespace backfill::modDB

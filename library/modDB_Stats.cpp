#include "library/modDB_Stats.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/VbError.h"
#include "platform/db/RowCursor.h"

#include <QDate>
#include <algorithm>
#include <limits>

namespace modDB {

namespace {

const QString kModule = QStringLiteral("modDB");

bool isStatistic(const QString& statistic) {
  return statistic == QLatin1String("playcount") || statistic == QLatin1String("rating") ||
         statistic == QLatin1String("fav");
}

}  // namespace

int Get_Stat(const QString& statistic, int id) {
  if (id == 0) return 0;
  try {
    const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
    // An unknown statistic leaves the query empty, which fails like a missing row.
    QString sql;
    if (isStatistic(statistic))
      sql = QStringLiteral("SELECT mytable.ID ,") + stats + u'.' + statistic +
            QStringLiteral(" FROM mytable INNER JOIN ") + stats + QStringLiteral(" ON mytable.ID = ") + stats +
            QStringLiteral(".ID where mytable.id= ") + QString::number(id);
    db::Recordset rs = openCounted(sql);
    // A track without a statistics row of this user (one another user's program added) has none
    // to read: -1 says so, and it is no failure.
    if (rs.recordCount() == 0) return -1;
    const db::Field value = rs.field(statistic);
    // A value another program left empty, or wrote as no number, is told with the library, the
    // track and the value.
    if (value.isNull())
      vb::raise(vb::ErrInvalidNull, QStringLiteral("%1: the %2 of %3 is empty")
                                        .arg(DatabasePath, statistic, Get_FileFromID(id)));
    try {
      return value.toInt();
    } catch (const vb::VbError& e) {
      vb::raise(e.number(), QStringLiteral("%1: the %2 of %3 is \"%4\", not a number it can count")
                                .arg(DatabasePath, statistic, Get_FileFromID(id), value.text()));
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_Stat"), kModule);
    return -1;
  }
}

TrackStats Get_TrackStats(int id) {
  TrackStats t;
  try {
    const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
    // The id is bound: the one statement is kept and run again at every click.
    db::RowCursor rows = MusicDB.readRows(QStringLiteral("SELECT s.ID AS sid, s.playcount, s.rating, s.fav, m.mood "
                                                         "FROM mytable AS m LEFT JOIN ") +
                                              stats + QStringLiteral(" AS s ON m.ID = s.ID WHERE m.ID = ?1"),
                                          {id});
    if (!rows.next()) return t;
    t.inLibrary = true;
    t.hasStats = rows.value(0).isValid();
    t.playcount = rows.value(1).toInt();
    t.rating = rows.value(2).toInt();
    t.fav = rows.value(3).toInt();
    if (rows.value(4).isValid()) t.mood = rows.value(4).toInt();
    return t;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_TrackStats"), kModule);
    return t;
  }
}

Stored Set_Stat(const QString& statistic, int value, int id) {
  bool gone = false;
  try {
    QString sql;
    if (isStatistic(statistic))
      sql = QStringLiteral("update ") + modDB::userTableStem(app::UserName) + QStringLiteral("_statstable set ") + statistic +
            QStringLiteral(" = ") + QString::number(value) + QStringLiteral(" where id= ") + QString::number(id);
    // The track may be gone (another program removed it since it was listed): nothing is
    // written then, also where that program left its statistics row behind.
    if (trackGone(id)) {
      gone = true;
      raiseTrackGone(id);
    }
    MusicDB.execute(sql);
    if (MusicDB.recordsAffected() > 0) return Stored::Yes;
    // No row took it: this user has no statistics row for the track yet (another user's program
    // added it), which is made now so that the value is stored.
    // A listed file the library never held (id 0) has no statistics to store, as before.
    if (id == 0) return Stored::Yes;
    Init_UserStat(app::UserName, id);
    MusicDB.execute(sql);
    if (MusicDB.recordsAffected() == 0)
      vb::raise(vb::ErrPathFileAccess, QStringLiteral("the track's statistics row could not be made"));
    return Stored::Yes;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Set_Stat"), kModule);
    return gone ? Stored::TrackGone : Stored::Failed;
  }
}

bool Increment_PlayCount(int id) {
  try {
    const int p = Get_Stat(QStringLiteral("playcount"), id);
    // A count at the column's limit (another tool may leave it there) has no higher value: it
    // stays, and that is no failure.
    if (p == std::numeric_limits<int>::max()) return false;
    // No statistics row yet (-1): Set_Stat makes it, and this is the track's first play.
    Set_Stat(QStringLiteral("playcount"), std::max(p, 0) + 1, id);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Increment_PlayCount"), kModule);
  }
  return true;
}

}  // namespace modDB

namespace library {

void Update_Playcount(int id, const QString& file) {
  if (id == 0) return;
  const QString name = modFileFunctions::Get_FileName(file);
  if (modDB::Increment_PlayCount(id))
    modGeneral::Set_StatusText(QStringLiteral("Updating Playcount  For ") + name);
  else
    modGeneral::Set_StatusText(QStringLiteral("The play count of %1 is at its limit (%2) and stays there.")
                                   .arg(name)
                                   .arg(std::numeric_limits<int>::max()));
  modDB::Update_Record(id, QStringLiteral("modifieddate"), QDate::currentDate().toString(Qt::ISODate));
}

}  // namespace library

#include "library/modPlayHistory.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Tracks.h"
#include "platform/base/VbError.h"
#include "platform/db/Database.h"
#include "platform/db/JetError.h"

namespace modPlayHistory {

QStringList PlayHistoryDates;

namespace {

const QString kModule = QStringLiteral("modPlayHistory");

QString tableName() { return modDB::userTableStem(app::UserName) + QStringLiteral("_playhistory"); }

// A failure block for the queries whose empty result is an answer: "no current record" ends
// the routine silently, any other failure is reported. Call inside a catch.
void reportUnlessNoRecord(const QString& procedure) {
  vb::captureCurrentException();
  if (vb::Err().Number != db::ErrNoCurrentRecord) modGeneral::Report_Error(vb::errorText(procedure, kModule));
  vb::Err().Clear();
}

}  // namespace

bool Create_PlayHistoryTable() {
  CreateTable(modDB::DatabasePath, tableName());
  return true;
}

bool CreateTable(const QString& path, const QString& name) {
  try {
    db::Database second;
    second.open(path);
    if (TableExists(second, name)) return false;
    db::TableDef table;
    table.name = name;
    table.fields = {
        {QStringLiteral("ID"), db::FieldType::Long, true},
        {QStringLiteral("mytableID"), db::FieldType::Long},
        // Paths compare exactly, as in the library's own file column.
        {QStringLiteral("file"), db::FieldType::Text, false, false},
        {QStringLiteral("dateplayed"), db::FieldType::Date},
    };
    table.primaryKey = QStringLiteral("ID");
    second.createTable(table);
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("CreateTable"), kModule);
    return false;
  }
}

bool TableExists(db::Database& database, const QString& name) {
  try {
    return database.tableExists(name);
  } catch (...) {
    return false;
  }
}

void Add_Playhistory(const QString& file, qint64 mytableID, const QDate& day) {
  try {
    db::Recordset rs = modDB::MusicDB.openRecordset(tableName(), db::RecordsetType::Table);
    rs.addNew();
    rs.setValue(QStringLiteral("file"), file);
    rs.setValue(QStringLiteral("dateplayed"), day.isValid() ? day : QDate::currentDate());
    rs.setValue(QStringLiteral("mytableID"), mytableID);
    rs.update();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Add_Playhistory"), kModule);
  }
}

void Get_DistinctPlayHistoryDates() {
  try {
    // Ordered, so the tree shows the days in the same order whatever the engine.
    db::Recordset rs =
        modDB::openCounted(QStringLiteral("SELECT distinct dateplayed FROM ") + tableName() + QStringLiteral(" ORDER BY dateplayed"));
    const int n = rs.recordCount();
    for (int i = 1; i <= n; ++i) {
      PlayHistoryDates.resize(i + 1);
      PlayHistoryDates[i] = rs.field(QStringLiteral("dateplayed")).text();
      rs.moveNext();
    }
  } catch (...) {
    reportUnlessNoRecord(QStringLiteral("Get_DistinctPlayHistoryDates"));
  }
}

void Setup_PlayHistoryDates() {
  Get_DistinctPlayHistoryDates();
  for (int i = 1; i < PlayHistoryDates.size(); ++i)
    library::browserHooks().addTreeValue(QStringLiteral("PlayHistory"), PlayHistoryDates[i], PlayHistoryDates[i], 58);
}

void Get_PlayHistory(const QString& day) {
  try {
    const QString u = tableName();
    // The days come from the library's play history: one another program wrote as no date is
    // told as what it is.
    QString dayLiteral;
    try {
      dayLiteral = modDB::Format_SQLDate(day);
    } catch (const vb::VbError&) {
      vb::raise(vb::ErrTypeMismatch,
                QStringLiteral("%1: the play history holds \"%2\", which is not a day").arg(modDB::DatabasePath, day));
    }
    const QString sql =
        QStringLiteral("SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre, "
                       "mytable.stime, mytable.year, mytable.comment, mytable.addeddate,") +
        u + QStringLiteral(".dateplayed, ") + u + QStringLiteral(".mytableID FROM mytable INNER JOIN ") + u +
        QStringLiteral(" ON mytable.ID = ") + u + QStringLiteral(".mytableID where ") + u +
        QStringLiteral(".dateplayed = ") + dayLiteral;
    // A day without plays leaves the list as it is.
    if (modDB::openCounted(sql).recordCount() == 0) return;
    library::browserHooks().clearListItems();
    modDB::Get_Data(sql);
    library::browserHooks().resizeListColumns();
    Update_ViewHistory(sql);
  } catch (...) {
    reportUnlessNoRecord(QStringLiteral("Get_PlayHistory"));
  }
}

void Update_ViewHistory(const QString& sql) { modDB::appendViewHistory(sql); }

}  // namespace modPlayHistory

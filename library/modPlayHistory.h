#pragma once
// The current user's play history: one row per play (library id, path, day) in the table
// UserName & "_playhistory", the days on which something was played for the tree, the view of
// one day, and the view-history append that view uses.

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace modPlayHistory {

// The distinct play days as "yyyy-MM-dd" in slots 1..n, earliest first; slot 0 stays empty.
extern QStringList PlayHistoryDates;

// Makes the current user's play-history table when the database lacks it. Always true.
bool Create_PlayHistoryTable();
// Makes the table name (ID auto-number with a primary index "ID", mytableID, file, dateplayed)
// in the database file at path, through a connection of its own; false when it exists already
// (not reported) or could not be made (reported).
bool CreateTable(const QString& path, const QString& name);
// True when the database has a table of that name.
bool TableExists(db::Database& database, const QString& name);

// Records one play of the file with its library id on day (today when none is given).
// A failure is reported; the play itself is not affected.
void Add_Playhistory(const QString& file, qint64 mytableID, const QDate& day = QDate());

// Refills PlayHistoryDates; an empty history leaves it as it was.
void Get_DistinctPlayHistoryDates();
// Refills PlayHistoryDates and adds a "PlayHistory" node for each day that has none yet.
void Setup_PlayHistoryDates();
// Shows the plays of the day ("yyyy-MM-dd", from a day node's key) in the result list, one row
// per play, and makes the view an entry of the view history. A day without plays changes
// nothing.
void Get_PlayHistory(const QString& day);
// Appends sql to the view history under the common query's rule.
void Update_ViewHistory(const QString& sql);

}  // namespace modPlayHistory

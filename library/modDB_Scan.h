#pragma once
// The clean-up of the folder scan: rows of vanished files go, missing CRCs are filled in.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace modDB {

// Deletes the rows the library judges gone (RowStandings; their statistics rows go with them)
// and, with "usecrc" on, stores the CRC of every existing file whose row has none. The other
// rows whose files are not there are kept. Each file is judged by what is mounted as it is looked
// at, and the disks of the files that are there are remembered (modDB_Disks). Failures reach the
// caller.
void CleanUp_Database();

// The tracks the library keeps though their files are not there (RowStandings: their disk is
// away or not known, they cannot be reached, or their music folder looks offline): their ids,
// and where they are (the mount point their disk was last seen at, else their folder) with
// their counts.
struct KeptRows {
  QList<int> ids;
  QMap<QString, int> byPlace;
};
KeptRows Get_KeptRows();

// Removes the tracks (with every user's statistics of them). Failures reach the caller.
void Remove_Rows(const QList<int>& ids);

// Tests: called with the row's number (from 1) before each row's file is looked at, to pull a
// disk between two files. Empty to stop.
void setCleanUpRowWatcher(std::function<void(int row)> watcher);

// The configured music folders ("Musicfolders", "folder 0" to "folder 5"), cleaned and each
// ending with "/".
QStringList configuredMusicFolders();

// The configured music folders that are there now, as the settings name them, in their order:
// the folders a scan walks. Asked again by every command that walks them, so that a folder that
// came back (a disk plugged in after the start) is walked at once.
QStringList musicFoldersThere();

}  // namespace modDB

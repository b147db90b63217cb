#pragma once
// The clean-up of the folder scan: rows of vanished files go, missing CRCs are filled in.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace modDB {

// Deletes the rows whose file is known to be gone or is empty (their statistics rows go with
// them) and, with "usecrc" on, stores the CRC of every existing file whose row has none. Rows
// whose file cannot be reached, whose disk is away or not known (modFileFunctions::fileReach),
// and rows under a configured music folder that looks offline (see MusicFolderPresence) are
// kept; files whose disk is away or not known count for no folder. Each file is judged by what
// is mounted as it is looked at, and the disks of the files that are there are remembered
// (modDB_Disks). Failures reach the caller.
void CleanUp_Database();

// The tracks the library keeps though their files are not there (their disk is away or not
// known, they cannot be reached, or their music folder looks offline): their ids, and where
// they are (the mount point their disk was last seen at, else their folder) with their counts.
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

// Which configured music folders look offline. A folder that is missing, empty (the mount point
// of an unmounted disk) or from which every library file has gone cannot be told from a disk
// that is not there: its rows, with the user's ratings and play counts, stay until some of its
// files are back. A library file belongs to the innermost configured folder that holds it, so a
// nested folder on its own disk is judged by its own files.
class MusicFolderPresence {
public:
  explicit MusicFolderPresence(const QStringList& folders);
  // One library file and whether it is still there.
  void add(const QString& file, bool present);
  // The folders that own library files none of which is still there, in the order given.
  QStringList offlineFolders() const;
  // Whether the row of a vanished file may go: its folder still holds some of its files, or
  // the file lies in no configured folder.
  bool mayRemove(const QString& file) const;

private:
  int ownerOf(const QString& file) const;
  QStringList folders_;
  QVector<int> files_;
  QVector<int> present_;
};

}  // namespace modDB

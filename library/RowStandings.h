#pragma once
// The one judgement of whether the library may let a track's row go. The start's clean-up, Check
// For NewFiles, Remove Kept Tracks and Restore User Settings all ask it, so that no two of them
// judge one row differently.
//
// A row stands Present when its file is there; Gone when its file is known to be gone (its folder
// is on the disk that held it, known by that disk's name: modFileFunctions::fileReach) and the
// configured music folder that holds it still holds some of its files (a folder none of whose
// files is there cannot be told from a disk that is not mounted); Kept otherwise: its file is not
// there, but whether it is gone cannot be told, so the row stays with the user's statistics.
// Each file is looked at once, as the world is when it is first asked about, never by what an
// earlier command found.

#include "core/modFileFunctions.h"
#include "library/modDB_Disks.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace modDB {

class RowStandings {
public:
  enum class Standing { Present, Gone, Kept };

  // files: the files of the library's rows, each judged by its index; known: what the library
  // knows of their disks; folders: the configured music folders, each ending with "/".
  RowStandings(QStringList files, QHash<QString, KnownDisk> known, const QStringList& folders);
  // The same with what the library knows of its disks and the music folders configured now.
  explicit RowStandings(QStringList files);

  int size() const { return int(files_.size()); }
  const QString& file(int index) const { return files_[index]; }
  KnownDisk known(int index) const { return known_.value(files_[index]); }

  // The file was found there a moment ago (by the walk of the music folders): it is not looked at again.
  void notePresent(int index);
  // The row now names file (renamed or moved since the rows were read), whose disk the library
  // knows as known: the row is judged by it from now on, and the music folders it left and joined
  // are looked at again.
  void repoint(int index, const QString& file, const KnownDisk& known);
  // Where the file stands, looked at the first time it is asked for.
  modFileFunctions::FileReach reach(int index);
  Standing standing(int index);
  // Whether the file lies in a configured music folder none of whose library files is there now.
  bool inOfflineFolder(int index);
  // The configured music folders that hold library files judged so far, none of which is there
  // (files whose disk is away or not known say nothing of their folder), in the order configured.
  // Complete once every row was judged.
  QStringList offlineFolders();

private:
  // Whether the music folder holds some of its library files now.
  bool folderHoldsFiles(int owner);
  // The innermost configured music folder that holds file, or -1.
  int ownerOf(const QString& file) const;

  QStringList files_;
  QHash<QString, KnownDisk> known_;
  QStringList folders_;
  std::vector<int> owner_;  // the innermost configured folder holding each file, or -1
  std::vector<std::optional<modFileFunctions::FileReach>> reach_;
  std::vector<std::vector<int>> ownedBy_;  // the files of each folder
  std::vector<std::optional<bool>> holds_;  // whether each folder holds some of its files
};

}  // namespace modDB

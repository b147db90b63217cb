/*
 * Judges library rows by file index and remembers the answers, so the disk is asked about a file
 * only when needed. The constructor sorts the files under their innermost music folder; standing
 * then combines the file's own reach with whether that folder still holds a file. Both answers are
 * cached as optionals, where empty means not looked at yet, and repoint empties those that a
 * changed path affects.
 */
#include "library/RowStandings.h"

#include "library/modDB_Scan.h"

#include <algorithm>

namespace modDB {

using modFileFunctions::FileReach;

RowStandings::RowStandings(QStringList files, QHash<QString, KnownDisk> known, const QStringList& folders)
    : files_(std::move(files)),
      known_(std::move(known)),
      folders_(folders),
      owner_(size_t(files_.size()), -1),
      reach_(size_t(files_.size())),
      ownedBy_(size_t(folders.size())),
      holds_(size_t(folders.size())) {
  for (int index = 0; index < int(files_.size()); ++index) {
    const int owner = ownerOf(files_[index]);
    owner_[size_t(index)] = owner;
    if (owner >= 0) ownedBy_[size_t(owner)].push_back(index);
  }
}

int RowStandings::ownerOf(const QString& file) const {
  int owner = -1;
  // The longest matching folder wins: with "/m/" and "/m/live/", the file "/m/live/a.mp3" goes to
  // the second, 8 characters against 3.
  for (int i = 0; i < int(folders_.size()); ++i)
    if (file.startsWith(folders_[i]) && (owner < 0 || folders_[i].size() > folders_[owner].size())) owner = i;
  return owner;
}

void RowStandings::repoint(int index, const QString& file, const KnownDisk& known) {
  files_[index] = file;
  known_.insert(file, known);
  reach_[size_t(index)].reset();
  const int was = owner_[size_t(index)];
  const int now = ownerOf(file);
  if (was >= 0) {
    auto& owned = ownedBy_[size_t(was)];
    owned.erase(std::remove(owned.begin(), owned.end(), index), owned.end());
    // The folder's answer may have rested on this file, so it is worked out afresh when next asked
    // for.
    holds_[size_t(was)].reset();
  }
  if (now >= 0) {
    ownedBy_[size_t(now)].push_back(index);
    holds_[size_t(now)].reset();
  }
  owner_[size_t(index)] = now;
}

RowStandings::RowStandings(QStringList files) : RowStandings(std::move(files), Get_FileDisks(), configuredMusicFolders()) {}

void RowStandings::notePresent(int index) { reach_[size_t(index)] = FileReach::Present; }

FileReach RowStandings::reach(int index) {
  auto& reach = reach_[size_t(index)];
  if (!reach) reach = modFileFunctions::fileReach(files_[index], known_.value(files_[index]));
  return *reach;
}

bool RowStandings::folderHoldsFiles(int owner) {
  auto& holds = holds_[size_t(owner)];
  if (!holds) {
    holds = false;
    for (const int index : ownedBy_[size_t(owner)]) {
      // A file not found here keeps its empty reach, so reach() can still find out later why it is
      // absent.
      auto& reach = reach_[size_t(index)];
      // One file there is enough: the rest need not be looked at for this.
      if (!reach && modFileFunctions::FileExists(files_[index])) reach = FileReach::Present;
      if (reach == FileReach::Present) {
        holds = true;
        break;
      }
    }
  }
  return *holds;
}

bool RowStandings::inOfflineFolder(int index) {
  const int owner = owner_[size_t(index)];
  return owner >= 0 && !folderHoldsFiles(owner);
}

RowStandings::Standing RowStandings::standing(int index) {
  switch (reach(index)) {
    case FileReach::Present: return Standing::Present;
    // A missing file in a music folder counts as gone only if another file of that folder is
    // present; a file outside the configured folders has owner -1 and is gone at once.
    case FileReach::Gone: return inOfflineFolder(index) ? Standing::Kept : Standing::Gone;
    default: return Standing::Kept;
  }
}

QStringList RowStandings::offlineFolders() {
  QStringList offline;
  for (int owner = 0; owner < int(folders_.size()); ++owner) {
    // Files whose disk is away or not known tell nothing of their music folder.
    bool told = false;
    for (const int index : ownedBy_[size_t(owner)]) {
      const auto& reach = reach_[size_t(index)];
      if (reach && *reach != FileReach::Away && *reach != FileReach::UnknownDisk) {
        told = true;
        break;
      }
    }
    if (told && !folderHoldsFiles(owner)) offline << folders_[owner];
  }
  return offline;
}

}  // namespace modDB

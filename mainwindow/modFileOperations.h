#pragma once
// Copying the selected tracks to a folder or device: confirmation, one folder per artist,
// the free-space test of the target's volume and the copy itself.

#include <QString>

class clsDiskInfo;

namespace modFileOperations {

// The paths of the last confirmed copy, each followed by one NUL.
extern QString CopyList;

// Copies the selected tracks into destFolder (asked for when empty). mode is how each file is
// copied on the per-artist path: 1 a plain copy, 2 the shell's copy (every caller), 3 through
// the transfer window. The per-artist copy lets events run: it shows "i of n", Esc stops it
// between files, and a second start while it runs does nothing.
void File_Operation_CopyFiles(const QString& destFolder, int mode);
// The selected paths not in use by another program, each followed by one NUL.
QString Get_SelectedFileList();
// Drops a leading "<folder name> - " (ignoring case; folder names over 3 characters) from the
// file's name when the shorter name is free: /m/Queen/Queen - Killer Queen.mp3 becomes
// /m/Queen/Killer Queen.mp3.
void StripFolderNameFromFileName(const QString& path);

// The drive information the free-space test reads (the shared object when none is set); tests
// hand in one over a fake tree.
void setDiskInfo(clsDiskInfo* info);

}  // namespace modFileOperations

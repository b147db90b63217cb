#pragma once
// Copy, move, delete and rename of one file or a list of files with the desktop's questions,
// progress view and trash (see ShellFileOperation.h). A list is paths each followed by one NUL;
// only its first path is tested before the operation runs.

#include "platform/system/ShellFileOperation.h"

#include <QList>
#include <QString>

class APIFile {
public:
  // Numbers of the failures raised when the (first) source is missing.
  static constexpr int ErrCopySourceMissing = -2147220504;    // 0x800403E8
  static constexpr int ErrDeleteSourceMissing = -2147220503;  // 0x800403E9
  static constexpr int ErrMoveSourceMissing = -2147220502;    // 0x800403EA
  static constexpr int ErrRenameSourceMissing = -2147220501;  // 0x800403EB

  bool SimpleProgress = false;    // progress without file names
  bool Silent = false;            // no progress view
  bool RenameOnCollision = true;  // a move (or rename) onto a taken name picks a new name
  bool NoConfirmMakeDir = false;  // missing target folders made without asking
  bool NoConfirm = false;         // no questions; yes to each

  // Copies into the folder toDir; a name taken there is asked about (Yes, Yes to All, No,
  // Cancel) unless NoConfirm. Reports its own failures (a missing source too) and returns.
  void CopyFile(const QString& fileName, const QString& toDir);
  // Moves to the trash after asking (unless NoConfirm). Raises when the source is missing.
  void DeleteFile(const QString& fileName);
  // Moves to destName (a full path or a folder). Raises when the source is missing.
  void MoveFile(const QString& fileName, const QString& destName);
  // Renames to newName (a full path, or a name in the same folder). Raises when missing.
  void RenameFile(const QString& fileName, const QString& newName);

  // What the last operation really did: each file copied, moved, renamed or deleted, so that a
  // caller follows the files that moved and not those the user kept or the job never reached.
  const QList<fileops::Done>& Done() const { return done_; }

private:
  QList<fileops::Done> done_;

  // The flags of the properties that hold True, of those the operation honours.
  int flagsHonoured(int honoured) const;
  // True when the first path of the list is an existing file (empty and hidden files too).
  bool Source_Exists(const QString& path) const;
};

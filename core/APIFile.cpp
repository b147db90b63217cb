/*
 * Each operation empties done_, reduces the public switches to the flags it honours, checks the
 * first source path and passes the split list to fileops::run together with done_. A missing
 * source is raised before run is reached, so done_ is then empty. CopyFile catches and reports its
 * failures, while the other three let them pass to the caller.
 */
#include "core/APIFile.h"

#include "platform/system/ShellFileOperation.h"
#include "core/modGeneral.h"
#include "platform/base/VbError.h"

#include <QFileInfo>

namespace {

const QString kSource = QStringLiteral("FileOperations::CopyFile");

// The start text must end with the opening bracket that is closed here.
[[noreturn]] void raiseMissing(int number, const QString& start, const QString& fileName) {
  vb::raise(number, start + fileName + QStringLiteral(") cannot be found."), kSource);
}

}  // namespace

int APIFile::flagsHonoured(int honoured) const {
  int flags = 0;
  if (SimpleProgress) flags |= fileops::SimpleProgress;
  if (Silent) flags |= fileops::Silent;
  if (RenameOnCollision) flags |= fileops::RenameOnCollision;
  if (NoConfirmMakeDir) flags |= fileops::NoConfirmMkDir;
  if (NoConfirm) flags |= fileops::NoConfirmation;
  // Switches the operation does not honour drop out here. With the default properties only
  // RenameOnCollision is set, so MoveFile gets that bit and CopyFile gets 0.
  return flags & honoured;
}

bool APIFile::Source_Exists(const QString& path) const {
  const QStringList paths = fileops::splitSourceList(path);
  // The list must begin with its first split path; text that starts with anything else counts as
  // missing.
  if (paths.isEmpty() || !path.startsWith(paths.first())) return false;
  const QFileInfo info(paths.first());
  return info.exists() && !info.isDir();
}

void APIFile::CopyFile(const QString& fileName, const QString& toDir) {
  done_.clear();
  try {
    const int flags = flagsHonoured(fileops::NoConfirmation | fileops::NoConfirmMkDir | fileops::Silent |
                                    fileops::SimpleProgress);
    if (!Source_Exists(fileName))
      raiseMissing(ErrCopySourceMissing,
                   QStringLiteral("APIFileOperations.CopyFile cannot execute because the file to copy from ("), fileName);
    // "/music" becomes "/music/", so the target is written as a folder and not as a new file name.
    const QString folder = toDir.endsWith(u'/') ? toDir : toDir + u'/';
    fileops::run(fileops::Func::Copy, fileops::splitSourceList(fileName), folder, flags, &done_);
  } catch (...) {
    // Fills Err from the exception in flight, so it has to run inside the handler and before Err
    // is read.
    vb::captureCurrentException();
    const vb::ErrObject& err = vb::Err();
    modGeneral::Report_Error(QStringLiteral("Error: ") + QString::number(err.Number) + QStringLiteral(" (") +
                             err.Description + QStringLiteral(") in procedure CopyFile() of Class Module APIFile"));
    // err refers to the shared object, so it is cleared only after the message has been built from
    // it.
    vb::Err().Clear();
  }
}

void APIFile::DeleteFile(const QString& fileName) {
  done_.clear();
  // Never past the trash, whatever the properties hold.
  const int flags =
      fileops::AllowUndo | flagsHonoured(fileops::NoConfirmation | fileops::Silent | fileops::SimpleProgress);
  if (!Source_Exists(fileName))
    raiseMissing(ErrDeleteSourceMissing,
                 QStringLiteral("APIFileOperations.DeleteFile cannot execute because the file to be deleted ("), fileName);
  fileops::run(fileops::Func::Delete, fileops::splitSourceList(fileName), QString(), flags, &done_);
}

void APIFile::MoveFile(const QString& fileName, const QString& destName) {
  done_.clear();
  const int flags = flagsHonoured(fileops::NoConfirmation | fileops::NoConfirmMkDir | fileops::RenameOnCollision |
                                  fileops::Silent | fileops::SimpleProgress);
  if (!Source_Exists(fileName))
    raiseMissing(ErrMoveSourceMissing,
                 QStringLiteral("APIFileOperations.MoveFile cannot execute because the file to move ("), fileName);
  fileops::run(fileops::Func::Move, fileops::splitSourceList(fileName), destName, flags, &done_);
}

void APIFile::RenameFile(const QString& fileName, const QString& newName) {
  done_.clear();
  // NoConfirm and SimpleProgress have no effect on a rename, as neither is in this mask.
  const int flags = flagsHonoured(fileops::RenameOnCollision | fileops::Silent);
  if (!Source_Exists(fileName))
    raiseMissing(ErrRenameSourceMissing,
                 QStringLiteral("APIFileOperations.CopyFile cannot execute because the file to be renamed ("), fileName);
  fileops::run(fileops::Func::Rename, fileops::splitSourceList(fileName), newName, flags, &done_);
}

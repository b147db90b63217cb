#include "library/modGeneralLibrary.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace modGeneral {

namespace {

// Renames without ever replacing a file: 0, or the errno (EEXIST when the name is taken).
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system without that rename: a second link fails when the name is taken.
  if (::link(from.constData(), to.constData()) != 0) return errno;
  if (::unlink(from.constData()) != 0) {
    const int err = errno;
    ::unlink(to.constData());
    return err;
  }
  return 0;
}

void nameTaken() {
  ui::msgBox(QStringLiteral("File Name Already Exists."), ProgramTitle(), ui::Icon::Warning);
}

}  // namespace

bool Rename_Mp3File(const QString& file, const QString& newName, int id) {
  try {
    if (!modFileFunctions::FileExists(file)) {
      ui::msgBox(QStringLiteral("Cannot rename ") + file + QStringLiteral(": the file ") + Missing_FileReason(file) +
                     u'.',
                 ProgramTitle(), ui::Icon::Warning);
      return false;
    }
    if (newName.contains(QLatin1Char('/')) || newName.contains(QChar(0)))
      vb::raise(vb::ErrBadFileNameOrNumber, QStringLiteral("Invalid name (a file name cannot hold \"/\")"));
    if (newName == QLatin1String(".") || newName == QLatin1String(".."))
      vb::raise(vb::ErrBadFileNameOrNumber, QStringLiteral("Invalid name"));
    QString name = newName;
    if (!name.contains(QLatin1String(".mp3"))) name += QLatin1String(".mp3");
    const QString target = modFileFunctions::Get_FolderPath(file) + name;
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
      nameTaken();
      return true;
    }
    const int err = renameNoReplace(QFile::encodeName(file), QFile::encodeName(target));
    if (err == EEXIST) {
      nameTaken();
      return true;
    }
    // The system's own reason ("Read-only file system", "File name too long") is the one told.
    if (err != 0)
      vb::raise(err == EACCES || err == EPERM || err == EROFS ? vb::ErrPermissionDenied : vb::ErrPathFileAccess,
                base::errnoText(err));
    if (QFileInfo::exists(target)) {
      const UserCommand store(QStringLiteral("Could not store the new name of ") + file + QStringLiteral(" in the library"),
                              modDB::DatabasePath);
      modDB::Update_Record(id, QStringLiteral("file"), target);
      if (store.failed()) {
        // The row still names the old path: the file takes its old name back, so both agree.
        renameNoReplace(QFile::encodeName(target), QFile::encodeName(file));
        return false;
      }
      Set_StatusText(QStringLiteral("Renamed File ") + modFileFunctions::Get_FileName(file) + QStringLiteral(" to ") + name);
    }
    return true;
  } catch (...) {
    Report_Failure(QStringLiteral("Rename_Mp3File"), QStringLiteral("modGeneral"));
    return false;
  }
}

QString Missing_FileReason(const QString& file) {
  // A file whose disk is not known is simply missing from a folder that can be read.
  const modFileFunctions::FileReach reach = modFileFunctions::fileReach(file);
  if (reach == modFileFunctions::FileReach::Unreachable || reach == modFileFunctions::FileReach::Away)
    return QStringLiteral("cannot be reached (a folder on its path cannot be read, or its disk is away)");
  return QStringLiteral("is missing or empty");
}

QString Get_FileCRC(const QString& file) {
  try {
    return modCRC::fileCRCText(file);
  } catch (...) {
    Report_Failure(QStringLiteral("Get_FileCRC"), QStringLiteral("modGeneral"));
    return QString();
  }
}

}  // namespace modGeneral

#include "exports/ExportFile.h"

#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace exports {

void reportWriteFailure(const QString& path, const QString& reason) { modGeneral::tellWriteFailure(path, reason); }

void tellListNotExported(const QString& procedure) {
  const QString lead = QStringLiteral("The list was not exported.");
  modGeneral::tellJobFailure(lead, lead, procedure, QStringLiteral("modExport"));
}

namespace {

// Read-only for this user, or marked read-only for everybody (which the administrator's
// accounts would otherwise write through).
bool readOnly(const QFileInfo& info) {
  constexpr QFile::Permissions anyWrite =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  return !info.isWritable() || !(info.permissions() & anyWrite);
}

// QSaveFile renames over a read-only file without a word; the user made it read-only to keep it.
// A folder in writableFolders was found writable before and is not looked at again; one found
// writable now is added.
QString readOnlyTarget(const QString& path, QSet<QString>* writableFolders = nullptr) {
  const QFileInfo info(path);
  // Told in the words every command uses: the disk's refusal when it refuses, else the mark's.
  const auto why = [](const QString& place) {
    const QString refusal = modGeneral::writeRefusal(place);
    return refusal.isEmpty() ? base::errnoText(EACCES) : refusal;
  };
  if (info.exists() && readOnly(info)) return why(path);
  const QString folderPath = info.absolutePath();
  if (writableFolders && writableFolders->contains(folderPath)) return QString();
  const QFileInfo folder(folderPath);
  if (folder.isDir() && readOnly(folder)) return why(folderPath);
  if (writableFolders && folder.isDir()) writableFolders->insert(folderPath);
  return QString();
}

}  // namespace

bool writeExportFile(const QString& path, const QByteArray& bytes) {
  FileSet set;
  const int f = set.open(path);
  if (f >= 0) set.write(f, bytes);
  return set.commit();
}

bool writeRemakeableFile(const QString& path, const QByteArray& bytes, QString* reason, QSet<QString>* writableFolders) {
  auto fail = [&](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  const QString readOnly = readOnlyTarget(path, writableFolders);
  if (!readOnly.isEmpty()) return fail(readOnly);
  const QString temp = path + QStringLiteral(".part");  // one left by a run that was killed is overwritten
  QFile f(temp);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(f.errorString());
  if (const int err = base::writeAll(f, bytes); err != 0) {
    f.close();
    QFile::remove(temp);
    return fail(base::errnoText(err));
  }
  f.close();
  // rename(2) replaces the target in one step; QFile::rename would not overwrite it.
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
    const QString why = base::errnoText(errno);
    QFile::remove(temp);
    return fail(why);
  }
  base::madeFile(path);
  return true;
}

FileSet::FileSet() = default;
FileSet::~FileSet() {
  for (auto& f : files_)
    if (f->isOpen()) f->cancelWriting();
}

int FileSet::open(const QString& path) {
  if (!failure_.isEmpty()) return -1;
  const QString readOnly = readOnlyTarget(path);
  auto file = std::make_unique<QSaveFile>(path);
  if (!readOnly.isEmpty() || !file->open(QIODevice::WriteOnly)) {
    failedPath_ = path;
    failure_ = readOnly.isEmpty() ? file->errorString() : readOnly;
    return -1;
  }
  files_.push_back(std::move(file));
  return static_cast<int>(files_.size()) - 1;
}

void FileSet::write(int index, const QByteArray& bytes) {
  if (index < 0 || !failure_.isEmpty()) return;
  QSaveFile& f = *files_[static_cast<size_t>(index)];
  if (const int err = base::writeAll(f, bytes); err != 0) {
    failedPath_ = f.fileName();
    failure_ = base::errnoText(err);
  }
}

bool FileSet::commit() {
  // Every file is flushed before any target is touched, so a full disk or a size limit is seen
  // while all the old files are still in place.
  if (failure_.isEmpty()) {
    for (auto& f : files_) {
      if (!f->flush()) {
        failedPath_ = f->fileName();
        failure_ = f->errorString();
        break;
      }
    }
  }
  if (failure_.isEmpty()) {
    for (auto& f : files_) {
      if (!f->commit()) {
        failedPath_ = f->fileName();
        failure_ = f->errorString();
        break;
      }
      base::madeFile(f->fileName());
    }
  }
  if (failure_.isEmpty()) return true;
  for (auto& f : files_)
    if (f->isOpen()) f->cancelWriting();
  reportWriteFailure(failedPath_, failure_);
  return false;
}

}  // namespace exports

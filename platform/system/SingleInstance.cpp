/*
 * Holds a QLockFile whose path is fixed at construction; lock_ is filled only after a successful
 * tryLock(), so null means this object holds nothing.
 */
#include "platform/system/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace sys {

namespace {
QString runtimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  return folder;
}
}  // namespace

SingleInstance::SingleInstance(const QString& program, const QString& dataFolder) {
  // Cleaning first gives "/a/b/" and "/a//b" the same lock name; 16 hex digits keep 64 bits of the
  // hash.
  const QByteArray hash =
      QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  path_ = runtimeFolder() + u'/' + program + u'-' + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() { unlock(); }

bool SingleInstance::tryLock() {
  if (isLocked()) return true;
  auto lock = std::make_unique<QLockFile>(path_);
  // Only a lock whose process is gone counts as stale, however old a live one is.
  lock->setStaleLockTime(0);
  // A zero timeout answers at once instead of waiting for the holder.
  if (!lock->tryLock(0)) return false;
  lock_ = std::move(lock);
  return true;
}

// Harmless without a lock, so the destructor may follow an explicit unlock.
void SingleInstance::unlock() {
  if (lock_) lock_->unlock();
  lock_.reset();
}

bool SingleInstance::isLocked() const { return lock_ && lock_->isLocked(); }

}  // namespace sys

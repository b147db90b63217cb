#pragma once
// One running copy of a program per user and installation: a lock file in the user's runtime
// folder, named after the program and its data folder, so that two installations (or two tests
// with their own folders) never block each other. The lock of a process that died is taken over.

#include <QString>

#include <memory>

class QLockFile;

namespace sys {

class SingleInstance {
public:
  SingleInstance(const QString& program, const QString& dataFolder);
  ~SingleInstance();

  // True when this process now holds the lock (or already did); false when another live
  // process holds it.
  bool tryLock();
  void unlock();
  bool isLocked() const;
  const QString& lockPath() const { return path_; }

private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace sys

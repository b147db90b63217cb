#pragma once
// A machine of the test's own for the drive routines: the system's files (/proc, /dev, /sys)
// come from a folder of the test, every other path is the real file system, so a volume named
// in the fake mount table is a real temporary folder. Header only: the benchmark uses it too.

#include "platform/system/clsDiskInfo.h"

namespace disctally_testing {

class FakeMachine : public diskinfo::SystemTree {
public:
  explicit FakeMachine(const QString& systemRoot) : system_(systemRoot) {}
  QByteArray readFile(const QString& path) const override { return pick(path).readFile(path); }
  QStringList listDir(const QString& path) const override { return pick(path).listDir(path); }
  bool isFolder(const QString& path) const override { return pick(path).isFolder(path); }
  QString linkTarget(const QString& path) const override { return pick(path).linkTarget(path); }
  bool space(const QString&, qint64&, qint64&) const override { return false; }

private:
  const diskinfo::SystemTree& pick(const QString& path) const {
    for (const char* prefix : {"/proc/", "/dev/", "/sys/"})
      if (path.startsWith(QLatin1String(prefix))) return system_;
    return real_;
  }
  diskinfo::SystemTree system_;
  diskinfo::SystemTree real_;
};

}  // namespace disctally_testing

#pragma once
// A machine with removable drives of the test's choosing: the mount table, /sys/block and
// /dev/disk are files under a temporary folder, while each drive's mount point is a real
// folder there, so the program can also look into it. Installed as the shared disk tree
// while the object lives.

#include "platform/system/clsDiskInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace testing_support {

class FakeDrives {
public:
  struct Drive {
    QString label, uuid;
    qint64 total = 0, available = 0;
    bool removable = true;
    QString mountName;  // the mount point's folder name; the label when empty
  };

  FakeDrives() : tree_(std::make_shared<Tree>(dir_.path())) {
    write("/sys/block/sda/removable", "0\n");
    mounts_ = "/dev/sda1 / ext4 rw 0 0\n";
    tree_->spaces["/"] = {4000000, 1000000};
    link("/dev/disk/by-uuid/e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7", "../../sda1");
    flush();
    clsDiskInfo::setSharedTree(tree_);
  }
  ~FakeDrives() { clsDiskInfo::setSharedTree(nullptr); }

  // Adds drive number n (sdb, sdc...) and answers its mount point ("/" at the end).
  QString add(const Drive& d) {
    const QString disk = QStringLiteral("sd") + QChar(u'b' + count_++);
    const QString name = d.mountName.isEmpty() ? d.label : d.mountName;
    const QString mountPoint = dir_.path() + QStringLiteral("/mnt/") + name + u'/';
    QDir().mkpath(mountPoint);
    write("/sys/block/" + disk + "/removable", d.removable ? "1\n" : "0\n");
    link("/dev/disk/by-uuid/" + d.uuid, "../../" + disk + "1");
    link("/dev/disk/by-label/" + d.label, "../../" + disk + "1");
    mounts_ += "/dev/" + disk.toUtf8() + "1 " + mountPoint.chopped(1).toUtf8() + " vfat rw 0 0\n";
    tree_->spaces[mountPoint] = {d.total, d.available};
    flush();
    clsDiskInfo::setSharedTree(tree_);
    return mountPoint;
  }

private:
  struct Space {
    qint64 total, available;
  };
  class Tree : public diskinfo::SystemTree {
  public:
    explicit Tree(const QString& root) : SystemTree(root) {}
    bool isFolder(const QString& path) const override {
      return SystemTree::isFolder(path) || QFileInfo(path).isDir();
    }
    bool space(const QString& mountPoint, qint64& total, qint64& available) const override {
      if (!spaces.contains(mountPoint)) return false;
      total = spaces[mountPoint].total;
      available = spaces[mountPoint].available;
      return true;
    }
    QMap<QString, Space> spaces;
  };

  void flush() { write("/proc/self/mounts", mounts_); }
  void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(dir_.path() + path.left(path.lastIndexOf(u'/')));
    QFile f(dir_.path() + path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
  void link(const QString& path, const QString& target) {
    QDir().mkpath(dir_.path() + path.left(path.lastIndexOf(u'/')));
    QFile::link(target, dir_.path() + path);
  }

  QTemporaryDir dir_;
  std::shared_ptr<Tree> tree_;
  QByteArray mounts_;
  int count_ = 0;
};

}  // namespace testing_support

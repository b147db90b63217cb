#pragma once
// A small disk of one test, mounted on a folder of that test: an ext4 image on a loop device,
// mounted with errors=remount-ro, so that turnReadOnly() makes it fail as a failing disk does
// (the kernel turns it read-only under the files the program holds open: their writes fail, and
// nothing new can be made on it). Needs the superuser and a loop device; whyNot() says why a
// test must skip where they are missing. Unmounted (lazily, so open files do not keep it) when
// it ends.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>

namespace testing_support {

class FailingDisk {
public:
  // Mounts a new disk of sizeMb megabytes on mountPoint (made when missing; what it held is
  // hidden while the disk is mounted). owner: a uid:gid the disk's top folder is given to, or empty.
  explicit FailingDisk(const QString& mountPoint, int sizeMb = 16, const QString& owner = QString())
      : mountPoint_(QDir::cleanPath(mountPoint)) {
    if (::geteuid() != 0) {
      whyNot_ = QStringLiteral("mounting a disk needs the superuser");
      return;
    }
    if (!images_.isValid() || !QDir().mkpath(mountPoint_)) {
      whyNot_ = QStringLiteral("no folder for the disk");
      return;
    }
    const QString image = images_.filePath(QStringLiteral("disk.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMb) << 20)) {
      whyNot_ = QStringLiteral("no room for the disk's image");
      return;
    }
    file.close();
    if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image})) {
      whyNot_ = QStringLiteral("mkfs.ext4 could not make the disk");
      return;
    }
    if (!run(QStringLiteral("mount"),
             {QStringLiteral("-o"), QStringLiteral("loop,errors=remount-ro"), image, mountPoint_})) {
      whyNot_ = QStringLiteral("no loop device could be mounted here (") + output_ + u')';
      return;
    }
    mounted_ = true;
    if (!owner.isEmpty()) run(QStringLiteral("chown"), {owner, mountPoint_});
  }
  ~FailingDisk() {
    if (mounted_) run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
  }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // Empty when the disk is mounted.
  const QString& whyNot() const { return whyNot_; }

  // The disk fails: ext4 records an error and, as mounted, turns read-only at once. True when
  // the mount table then says so.
  bool turnReadOnly() {
    if (!mounted_) return false;
    if (!run(QStringLiteral("findmnt"), {QStringLiteral("-no"), QStringLiteral("SOURCE"), mountPoint_})) return false;
    const QString device = QFileInfo(output_.trimmed()).fileName();
    QFile trigger(QStringLiteral("/sys/fs/ext4/") + device + QStringLiteral("/trigger_fs_error"));
    if (!trigger.open(QIODevice::WriteOnly)) return false;
    trigger.write("the test turns this disk read-only\n");
    trigger.close();
    return readOnly();
  }

  // The disk stops answering, as a dying disk does: from now on every read and write of its
  // files fails (EIO), also of files held open and of what is in memory. True when done.
  bool shutDown() {
    if (!mounted_) return false;
    const int fd = ::open(QFile::encodeName(mountPoint_).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    // The file system's "going down" request, without writing its journal first.
    std::uint32_t flags = 2;
    const bool done = ::ioctl(fd, _IOR('X', 125, std::uint32_t), &flags) == 0;
    ::close(fd);
    return done;
  }

  // The disk taken away as a USB disk is (unmounted, its mount point left empty), and plugged in
  // again at the same place. True when done.
  bool unplug() {
    if (mounted_ && run(QStringLiteral("umount"), {mountPoint_})) mounted_ = false;
    return !mounted_;
  }
  bool plugIn() {
    if (!mounted_)
      mounted_ = run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop,errors=remount-ro"),
                                               images_.filePath(QStringLiteral("disk.img")), mountPoint_});
    return mounted_;
  }

  // What the mount table says of the disk now (a kernel that keeps "rw" marks the failure
  // "emergency_ro").
  bool readOnly() {
    if (!run(QStringLiteral("findmnt"), {QStringLiteral("-no"), QStringLiteral("OPTIONS"), mountPoint_})) return false;
    const QStringList options = output_.trimmed().split(u',');
    return options.contains(QStringLiteral("ro")) || options.contains(QStringLiteral("emergency_ro"));
  }

private:
  bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(60000);
    output_ = QString::fromLocal8Bit(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }

  QString mountPoint_;
  QTemporaryDir images_;
  QString whyNot_;
  QString output_;
  bool mounted_ = false;
};

}  // namespace testing_support

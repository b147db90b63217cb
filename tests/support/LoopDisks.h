#pragma once
// Real disks for a test: file-system images made with mkfs, mounted through the kernel's loop
// devices in a mount namespace of the test's own (private, so nothing reaches the machine's
// table). mount(8) attaches each image with the loop device cleared on its last unmount, so a
// test that ends, or is killed by its timeout, leaves no device behind: its namespace goes, the
// mounts with it, and each device with its mount. What is mounted where is read from the kernel
// (/proc/self/mountinfo, blkid run as root, statfs through stat(1)), never from the program.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

// A program's standard output, trimmed; empty when it fails.
inline QString programOutput(const QString& program, const QStringList& arguments, QString* why = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    if (why)
      *why = program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
             QString::fromUtf8(process.readAllStandardError()).trimmed() + process.errorString();
    return {};
  }
  const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return out.isEmpty() ? QStringLiteral(" ") : out;  // ran well, said nothing
}

// What the kernel says is mounted at a point.
struct KernelMount {
  QString device;  // "major:minor"
  QString fsType;
  QString source;
  QString root;   // the folder of the file system mounted there
  QString point;  // where, ending with "/"
};

// The mount at point, or with covering, the one that holds the path (the longest mount point
// above it, the last mounted there).
inline KernelMount kernelMountAt(const QString& point, bool covering = false) {
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  KernelMount found;
  if (!table.open(QIODevice::ReadOnly)) return found;
  const QString wanted = QDir::cleanPath(QFileInfo(point).canonicalFilePath().isEmpty() ? point : QFileInfo(point).canonicalFilePath());
  const auto decoded = [](const QByteArray& field) { return QString::fromUtf8(field).replace(QStringLiteral("\\040"), QStringLiteral(" ")); };
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (dash < 6 || dash + 2 >= fields.size()) continue;
    const QString at = decoded(fields[4]);
    const QString atSlash = at.endsWith(u'/') ? at : at + u'/';
    if (covering ? !(wanted + u'/').startsWith(atSlash) || atSlash.size() < found.point.size() : at != wanted) continue;
    found = {QString::fromUtf8(fields[2]), QString::fromUtf8(fields[dash + 1]), decoded(fields[dash + 2]), decoded(fields[3]), atSlash};
  }
  return found;
}

// The UUID blkid reads from the device (run as root); empty when it reads none.
inline QString blkidUuid(const QString& device) {
  return programOutput(QStringLiteral("blkid"), {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("value"),
                                                 QStringLiteral("-s"), QStringLiteral("UUID"), device})
      .trimmed();
}

// The kernel's id of the file system that holds path (statfs's f_fsid, its first word first), as
// 16 hex digits.
inline QString kernelFsid(const QString& path) {
  const QString id = programOutput(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%i"), path}).trimmed();
  return id.isEmpty() ? id : id.rightJustified(16, u'0');
}

inline bool kernelHas(const QString& fsType) {
  QFile list(QStringLiteral("/proc/filesystems"));
  if (!list.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : list.readAll().split('\n'))
    if (line.split('\t').value(1).trimmed() == fsType.toUtf8()) return true;
  return false;
}

// A file system of the kernel whose id is its device's slot and whose device only root may read,
// as a FAT stick: vfat where the kernel has it, else xfs.
inline QString slotNamedFileSystem() {
  if (kernelHas(QStringLiteral("vfat")) && !QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat")).isEmpty())
    return QStringLiteral("vfat");
  if (kernelHas(QStringLiteral("xfs")) && !QStandardPaths::findExecutable(QStringLiteral("mkfs.xfs")).isEmpty())
    return QStringLiteral("xfs");
  return {};
}

class LoopDisks {
public:
  ~LoopDisks() {
    for (auto it = mounted_.crbegin(); it != mounted_.crend(); ++it) ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
  }

  // Enters a private mount namespace; why it cannot, or what is missing, when not empty.
  static QString enter() {
    if (::geteuid() != 0) return QStringLiteral("loop devices need root");
    if (!QFile::exists(QStringLiteral("/dev/loop-control"))) return QStringLiteral("no /dev/loop-control: no loop devices here");
    for (const char* tool : {"mount", "umount", "blkid", "mkfs.ext4", "stat"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
          QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty())
        return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    if (!kernelHas(QStringLiteral("ext4"))) return QStringLiteral("the kernel has no ext4");
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return QStringLiteral("no mount namespace of the test's own can be made here: ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
  }

  // An image of fsType at image; empty, or why it could not be made.
  static QString makeImage(const QString& image, const QString& fsType) {
    QFile file(image);
    // xfs and btrfs will not make a smaller one; the file is sparse.
    const qint64 size = fsType == QLatin1String("xfs") ? 300 << 20 : fsType == QLatin1String("btrfs") ? 120 << 20 : 8 << 20;
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) return QStringLiteral("cannot write ") + image;
    file.close();
    QString why;
    QStringList arguments{QStringLiteral("-q"), image};
    if (fsType == QLatin1String("vfat")) arguments = {image};
    if (programOutput(QStringLiteral("mkfs.") + fsType, arguments, &why).isEmpty()) return why;
    return {};
  }

  // Mounts the image at point through a loop device: the first free one, or node. Answers the
  // device the kernel's table names for it; empty, with why, when it cannot.
  QString mountImage(const QString& image, const QString& point, const QString& node = {}, QString* why = nullptr) {
    QDir().mkpath(point);
    const QString option = node.isEmpty() ? QStringLiteral("loop") : QStringLiteral("loop=") + node;
    QString reason;
    // A device just let go may still be being cleared for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (!programOutput(QStringLiteral("mount"), {QStringLiteral("-o"), option, image, point}, &reason).isEmpty()) {
        mounted_ << point;
        return kernelMountAt(point).source;
      }
      QThread::msleep(100);
    }
    if (why) *why = reason;
    return {};
  }

  bool unmount(const QString& point) {
    if (::umount2(QFile::encodeName(point).constData(), 0) != 0) return false;
    mounted_.removeAll(point);
    return true;
  }

  // Binds the folder at point (a disk mounted inside the music folder, say).
  bool bind(const QString& folder, const QString& point) {
    QDir().mkpath(point);
    if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(point).constData(), nullptr, MS_BIND, nullptr) != 0)
      return false;
    mounted_ << point;
    return true;
  }

  // A tmpfs at point.
  bool mountTmpfs(const QString& point, const QString& source = QStringLiteral("tmpfs")) {
    QDir().mkpath(point);
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(point).constData(), "tmpfs", 0, "mode=0755") != 0)
      return false;
    mounted_ << point;
    return true;
  }

private:
  QStringList mounted_;
};

}  // namespace testing_support

#pragma once
// Drives and volumes: the list of mounted file systems, and for one of them its size, used and
// free bytes, label, serial number, file-system name and kind of drive. A drive root is "/" or
// a mount point, with a trailing "/". The facts come from the mount table, /sys/block and
// /dev/disk, read through SystemTree so that tests can hand in a tree of their own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace diskinfo {

// Where the facts are read. Paths are the machine's own ("/proc/self/mounts",
// "/sys/block/sda/removable", "/dev/disk/by-uuid"); with a root folder they are read below it.
class SystemTree {
public:
  explicit SystemTree(QString root = QString()) : root_(std::move(root)) {}
  virtual ~SystemTree() = default;

  virtual QByteArray readFile(const QString& path) const;
  virtual QStringList listDir(const QString& path) const;
  virtual bool isFolder(const QString& path) const;
  // Where a symbolic link points (one step, as an absolute path); the path itself otherwise.
  virtual QString linkTarget(const QString& path) const;
  // Total bytes and bytes available to the user of the file system mounted there.
  virtual bool space(const QString& mountPoint, qint64& total, qint64& available) const;
  // The UUID of the file system on a block device, read from the device itself where this user
  // may read it (without udev there is no /dev/disk/by-uuid); empty otherwise, and always with a
  // root folder (a tree of a test's own has no devices).
  virtual QString deviceUuid(const QString& device) const;
  // The serial of the ext2/3/4 file system mounted there as any user may learn it: the kernel's
  // file-system id, made from the UUID, folds to the same number as the UUID itself. 0 for other
  // file systems, and always with a root folder.
  virtual quint32 fileSystemSerial(const QString& mountPoint, const QString& fsType) const;

private:
  QString root_;
};

struct Mount {
  QString device, mountPoint, fsType;  // mountPoint with a trailing "/"
};

// The entries of the mount table, in order, with their escapes decoded.
QList<Mount> readMounts(const SystemTree& tree);
// The entries of a mount table's text in the format of /proc/self/mounts.
QList<Mount> parseMounts(const QByteArray& table);

// The 32-bit serial number of a volume from its UUID as /dev/disk/by-uuid names it:
// - FAT and exFAT "ABCD-1234": 0xABCD1234, the number Windows shows;
// - NTFS, 16 hex digits: the low 32 bits (the last 8 digits);
// - any other all-hex UUID (ext4, btrfs, 128 bits with or without dashes): the dashes removed,
//   the digits cut into 8-digit words from the right, and the words combined by XOR;
// - any other text: the 32-bit FNV-1a hash of its UTF-8 bytes. Empty text gives 0.
quint32 volumeSerial(const QString& uuid);
// The serial as upper-case hexadecimal without leading zeros ("0" for 0).
QString serialText(quint32 serial);

}  // namespace diskinfo

class clsDiskInfo {
public:
  // The machine's own drives.
  clsDiskInfo();
  explicit clsDiskInfo(std::shared_ptr<const diskinfo::SystemTree> tree);

  // The object the modules share, made on first use.
  static clsDiskInfo& shared();
  // Where the shared object and the objects made with sharedTree() read their facts: tests
  // hand in a machine of their own; null goes back to the machine's. Makes the shared object anew.
  static void setSharedTree(std::shared_ptr<const diskinfo::SystemTree> tree);
  static std::shared_ptr<const diskinfo::SystemTree> sharedTree();

  // Refreshes every answer but the drive list for the volume that holds sDrive (a drive root
  // or any path in it; a trailing "/" is added when missing). A drive that cannot be read
  // answers 0 bytes, "Unable To retrieve information", serial 0 and "Unknown"; nothing is raised.
  void GetAllDriveInfo(const QString& sDrive);

  qint64 cDiskSize() const { return size_; }
  qint64 cDiskUsed() const { return used_; }
  qint64 cDiskFree() const { return free_; }
  float fFreePercent() const { return freePercent_; }
  qint32 lSerial() const { return static_cast<qint32>(serial_); }
  // Every drive root at the time the object was made, joined with ",".
  QString sAllDrives() const { return drives_.join(u','); }
  // The same drive roots as a list, in mount-table order.
  const QStringList& Drives() const { return drives_; }
  // The drive root that holds the path (the longest one it starts with), or the empty text.
  QString DriveOf(const QString& path) const;
  // "Removable", "Fixed", "Remote", "CD-Rom", "RAM Disk" or "Unknown".
  QString sDriveType() const { return driveType_; }
  QString sSerial() const { return diskinfo::serialText(serial_); }
  QString sVolume() const { return volume_; }
  QString sFileSystem() const { return fileSystem_; }

private:
  void Get_DiskSpace(const diskinfo::Mount& mount);
  void Get_VolumeInfo(const diskinfo::Mount& mount);
  void Get_DriveType(const diskinfo::Mount& mount);

  std::shared_ptr<const diskinfo::SystemTree> tree_;
  qint64 size_ = 0, used_ = 0, free_ = 0;
  float freePercent_ = 0;
  quint32 serial_ = 0;
  QStringList drives_;
  QString driveType_, volume_, fileSystem_;
};

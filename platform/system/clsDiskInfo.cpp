/*
 * Works out which mounted file systems count as drives and describes the one that holds a given
 * path. Facts are read through a SystemTree, which puts its root folder before the paths it reads.
 * The constructor of clsDiskInfo fixes the drive list once, while GetAllDriveInfo reads the mount
 * table afresh, picks the deepest mount above the path and lets three helpers fill in space,
 * volume and drive type. The shared object and its tree live in two static slots; replacing the
 * tree discards the object, and the next shared() builds another.
 */
#include "platform/system/clsDiskInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtEndian>

#include <blkid/blkid.h>

#include <cctype>
#include <sys/statfs.h>

namespace diskinfo {

namespace {

// Starting value of the volume and file-system texts, kept when GetAllDriveInfo gives up early.
const QString kUnreadable = QStringLiteral("Unable To retrieve information");

bool oneOf(const QString& value, std::initializer_list<const char*> list) {
  for (const char* item : list)
    if (value == QLatin1String(item)) return true;
  return false;
}

// Decides by type alone, since a remote mount's device is a server name or address rather than a
// path under /dev.
bool isRemote(const QString& fs) {
  return oneOf(fs, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "davfs",
                    "fuse.sshfs", "fuse.davfs", "fuse.rclone", "fuse.glusterfs"});
}

bool isRam(const QString& fs) { return oneOf(fs, {"tmpfs", "ramfs"}); }

// Local file systems that have no block device of their own in the mount table.
bool isLocalWithoutDevice(const QString& fs) { return oneOf(fs, {"overlay", "zfs", "aufs"}); }

// Types kept out of the drive list before their device is looked at; a squashfs image on a loop
// device would otherwise pass the "/dev/" test in isDrive.
bool isPseudo(const QString& fs) {
  return oneOf(fs, {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs", "tracefs",
                    "pstore", "bpf", "mqueue", "hugetlbfs", "fusectl", "configfs", "autofs", "binfmt_misc",
                    "efivarfs", "nsfs", "rpc_pipefs", "squashfs", "selinuxfs", "nfsd", "fuse.gvfsd-fuse",
                    "fuse.portal", "fuse.lxcfs"});
}

// Decodes the escapes `lead` + `digits` digits in `base`: the mount table writes blanks, tabs,
// line feeds and backslashes as "\040"..., udev writes unsafe characters as "\x20".
QByteArray unescape(const QByteArray& in, const QByteArray& lead, int digits, int base) {
  QByteArray out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    // An escape cut short by the end of the input, or with digits that are invalid in the base, is
    // copied as it stands.
    if (in.mid(i, lead.size()) == lead && i + lead.size() + digits <= in.size()) {
      bool ok = false;
      const int code = in.mid(i + lead.size(), digits).toInt(&ok, base);
      if (ok) {
        out += static_cast<char>(code);
        // The loop's own step adds the last one: for "\040" i moves by 3 here and 1 there, past
        // all four characters, and a single blank is written.
        i += lead.size() + digits - 1;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

// One backslash and three octal digits. Decoded as a file name, since the bytes are in the
// system's encoding.
QString unescapeMountField(const QByteArray& field) { return QFile::decodeName(unescape(field, "\\", 3, 8)); }

// The escapes stand for bytes, not characters, so the whole name is decoded to bytes before it is
// read as UTF-8; a letter may span several escapes.
QString unescapeUdevName(const QString& name) {
  return QString::fromUtf8(unescape(QFile::encodeName(name), "\\x", 2, 16));
}

// With the closing slash a prefix test respects folder borders: "/mnt/a/" is no prefix of
// "/mnt/ab/".
QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// A mounted file system the user would call a drive.
bool isDrive(const Mount& m, const SystemTree& tree) {
  // The mount point must also be a folder; a single file mounted over another is no drive.
  if (isPseudo(m.fsType) || !tree.isFolder(m.mountPoint)) return false;
  // RAM file systems count only at or below the usual places for user mounts, which leaves out
  // system ones such as /run and /dev/shm.
  if (isRam(m.fsType))
    return m.mountPoint.startsWith(QLatin1String("/media/")) || m.mountPoint.startsWith(QLatin1String("/mnt/")) ||
           m.mountPoint.startsWith(QLatin1String("/run/media/"));
  if (isRemote(m.fsType) || m.device.startsWith(QLatin1String("/dev/"))) return true;
  // A layered file system counts only as the root itself, as in a container.
  if (m.fsType == QLatin1String("overlay") || m.fsType == QLatin1String("aufs")) return m.mountPoint == QLatin1String("/");
  return m.fsType == QLatin1String("zfs");
}

// The mount in effect for each mount point (the last one mounted there), in table order.
QList<Mount> effectiveMounts(const SystemTree& tree) {
  // A later mount hides an earlier one on the same point but takes over its place in the list.
  // With autofs and then nfs on "/net/x/", a single nfs entry remains, which isDrive can accept.
  QList<Mount> result;
  for (const Mount& m : readMounts(tree)) {
    bool replaced = false;
    for (Mount& existing : result)
      if (existing.mountPoint == m.mountPoint) {
        existing = m;
        replaced = true;
      }
    if (!replaced) result.append(m);
  }
  return result;
}

// The device a mount-table entry stands for, its links (by-uuid, mapper) followed.
QString realDevice(const QString& device, const SystemTree& tree) {
  QString current = device;
  // The limit of 8 steps ends the walk when links form a circle.
  for (int i = 0; i < 8; ++i) {
    const QString next = tree.linkTarget(current);
    if (next == current) break;
    current = next;
  }
  return current;
}

// The whole disk under /sys/block that holds a device name ("sda1" gives "sda").
QString parentDisk(const QString& name, const SystemTree& tree) {
  // A whole disk is found by its exact name. For a partition the longest matching prefix wins:
  // "sdaa1" starts with both "sda" and "sdaa", and "sdaa" is right. Empty when nothing matches.
  const QStringList disks = tree.listDir(QStringLiteral("/sys/block"));
  if (disks.contains(name)) return name;
  QString best;
  for (const QString& disk : disks)
    if (name.startsWith(disk) && disk.size() > best.size()) best = disk;
  return best;
}

// The name in a /dev/disk folder whose link points at the device; empty when none.
QString diskLinkName(const QString& folder, const QString& device, const SystemTree& tree) {
  // The device must already have its links followed, because each entry is compared after
  // following its own. Several matches give the first in listDir's order.
  for (const QString& entry : tree.listDir(folder))
    if (realDevice(folder + u'/' + entry, tree) == device) return entry;
  return {};
}

// Gives the familiar names for a few types; any other type keeps the name from the mount table.
QString fileSystemName(const QString& fs) {
  if (fs == QLatin1String("vfat")) return QStringLiteral("FAT32");
  if (fs == QLatin1String("msdos")) return QStringLiteral("FAT");
  if (fs == QLatin1String("exfat")) return QStringLiteral("exFAT");
  if (fs == QLatin1String("ntfs") || fs == QLatin1String("ntfs3")) return QStringLiteral("NTFS");
  if (fs == QLatin1String("iso9660")) return QStringLiteral("CDFS");
  if (fs == QLatin1String("udf")) return QStringLiteral("UDF");
  return fs;
}

}  // namespace

// A file that cannot be opened and an empty one both give empty bytes.
QByteArray SystemTree::readFile(const QString& path) const {
  QFile f(root_ + path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList SystemTree::listDir(const QString& path) const {
  // QDir::System is needed for entries that are neither regular files nor folders, such as links
  // to block devices under /dev/disk.
  return QDir(root_ + path).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool SystemTree::isFolder(const QString& path) const { return QFileInfo(root_ + path).isDir(); }

QString SystemTree::linkTarget(const QString& path) const {
  const QFileInfo info(root_ + path);
  if (!info.isSymLink()) return path;
  QString target = QDir::cleanPath(info.symLinkTarget());
  // Takes the root folder off again, so the result can be passed back to these methods: with root
  // "/tmp/t", a link to "/tmp/t/dev/sda1" gives "/dev/sda1".
  if (!root_.isEmpty()) {
    const QString root = QDir::cleanPath(QFileInfo(root_).absoluteFilePath());
    if (target.startsWith(root + u'/')) target = target.mid(root.size());
  }
  return target;
}

// The two out values may be written even when the answer is false; use them only after true.
bool SystemTree::space(const QString& mountPoint, qint64& total, qint64& available) const {
  const QStorageInfo info(root_ + mountPoint);
  if (!info.isValid() || !info.isReady()) return false;
  total = info.bytesTotal();
  available = info.bytesAvailable();
  return total >= 0 && available >= 0;
}

QString SystemTree::deviceUuid(const QString& device) const {
  if (!root_.isEmpty() || !device.startsWith(QLatin1String("/dev/"))) return {};
  blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(device).constData());
  if (!probe) return {};  // this user may not read the device
  QString uuid;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
  const char* value = nullptr;
  // The text found belongs to the probe, so it is copied into uuid before the probe is freed.
  if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 && value)
    uuid = QString::fromLatin1(value);
  blkid_free_probe(probe);
  return uuid;
}

quint32 SystemTree::fileSystemSerial(const QString& mountPoint, const QString& fsType) const {
  if (!root_.isEmpty() || !(fsType == QLatin1String("ext2") || fsType == QLatin1String("ext3") || fsType == QLatin1String("ext4")))
    return 0;
  struct statfs info {};
  if (::statfs(QFile::encodeName(mountPoint).constData(), &info) != 0) return 0;
  // ext4's id is the UUID's two halves, each read as a little-endian 64-bit number, XORed; the
  // serial XORs the UUID's four big-endian 32-bit words: the same bits, each word byte-swapped.
  return qbswap(static_cast<quint32>(info.f_fsid.__val[0]) ^ static_cast<quint32>(info.f_fsid.__val[1]));
}

QList<Mount> readMounts(const SystemTree& tree) { return parseMounts(tree.readFile(QStringLiteral("/proc/self/mounts"))); }

QList<Mount> parseMounts(const QByteArray& table) {
  QList<Mount> mounts;
  const QList<QByteArray> lines = table.split('\n');
  for (const QByteArray& line : lines) {
    // Splitting at blanks works because blanks inside a field are still escaped here; decoding
    // must come afterwards.
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Skips the empty piece after the last line feed as well as incomplete lines.
    if (fields.size() < 3) continue;
    mounts.append({unescapeMountField(fields[0]), withSlash(unescapeMountField(fields[1])), QString::fromUtf8(fields[2])});
  }
  return mounts;
}

quint32 volumeSerial(const QString& uuid) {
  if (uuid.isEmpty()) return 0;
  QString hex = uuid;
  hex.remove(u'-');
  bool allHex = !hex.isEmpty();
  // Characters beyond ASCII are replaced by 'g', which is no hex digit and stays within the range
  // isxdigit accepts.
  for (const QChar c : hex)
    if (!isxdigit(c.unicode() < 128 ? c.unicode() : 'g')) allHex = false;
  if (!allHex) {
    quint32 h = 2166136261u;
    // Hashes the original text with its dashes, not the stripped copy.
    for (const char byte : uuid.toUtf8()) {
      h ^= static_cast<quint8>(byte);
      h *= 16777619u;
    }
    return h;
  }
  if (hex.size() == 16 && !uuid.contains(u'-')) return hex.right(8).toUInt(nullptr, 16);  // NTFS
  quint32 folded = 0;
  // Words are cut from the right, so only the leftmost may be short: "1234567890AB" gives 567890AB
  // and 1234, which combine to 5678829F.
  for (qsizetype end = hex.size(); end > 0; end -= 8) {
    const qsizetype start = std::max<qsizetype>(0, end - 8);
    folded ^= hex.mid(start, end - start).toUInt(nullptr, 16);
  }
  return folded;
}

QString serialText(quint32 serial) { return QString::number(serial, 16).toUpper(); }

}  // namespace diskinfo

using diskinfo::Mount;

namespace {
// A static inside a function is made on first use, so the slot is ready even if another file's
// static initialiser asks for it.
std::shared_ptr<const diskinfo::SystemTree>& sharedTreeSlot() {
  static std::shared_ptr<const diskinfo::SystemTree> tree = std::make_shared<diskinfo::SystemTree>();
  return tree;
}
std::unique_ptr<clsDiskInfo>& sharedInfoSlot() {
  static std::unique_ptr<clsDiskInfo> info;
  return info;
}
}  // namespace

// Reads the real machine, even while a different shared tree is set.
clsDiskInfo::clsDiskInfo() : clsDiskInfo(std::make_shared<diskinfo::SystemTree>()) {}

// The tree must not be null. Drives mounted later do not appear in this object's list.
clsDiskInfo::clsDiskInfo(std::shared_ptr<const diskinfo::SystemTree> tree) : tree_(std::move(tree)) {
  for (const Mount& m : diskinfo::effectiveMounts(*tree_))
    if (diskinfo::isDrive(m, *tree_)) drives_.append(m.mountPoint);
}

QString clsDiskInfo::DriveOf(const QString& path) const {
  // The added slash lets a drive root match itself: "/media/usb" becomes "/media/usb/".
  const QString folder = diskinfo::withSlash(QDir::cleanPath(path));
  QString found;
  for (const QString& root : drives_)
    if (folder.startsWith(root) && root.size() > found.size()) found = root;
  return found;
}

clsDiskInfo& clsDiskInfo::shared() {
  std::unique_ptr<clsDiskInfo>& info = sharedInfoSlot();
  if (!info) info = std::make_unique<clsDiskInfo>(sharedTreeSlot());
  return *info;
}

// Destroys the current shared object, so a reference obtained from shared() must not be kept
// across this call.
void clsDiskInfo::setSharedTree(std::shared_ptr<const diskinfo::SystemTree> tree) {
  sharedTreeSlot() = tree ? std::move(tree) : std::make_shared<diskinfo::SystemTree>();
  sharedInfoSlot().reset();
}

std::shared_ptr<const diskinfo::SystemTree> clsDiskInfo::sharedTree() { return sharedTreeSlot(); }

void clsDiskInfo::GetAllDriveInfo(const QString& sDrive) {
  const QString path = diskinfo::withSlash(QDir::cleanPath(sDrive.isEmpty() ? QStringLiteral("/") : sDrive));
  // Every answer is reset first, so an early return leaves the unreadable state instead of the
  // previous volume's values.
  size_ = used_ = free_ = 0;
  freePercent_ = 0;
  serial_ = 0;
  volume_ = fileSystem_ = diskinfo::kUnreadable;
  driveType_ = QStringLiteral("Unknown");
  // Relative paths and paths that are not existing folders stop here.
  if (!path.startsWith(u'/') || !tree_->isFolder(path)) return;

  // The volume that holds the path: the longest mount point above it.
  Mount found;
  // Searches all effective mounts, not just drives_, so a folder on a pseudo file system is
  // described by that file system and not by the drive around it.
  for (const Mount& m : diskinfo::effectiveMounts(*tree_))
    if (path.startsWith(m.mountPoint) && m.mountPoint.size() > found.mountPoint.size()) found = m;
  if (found.mountPoint.isEmpty()) return;

  Get_DiskSpace(found);
  Get_VolumeInfo(found);
  Get_DriveType(found);
}

// Uses local variables so that a failed query leaves the reset zeros in place.
void clsDiskInfo::Get_DiskSpace(const Mount& mount) {
  qint64 total = 0, available = 0;
  if (!tree_->space(mount.mountPoint, total, available)) return;
  size_ = total;
  free_ = available;
  // Space that this user may not use counts as used. A total of 200 with 50 available gives 150
  // used and 25 percent free.
  used_ = size_ - free_;
  freePercent_ = size_ != 0 ? static_cast<float>(static_cast<double>(free_) / static_cast<double>(size_) * 100.0) : 0;
}

void clsDiskInfo::Get_VolumeInfo(const Mount& mount) {
  fileSystem_ = diskinfo::fileSystemName(mount.fsType);
  // From here an empty label means that none was found, not that the volume was unreadable.
  volume_.clear();
  // Without a device path there is no label or UUID link to look for, and the serial stays 0.
  if (!mount.device.startsWith(QLatin1String("/dev/"))) return;
  const QString device = diskinfo::realDevice(mount.device, *tree_);
  volume_ = diskinfo::unescapeUdevName(diskinfo::diskLinkName(QStringLiteral("/dev/disk/by-label"), device, *tree_));
  QString uuid = diskinfo::diskLinkName(QStringLiteral("/dev/disk/by-uuid"), device, *tree_);
  // The udev link is tried first, then the device itself, and last the kernel's file-system id.
  if (uuid.isEmpty()) uuid = tree_->deviceUuid(device);
  serial_ = uuid.isEmpty() ? tree_->fileSystemSerial(mount.mountPoint, mount.fsType) : diskinfo::volumeSerial(uuid);
}

// The tests run from the most telling to the most general: file-system type and device-name prefix
// first, then the disk's entry under /sys/block.
void clsDiskInfo::Get_DriveType(const Mount& mount) {
  using namespace diskinfo;
  const QString device = realDevice(mount.device, *tree_);
  // "/dev/sda1" gives "sda1"; anything outside /dev gives an empty name, which the branches below
  // treat as having no device.
  const QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : QString();
  if (isRemote(mount.fsType)) driveType_ = QStringLiteral("Remote");
  else if (mount.fsType == QLatin1String("iso9660") || mount.fsType == QLatin1String("udf") ||
           name.startsWith(QLatin1String("sr")))
    driveType_ = QStringLiteral("CD-Rom");
  else if (isRam(mount.fsType) || name.startsWith(QLatin1String("ram")) || name.startsWith(QLatin1String("zram")))
    driveType_ = QStringLiteral("RAM Disk");
  else if (name.isEmpty())
    driveType_ = isLocalWithoutDevice(mount.fsType) ? QStringLiteral("Fixed") : QStringLiteral("Unknown");
  else {
    // The removable flag belongs to the whole disk, so a partition's disk has to be found first.
    const QString disk = parentDisk(name, *tree_);
    // "/dev/root" stands for the root file system's own device.
    if (disk.isEmpty()) driveType_ = name == QLatin1String("root") ? QStringLiteral("Fixed") : QStringLiteral("Unknown");
    else if (tree_->readFile(QStringLiteral("/sys/block/") + disk + QStringLiteral("/removable")).trimmed() == "1" ||
             disk.startsWith(QLatin1String("mmcblk")))
      driveType_ = QStringLiteral("Removable");
    else driveType_ = QStringLiteral("Fixed");
  }
}

#include "core/LibraryDisks.h"
#include "platform/system/clsDiskInfo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>


#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace librarydisks {

namespace {

const char kSystemTable[] = "/proc/self/mountinfo";

struct Mount {
  QByteArray id;   // the kernel's number of the mount
  QString point;   // links resolved, ending with "/"
  QString root;    // the folder of the file system that is mounted there
  QString fsType;
  QString source;
  dev_t device = 0;
};

// The mount table as last read. The system's table is kept open: the kernel marks it (poll's
// POLLPRI) whenever a mount comes or goes, and it is read again then.
struct Table {
  QString file;  // a test's table; empty for the system's
  int fd = -1;
  bool read = false;
  QList<Mount> mounts;
  QHash<dev_t, QString> uuids;  // the block devices /dev/disk/by-uuid names, by device
  bool uuidsRead = false;
  QHash<QString, QString> probed;  // the UUIDs read from the devices, by device path
};

thread_local Table table;

KnownDiskLookup& lookup() {
  static KnownDiskLookup answer;
  return answer;
}

// A field of the table with its escapes ("\040" for a blank) decoded.
QString decodeField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && code < 256) {
        out += static_cast<char>(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return QFile::decodeName(out);
}

QString withSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

// "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw": id, parent,
// major:minor, root, mount point, options, optional fields up to "-", type, source, options.
QList<Mount> parseTable(const QByteArray& text) {
  QList<Mount> mounts;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size()) continue;
    Mount mount;
    mount.id = fields[0];
    const QList<QByteArray> numbers = fields[2].split(':');
    if (numbers.size() == 2) mount.device = makedev(numbers[0].toUInt(), numbers[1].toUInt());
    mount.root = decodeField(fields[3]);
    mount.point = withSlash(decodeField(fields[4]));
    mount.fsType = decodeField(fields[dash + 1]);
    mount.source = decodeField(fields[dash + 2]);
    mounts << mount;
  }
  return mounts;
}

QByteArray readAll(int fd) {
  QByteArray text;
  char buffer[16384];
  if (::lseek(fd, 0, SEEK_SET) < 0) return text;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, n);
  }
  return text;
}

void readTable() {
  QByteArray text;
  if (!table.file.isEmpty()) {
    QFile file(table.file);
    if (file.open(QIODevice::ReadOnly)) text = file.readAll();
  } else {
    if (table.fd < 0) table.fd = ::open(kSystemTable, O_RDONLY | O_CLOEXEC);
    if (table.fd >= 0) text = readAll(table.fd);
  }
  table.mounts = parseTable(text);
  table.read = true;
  table.uuidsRead = false;
  table.probed.clear();
}

// Reads the table again when it may have changed since it was read.
void refreshTable() {
  if (!table.read || !table.file.isEmpty() || table.fd < 0) {
    readTable();
    return;
  }
  pollfd watch{table.fd, POLLPRI, 0};
  if (::poll(&watch, 1, 0) != 0) readTable();
}

QString uuidOf(const Mount& mount) {
  if (!table.file.isEmpty() || !mount.source.startsWith(QLatin1String("/dev/"))) return {};
  if (!table.uuidsRead) {
    table.uuids.clear();
    const QString folder = QStringLiteral("/dev/disk/by-uuid/");
    for (const QString& name : QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
      struct stat info {};
      if (::stat(QFile::encodeName(folder + name).constData(), &info) == 0 && S_ISBLK(info.st_mode))
        table.uuids.insert(info.st_rdev, name);
    }
    table.uuidsRead = true;
  }
  // The device the table names, else the one its source names (a file system whose table
  // entry carries a device number of its own, as btrfs does).
  if (const auto at = table.uuids.constFind(mount.device); at != table.uuids.cend()) return *at;
  struct stat info {};
  if (::stat(QFile::encodeName(mount.source).constData(), &info) != 0 || !S_ISBLK(info.st_mode)) return {};
  if (const QString linked = table.uuids.value(info.st_rdev); !linked.isEmpty()) return linked;
  // Without udev's links: the device itself, where this user may read it.
  auto probed = table.probed.find(mount.source);
  if (probed == table.probed.end()) probed = table.probed.insert(mount.source, deviceUuid(mount.source));
  return *probed;
}

bool oneOf(const QString& value, std::initializer_list<const char*> list) {
  for (const char* item : list)
    if (value == QLatin1String(item)) return true;
  return false;
}

// File systems whose id the kernel makes from their UUID (statfs's f_fsid), which any user may ask.
bool fsidFromUuidType(const QString& fsType) { return oneOf(fsType, {"ext2", "ext3", "ext4", "btrfs"}); }

bool isShare(const QString& fsType) {
  return fsType.startsWith(QLatin1String("fuse.")) || fsType == QLatin1String("fuse") ||
         oneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "davfs",
                        "sshfs"});
}

QString fsidOf(const Mount& mount, const QString& resolved) {
  if (!table.file.isEmpty() || !fsidFromUuidType(mount.fsType)) return {};
  struct statfs info {};
  if (::statfs(QFile::encodeName(resolved).constData(), &info) != 0) return {};
  const auto first = static_cast<quint32>(info.f_fsid.__val[0]);
  const auto second = static_cast<quint32>(info.f_fsid.__val[1]);
  if (first == 0 && second == 0) return {};
  return QStringLiteral("%1%2").arg(first, 8, 16, QChar(u'0')).arg(second, 8, 16, QChar(u'0'));
}

// The 16 bytes of a UUID written in hex, with or without dashes.
bool uuidBytes(const QString& uuid, quint8 (&bytes)[16]) {
  QString hex = uuid;
  hex.remove(u'-');
  if (hex.size() != 32) return false;
  for (int i = 0; i < 16; ++i) {
    bool ok = false;
    bytes[i] = static_cast<quint8>(hex.mid(i * 2, 2).toUInt(&ok, 16));
    if (!ok) return false;
  }
  return true;
}

// Whether the file-system id fsid was made from uuid. btrfs mixes the subvolume's number into
// the second word, so only the first counts there.
bool fsidMatches(const QString& fsType, const QString& uuid, const QString& fsid) {
  const QString made = fsidFromUuid(fsType, uuid);
  if (made.isEmpty() || fsid.size() != 16) return false;
  if (fsType == QLatin1String("btrfs")) return made.left(8).compare(fsid.left(8), Qt::CaseInsensitive) == 0;
  return made.compare(fsid, Qt::CaseInsensitive) == 0;
}

// A stored identity's words: its kind, then the words it holds before the root, then the root
// (which may hold blanks).
QStringList identityWords(const QString& identity, int before) {
  QStringList words;
  qsizetype at = 0;
  for (int i = 0; i <= before; ++i) {
    const qsizetype blank = identity.indexOf(u' ', at);
    if (blank < 0) return {};
    words << identity.mid(at, blank - at);
    at = blank + 1;
  }
  words << identity.mid(at);
  return words;
}

// The mount that covers the resolved path: the one with the longest mount point the path lies
// under, the last in the table among mounts at one place (a mount covers those before it).
const Mount* coveringMount(const QString& resolved) {
  const Mount* best = nullptr;
  for (const Mount& mount : table.mounts) {
    if (mount.fsType == QLatin1String("autofs")) continue;  // a place-holder: what is mounted over it counts
    if (!resolved.startsWith(mount.point)) continue;
    if (!best || mount.point.size() >= best->point.size()) best = &mount;
  }
  return best;
}

QString resolvedPath(const QString& path, dev_t* device) {
  char buffer[PATH_MAX];
  const QByteArray encoded = QFile::encodeName(path);
  if (!::realpath(encoded.constData(), buffer)) return {};
  struct stat info {};
  if (::stat(buffer, &info) != 0) return {};
  *device = info.st_dev;
  // A folder is matched with its own mount point; a file by the folder that holds it.
  QString resolved = QFile::decodeName(buffer);
  if (S_ISDIR(info.st_mode)) return withSlash(resolved);
  return resolved;
}

}  // namespace

void setMountTableFile(const QString& file) {
  if (table.fd >= 0) ::close(table.fd);
  table = Table{};
  table.file = file;
}

Disk diskOf(const QString& path) {
  dev_t device = 0;
  const QString resolved = resolvedPath(path, &device);
  if (resolved.isEmpty()) return {};
  refreshTable();
  const Mount* mount = coveringMount(resolved);
  // The table read a moment before a mount came or went: read once more. (A file system whose
  // entry carries a device number other than its files', as a btrfs subvolume, is taken as the
  // table says.)
  if (table.file.isEmpty() && (!mount || mount->device != device)) {
    readTable();
    mount = coveringMount(resolved);
  }
  if (!mount) return {};
  Disk disk;
  disk.uuid = uuidOf(*mount);
  disk.fsid = fsidOf(*mount, resolved);
  disk.share = isShare(mount->fsType);
  disk.fsType = mount->fsType;
  disk.root = mount->root;
  disk.mountPoint = mount->point;
  const QString slot = QStringLiteral("%1:%2").arg(major(mount->device)).arg(minor(mount->device));
  disk.mountKey = QString::fromLatin1(mount->id) + u' ' + slot + u' ' + mount->point;
  if (!disk.uuid.isEmpty()) disk.identity = QStringLiteral("uuid %1 %2").arg(disk.uuid, mount->root);
  else if (!disk.fsid.isEmpty()) disk.identity = QStringLiteral("fsid %1 %2 %3").arg(mount->fsType, disk.fsid, mount->root);
  else if (disk.share) disk.identity = QStringLiteral("share %1 %2 %3").arg(mount->fsType, mount->source, mount->root);
  else disk.identity = QStringLiteral("device %1 %2 %3 %4").arg(slot, mount->fsType, mount->source, mount->root);
  return disk;
}

QString fsidFromUuid(const QString& fsType, const QString& uuid) {
  quint8 b[16];
  if (!fsidFromUuidType(fsType) || !uuidBytes(uuid, b)) return {};
  const auto little = [&](int i) { return quint32(b[i]) | quint32(b[i + 1]) << 8 | quint32(b[i + 2]) << 16 | quint32(b[i + 3]) << 24; };
  const auto big = [&](int i) { return quint32(b[i]) << 24 | quint32(b[i + 1]) << 16 | quint32(b[i + 2]) << 8 | quint32(b[i + 3]); };
  const bool btrfs = fsType == QLatin1String("btrfs");
  const quint32 first = btrfs ? big(0) ^ big(8) : little(0) ^ little(8);
  const quint32 second = btrfs ? big(4) ^ big(12) : little(4) ^ little(12);
  return QStringLiteral("%1%2").arg(first, 8, 16, QChar(u'0')).arg(second, 8, 16, QChar(u'0'));
}

QString deviceUuid(const QString& device) { return diskinfo::SystemTree().deviceUuid(device); }

bool namedIdentity(const QString& identity) {
  return identity.startsWith(QLatin1String("uuid ")) || identity.startsWith(QLatin1String("fsid ")) ||
         identity.startsWith(QLatin1String("share "));
}

Match compare(const QString& stored, const Disk& now) {
  if (now.identity.isEmpty()) return Match::Other;
  if (stored == now.identity && now.named()) return Match::Same;
  if (stored.startsWith(QLatin1String("uuid "))) {
    const QStringList words = identityWords(stored, 1);  // "uuid", the UUID, the root
    if (words.size() != 3 || words[2] != now.root) return now.named() ? Match::Other : Match::Unproven;
    if (!now.uuid.isEmpty()) return words[1].compare(now.uuid, Qt::CaseInsensitive) == 0 ? Match::Same : Match::Other;
    if (!now.fsid.isEmpty()) return fsidMatches(now.fsType, words[1], now.fsid) ? Match::Same : Match::Other;
    return now.share ? Match::Other : Match::Unproven;
  }
  if (stored.startsWith(QLatin1String("fsid "))) {
    const QStringList words = identityWords(stored, 2);  // "fsid", the type, the id, the root
    if (words.size() != 4 || words[3] != now.root) return now.named() ? Match::Other : Match::Unproven;
    if (!now.fsid.isEmpty())
      return words[1] == now.fsType && words[2].compare(now.fsid, Qt::CaseInsensitive) == 0 ? Match::Same : Match::Other;
    if (!now.uuid.isEmpty()) return fsidMatches(words[1], now.uuid, words[2]) ? Match::Same : Match::Other;
    return now.share ? Match::Other : Match::Unproven;
  }
  if (stored.startsWith(QLatin1String("share "))) return Match::Other;  // the same share has the same text
  // A slot or a place: the disk there now may or may not be the one.
  return Match::Unproven;
}

bool sameDisk(const KnownDisk& held, const QString& folder) {
  return compare(held.identity, diskOf(folder)) == Match::Same;
}

AtPlace atPlace(const KnownDisk& held) {
  if (held.mountPoint.isEmpty()) return AtPlace::Nothing;
  const Disk now = diskOf(held.mountPoint);
  if (now.identity.isEmpty() || now.mountPoint != held.mountPoint) return AtPlace::Nothing;
  return compare(held.identity, now) == Match::Other ? AtPlace::Another : AtPlace::Untold;
}

void setKnownDiskLookup(KnownDiskLookup answer) { lookup() = std::move(answer); }

KnownDisk knownDiskOf(const QString& file) { return lookup() ? lookup()(file) : KnownDisk(); }

}  // namespace librarydisks

#include "core/LibraryDisks.h"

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
#include <sys/sysmacros.h>
#include <unistd.h>

namespace librarydisks {

namespace {

const char kSystemTable[] = "/proc/self/mountinfo";

struct Mount {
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
  if (::stat(QFile::encodeName(mount.source).constData(), &info) == 0 && S_ISBLK(info.st_mode))
    return table.uuids.value(info.st_rdev);
  return {};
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
  const QString uuid = uuidOf(*mount);
  Disk disk;
  disk.identity = uuid.isEmpty() ? QStringLiteral("device %1:%2 %3 %4 %5")
                                       .arg(major(mount->device))
                                       .arg(minor(mount->device))
                                       .arg(mount->fsType, mount->source, mount->root)
                                 : QStringLiteral("uuid %1 %2").arg(uuid, mount->root);
  disk.mountPoint = mount->point;
  return disk;
}

void setKnownDiskLookup(KnownDiskLookup answer) { lookup() = std::move(answer); }

QString knownDiskOf(const QString& file) { return lookup() ? lookup()(file) : QString(); }

}  // namespace librarydisks

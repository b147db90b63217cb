/*
 * Runs the drive information against an invented machine, so the expected drives, types, sizes and
 * serials do not depend on the computer running the tests. The fixture writes a mount table,
 * removable flags and device links under a temporary folder, and a substitute system tree answers
 * the space queries from a map. Tests hand that tree to the class under test, ask about one path
 * at a time and read the results from its getters. Two further tests do without the fixture: one
 * checks the serial arithmetic alone, the other asks the real machine.
 */
#include "platform/system/clsDiskInfo.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Space {
  qint64 total, available;
};

// A machine of our own: mount table, /sys/block and /dev/disk under a temporary folder.
class FakeTree : public diskinfo::SystemTree {
public:
  explicit FakeTree(const QString& root) : SystemTree(root) {}
  // Paths must match a key exactly, final slash included. The contains check matters because a
  // const QMap lookup of a missing key yields zeros, which would look like a real drive of size 0.
  bool space(const QString& mountPoint, qint64& total, qint64& available) const override {
    if (!spaces.contains(mountPoint)) return false;
    total = spaces[mountPoint].total;
    available = spaces[mountPoint].available;
    return true;
  }
  QMap<QString, Space> spaces;
};

class DiskInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before anything else, because write and link both prepend root.
    root = dir.path();
    // The table mixes drives with entries that must be left out. A space in a mount point appears
    // as the octal escape \040, as the kernel writes it, so "/mnt/My\040Disk" has to be decoded to
    // match its folder.
    write("/proc/self/mounts",
          "proc /proc proc rw,relatime 0 0\n"
          "/dev/sda1 / ext4 rw,relatime 0 0\n"
          "tmpfs /run tmpfs rw 0 0\n"
          "/dev/sdb1 /media/tester/PLAYER vfat rw,nosuid 0 0\n"
          "/dev/sr0 /media/tester/CD iso9660 ro 0 0\n"
          "server:/music /mnt/nas nfs4 rw 0 0\n"
          "tmpfs /media/ram tmpfs rw 0 0\n"
          "/dev/nvme0n1p2 /data ntfs3 rw 0 0\n"
          "/dev/sdc1 /mnt/My\\040Disk ext4 rw 0 0\n"
          "/dev/loop0 /snap/core squashfs ro 0 0\n"
          "/dev/mapper/secret /secret ext4 rw 0 0\n"
          "/dev/sda1 /etc/hosts ext4 rw 0 0\n");
    // Folders are also made for /proc, /run and /snap/core, so their absence from the drive list
    // cannot be put down to a missing folder.
    for (const char* folder : {"/proc", "/run", "/media/tester/PLAYER/Music", "/media/tester/CD", "/mnt/nas",
                               "/media/ram", "/data", "/mnt/My Disk", "/snap/core", "/secret"})
      QDir().mkpath(root + QString::fromUtf8(folder));
    write("/etc/hosts", "127.0.0.1 localhost\n");  // a file mounted over a file: no drive
    // The flags belong to whole disks while the mounts name partitions: sdb1 has to lead to sdb,
    // and nvme0n1p2 to nvme0n1.
    for (const auto& [disk, removable] :
         {std::pair{"sda", "0\n"}, {"sdb", "1\n"}, {"sr0", "1\n"}, {"nvme0n1", "0\n"}, {"sdc", "0\n"}, {"dm-0", "0\n"}})
      write(QStringLiteral("/sys/block/") + disk + QStringLiteral("/removable"), removable);
    // The mapper name has no /sys/block entry of its own; the link leads to dm-0, which has. The
    // link targets are not created, so these links dangle and can only be resolved by their text.
    link("/dev/mapper/secret", "../dm-0");
    link("/dev/disk/by-uuid/ABCD-1234", "../../sdb1");
    link("/dev/disk/by-uuid/0123456789ABCDEF", "../../nvme0n1p2");
    link("/dev/disk/by-uuid/e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7", "../../sda1");
    link("/dev/disk/by-label/PLAYER", "../../sdb1");
    // Label links escape a space as \x20, unlike the \040 of the mount table.
    link("/dev/disk/by-label/My\\x20Disk", "../../sdc1");
    tree = std::make_shared<FakeTree>(root);
    tree->spaces["/"] = {4000, 1000};
    tree->spaces["/media/tester/PLAYER/"] = {1000, 250};
    // A drive that answers but reports no size, for the division in the free percentage.
    tree->spaces["/mnt/My Disk/"] = {0, 0};
  }
  void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(root + path.left(path.lastIndexOf(u'/')));
    QFile f(root + path);
    // A failed assertion leaves only this helper, so SetUp carries on, but the test body is then
    // skipped.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void link(const QString& path, const QString& target) {
    QDir().mkpath(root + path.left(path.lastIndexOf(u'/')));
    ASSERT_TRUE(QFile::link(target, root + path));
  }

  QTemporaryDir dir;
  QString root;
  std::shared_ptr<FakeTree> tree;
};

}  // namespace

TEST_F(DiskInfoTest, ListsMountedDrivesOnly) {
  const clsDiskInfo info(tree);
  // Drives come in mount table order, each with a final slash. The file system type alone does not
  // decide: tmpfs is left out at /run but listed at /media/ram.
  EXPECT_EQ(info.sAllDrives(), QStringLiteral("/,/media/tester/PLAYER/,/media/tester/CD/,/mnt/nas/,/media/ram/,"
                                              "/data/,/mnt/My Disk/,/secret/"));
}

TEST_F(DiskInfoTest, EveryKindOfDrive) {
  // A path inside a drive, with or without the final slash, answers for the mount holding it, as
  // PLAYER/Music does. The GONE folder does not exist, and must give Unknown rather than fall back
  // to the "/" mount above it. The CD shows that the removable flag is not the whole answer: sr0
  // has it set, yet is a CD-Rom.
  const struct {
    const char* drive;
    const char* type;
    const char* fileSystem;
    const char* volume;
  } cases[] = {
      {"/", "Fixed", "ext4", ""},
      {"/media/tester/PLAYER", "Removable", "FAT32", "PLAYER"},
      {"/media/tester/PLAYER/Music", "Removable", "FAT32", "PLAYER"},
      {"/media/tester/CD/", "CD-Rom", "CDFS", ""},
      {"/mnt/nas/", "Remote", "nfs4", ""},
      {"/media/ram/", "RAM Disk", "tmpfs", ""},
      {"/data/", "Fixed", "NTFS", ""},
      {"/mnt/My Disk/", "Fixed", "ext4", "My Disk"},
      {"/secret/", "Fixed", "ext4", ""},
      {"/media/tester/GONE/", "Unknown", "Unable To retrieve information", "Unable To retrieve information"},
  };
  // One object serves all rows, so each call has to replace what the row before left behind.
  clsDiskInfo info(tree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drive);
    info.GetAllDriveInfo(QString::fromUtf8(c.drive));
    EXPECT_EQ(info.sDriveType().toStdString(), c.type);
    EXPECT_EQ(info.sFileSystem().toStdString(), c.fileSystem);
    EXPECT_EQ(info.sVolume().toStdString(), c.volume);
  }
}

TEST_F(DiskInfoTest, SizesSerialsAndPercent) {
  clsDiskInfo info(tree);
  info.GetAllDriveInfo(QStringLiteral("/media/tester/PLAYER/"));
  EXPECT_EQ(info.cDiskSize(), 1000);
  EXPECT_EQ(info.cDiskFree(), 250);
  // 1000 - 250 = 750 used, and 250 of 1000 is 25 percent free.
  EXPECT_EQ(info.cDiskUsed(), 750);
  EXPECT_FLOAT_EQ(info.fFreePercent(), 25.0f);
  EXPECT_EQ(info.sSerial(), QStringLiteral("ABCD1234"));  // the number Windows shows for the FAT volume
  // The same 32 bits read as a signed number; the top bit of 0xABCD1234 is set, hence the negative
  // value.
  EXPECT_EQ(info.lSerial(), static_cast<qint32>(0xABCD1234u));
  EXPECT_LT(info.lSerial(), 0);

  info.GetAllDriveInfo(QStringLiteral("/"));
  // The four words are XORed: E1F2A3B4 ^ C5D64E7F = 2424EDCB, ^ 8091A2B3 = A4B54F78, ^ C4D5E6F7 =
  // 6060A98F.
  EXPECT_EQ(info.sSerial(), QStringLiteral("6060A98F"));  // 128-bit UUID folded to 32 bits
  EXPECT_EQ(info.cDiskUsed(), 3000);
  info.GetAllDriveInfo(QStringLiteral("/data"));
  EXPECT_EQ(info.sSerial(), QStringLiteral("89ABCDEF"));  // NTFS: the low 32 bits
  info.GetAllDriveInfo(QStringLiteral("/mnt/My Disk"));
  EXPECT_EQ(info.cDiskSize(), 0);
  // With a total of 0 the percentage is a plain 0, not the result of dividing by zero.
  EXPECT_EQ(info.fFreePercent(), 0.0f);
  // sdc1 has a label link but no UUID link, so there is no serial to show.
  EXPECT_EQ(info.sSerial(), QStringLiteral("0"));
  info.GetAllDriveInfo(QStringLiteral("/media/tester/GONE"));
  EXPECT_EQ(info.cDiskSize(), 0);
  EXPECT_EQ(info.lSerial(), 0);
}

TEST(VolumeSerial, FromUuids) {
  EXPECT_EQ(diskinfo::volumeSerial(QStringLiteral("ABCD-1234")), 0xABCD1234u);
  EXPECT_EQ(diskinfo::volumeSerial(QStringLiteral("0001-0002")), 0x00010002u);
  EXPECT_EQ(diskinfo::volumeSerial(QStringLiteral("0123456789ABCDEF")), 0x89ABCDEFu);
  EXPECT_EQ(diskinfo::volumeSerial(QStringLiteral("e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7")), 0x6060A98Fu);
  // A UUID that is not pure hex digits still yields a repeatable nonzero serial; only the empty
  // one below gives 0.
  EXPECT_EQ(diskinfo::volumeSerial(QStringLiteral("2020-01-01-12-00-00-00x")), 0x80370D40u);
  EXPECT_EQ(diskinfo::volumeSerial(QString()), 0u);
  EXPECT_EQ(diskinfo::serialText(0), QStringLiteral("0"));
  EXPECT_EQ(diskinfo::serialText(1), QStringLiteral("1"));
  EXPECT_EQ(diskinfo::serialText(0xF0A1B2C3u), QStringLiteral("F0A1B2C3"));
  // Leading zeros are dropped, so the text can be shorter than eight digits.
  EXPECT_EQ(diskinfo::serialText(0x00ABCDEFu), QStringLiteral("ABCDEF"));
}

TEST(DiskInfoMachine, RootIsAFixedDriveWithSpace) {
  // Without a tree the class reads the real system, so only relations between the values can be
  // checked, not fixed numbers.
  clsDiskInfo info;
  EXPECT_TRUE(info.sAllDrives().split(u',').contains(QStringLiteral("/")));
  info.GetAllDriveInfo(QStringLiteral("/"));
  EXPECT_GT(info.cDiskSize(), 0);
  // Zero is allowed here, since a full disk has nothing free.
  EXPECT_GE(info.cDiskFree(), 0);
  EXPECT_EQ(info.cDiskUsed(), info.cDiskSize() - info.cDiskFree());
  EXPECT_EQ(info.sDriveType(), QStringLiteral("Fixed"));
  EXPECT_NE(info.sFileSystem(), QStringLiteral("Unable To retrieve information"));
}

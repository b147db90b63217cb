// A disk is known by what it says of itself, whoever asks: real file-system images on the kernel's
// loop devices, without udev's /dev/disk links. Root reads each file system's UUID from its
// device; a normal user, who may not open the device, gets the id the kernel makes from the UUID
// where it makes one (ext4, btrfs), and no name at all where the kernel's id is the device's slot
// (FAT, xfs). Either way one disk is the same disk and two disks are two, judged by what blkid
// (as root) and statfs (stat -f) say, not by the program. The drive information's serial
// numbers follow the same names.
//
// Root makes the disks in a mount namespace of the test's own and runs the test again as uid
// 65534 inside it, handing over what root learnt.

#include "core/LibraryDisks.h"
#include "platform/system/clsDiskInfo.h"
#include "tests/support/LoopDisks.h"
#include "tests/support/ReachableCopy.h"

#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using librarydisks::Match;
using testing_support::kernelFsid;

// What the disks are, handed from root to the normal user: for each disk its mount point, the
// UUID blkid read, its device and the identity root's program gave it.
struct Known {
  QString point, uuid, device, identity, fsType, serial;
};

void handOver(QProcessEnvironment& env, const char* key, const Known& k) {
  env.insert(QStringLiteral("VEXO_DISK_%1").arg(QLatin1String(key)),
             QStringList{k.point, k.uuid, k.device, k.identity, k.fsType, k.serial}.join(u'\n'));
}

Known takeOver(const char* key) {
  const QStringList parts = qEnvironmentVariable(qPrintable(QStringLiteral("VEXO_DISK_%1").arg(QLatin1String(key)))).split(u'\n');
  if (parts.size() != 6) return {};
  return {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
}

// The serial number a volume shows for the UUID blkid read: a FAT volume's is its UUID's eight
// digits; a longer UUID's, its 32-bit words XORed.
QString serialOfUuid(const QString& uuid) {
  QString hex = uuid;
  hex.remove(u'-');
  quint32 serial = 0;
  for (qsizetype at = 0; at < hex.size(); at += 8) serial ^= hex.mid(at, 8).toUInt(nullptr, 16);
  return QString::number(serial, 16).toUpper();
}

// The serial the drive information gives the volume mounted at point.
QString driveSerial(const QString& point) {
  clsDiskInfo info;
  info.GetAllDriveInfo(point);
  return info.sSerial();
}

// The identity a user who cannot read the device gives a file system the kernel names by its UUID.
QString fsidIdentity(const Known& k) { return QStringLiteral("fsid %1 %2 /").arg(k.fsType, kernelFsid(k.point)); }

TEST(DiskNames, ADiskIsKnownByItsOwnNameAsRootAndAsANormalUser) {
  if (::geteuid() != 0) {
    // The normal user's half, in root's namespace with root's disks.
    const Known extA = takeOver("EXT_A"), extB = takeOver("EXT_B"), btrfs = takeOver("BTRFS"), slot = takeOver("SLOT");
    if (extA.point.isEmpty()) GTEST_SKIP() << "run by root, which makes the disks";
    QFile device(extA.device);
    ASSERT_FALSE(device.open(QIODevice::ReadOnly)) << "this user may read the device: nothing is tested";
    ASSERT_TRUE(librarydisks::deviceUuid(extA.device).isEmpty());
    for (const Known* k : {&extA, &extB, &btrfs}) {
      SCOPED_TRACE(k->point.toStdString());
      const librarydisks::Disk now = librarydisks::diskOf(k->point);
      EXPECT_TRUE(now.uuid.isEmpty());
      EXPECT_EQ(now.fsid, kernelFsid(k->point));
      EXPECT_EQ(now.identity, fsidIdentity(*k));
      // Root's name for the disk and this user's are the same disk.
      EXPECT_EQ(librarydisks::compare(k->identity, now), Match::Same);
    }
    EXPECT_EQ(librarydisks::compare(extB.identity, librarydisks::diskOf(extA.point)), Match::Other);
    EXPECT_EQ(librarydisks::compare(extA.identity, librarydisks::diskOf(btrfs.point)), Match::Other);
    // No name this user can read: neither the same nor another disk by name.
    const librarydisks::Disk slotNow = librarydisks::diskOf(slot.point);
    EXPECT_FALSE(slotNow.named()) << slotNow.identity.toStdString();
    EXPECT_EQ(librarydisks::compare(slot.identity, slotNow), Match::Unproven);
    EXPECT_EQ(librarydisks::compare(slotNow.identity, slotNow), Match::Unproven) << "a slot proves nothing";
    // The drive information shows the volume's own serial where the kernel tells it (ext4), and
    // none rather than another volume's where it does not.
    for (const Known* k : {&extA, &extB, &btrfs, &slot}) {
      const QString serial = driveSerial(k->point);
      if (k->fsType == QLatin1String("ext4")) EXPECT_EQ(serial.toStdString(), k->serial.toStdString()) << k->point.toStdString();
      else EXPECT_TRUE(serial == k->serial || serial == QLatin1String("0")) << k->point.toStdString() << ": " << serial.toStdString();
    }
    return;
  }
  const QString why = testing_support::LoopDisks::enter();
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString slotType = testing_support::slotNamedFileSystem();
  if (slotType.isEmpty() || !testing_support::kernelHas(QStringLiteral("btrfs")))
    GTEST_SKIP() << "the kernel or the tools lack btrfs, or both vfat and xfs";
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  QFile::setPermissions(temp.path(), QFile::permissions(temp.path()) | QFile::ExeOther | QFile::ReadOther);
  testing_support::LoopDisks disks;
  QMap<QString, Known> known;
  const std::pair<const char*, QString> layout[] = {
      {"EXT_A", QStringLiteral("ext4")}, {"EXT_B", QStringLiteral("ext4")}, {"BTRFS", QStringLiteral("btrfs")}, {"SLOT", slotType}};
  for (const auto& [key, fsType] : layout) {
    const QString image = temp.path() + QStringLiteral("/%1.img").arg(QLatin1String(key));
    const QString made = testing_support::LoopDisks::makeImage(image, fsType);
    if (!made.isEmpty()) GTEST_SKIP() << made.toStdString();
    Known k;
    k.fsType = fsType;
    k.point = temp.path() + QStringLiteral("/%1").arg(QLatin1String(key));
    QString failed;
    k.device = disks.mountImage(image, k.point, {}, &failed);
    if (k.device.isEmpty()) GTEST_SKIP() << "no loop device could be mounted: " << failed.toStdString();
    QFile::setPermissions(k.point, QFile::permissions(k.point) | QFile::ExeOther | QFile::ReadOther);
    k.uuid = testing_support::blkidUuid(k.device);
    ASSERT_FALSE(k.uuid.isEmpty()) << key;
    ASSERT_FALSE(QFile::exists(QStringLiteral("/dev/disk/by-uuid/") + k.uuid)) << "udev names it: the device is not read";
    const librarydisks::Disk now = librarydisks::diskOf(k.point);
    SCOPED_TRACE(key);
    // Root reads the UUID from the device itself.
    EXPECT_EQ(now.uuid.toLower(), k.uuid.toLower());
    EXPECT_EQ(now.identity, QStringLiteral("uuid %1 /").arg(now.uuid));
    k.identity = now.identity;
    // The drive information reads the same UUID for the volume's serial number.
    k.serial = serialOfUuid(k.uuid);
    EXPECT_EQ(driveSerial(k.point).toStdString(), k.serial.toStdString());
    known.insert(QString::fromLatin1(key), k);
  }
  const Known& extA = known[QStringLiteral("EXT_A")];
  const Known& extB = known[QStringLiteral("EXT_B")];
  const Known& btrfs = known[QStringLiteral("BTRFS")];
  const Known& slot = known[QStringLiteral("SLOT")];
  // The kernel's id is made from the UUID as the program reckons (btrfs mixes in its subvolume's
  // number in the second word).
  EXPECT_EQ(librarydisks::fsidFromUuid(QStringLiteral("ext4"), extA.uuid), kernelFsid(extA.point));
  EXPECT_EQ(librarydisks::fsidFromUuid(QStringLiteral("btrfs"), btrfs.uuid).left(8), kernelFsid(btrfs.point).left(8));
  EXPECT_TRUE(librarydisks::fsidFromUuid(slotType, slot.uuid).isEmpty()) << "the kernel's id of " << slotType.toStdString() << " is its slot";
  // What a normal user recorded is the same disk to root, and another disk is another.
  for (const Known* k : {&extA, &extB, &btrfs})
    EXPECT_EQ(librarydisks::compare(fsidIdentity(*k), librarydisks::diskOf(k->point)), Match::Same) << k->point.toStdString();
  EXPECT_EQ(librarydisks::compare(fsidIdentity(extA), librarydisks::diskOf(extB.point)), Match::Other);
  EXPECT_EQ(librarydisks::compare(extA.identity, librarydisks::diskOf(extB.point)), Match::Other);
  EXPECT_EQ(librarydisks::compare(extA.identity, librarydisks::diskOf(slot.point)), Match::Other);
  EXPECT_EQ(librarydisks::compare(slot.identity, librarydisks::diskOf(slot.point)), Match::Same);

  QProcessEnvironment env;
  for (const auto& [key, fsType] : layout) handOver(env, key, known[QString::fromLatin1(key)]);
  if (!testing_support::runThisTestAsNormalUser(env)) GTEST_SKIP() << "setpriv is not installed: no normal user to run as";
}

}  // namespace

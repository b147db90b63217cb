// The built vexo2 over disks that share files: copies carry the paths and bytes of the files they
// were made from, so a file found at a remembered path proves nothing about which disk is
// mounted. A disk is the one the library remembers only by what it says of itself; where the
// disk mounted in its place tells nothing, its missing files keep their rows and statistics and
// are told, never deleted on a guess. The folder of a file system that is mounted is part of
// what a disk is. A library an older build made, which knew disks whose name it could not read by
// their slot, has those rows judged by the disk now mounted where the slot was: one that tells
// its name, of the slot's type, holding the file's own folder.
//
// Every shape runs with vexo2 as a normal user (uid 65534) and as root, which may read the
// devices' UUIDs. Judged by the library's rows and statistics read with SQL from outside the
// program, and by the kernel's view of the disks (/proc/self/mountinfo, blkid as root).

#include "tests/e2e/DiskWorld.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::awayText;
using testing_support::blkidUuid;
using testing_support::DiskWorld;
using testing_support::kernelMountAt;
using testing_support::KernelMount;
using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::untoldText;
using Outcome = testing_support::UserOutcome;
using Files = QList<QPair<QString, int>>;

const QString kCannotTell = QStringLiteral("cannot be told");
const QString kNotMounted = QStringLiteral("not mounted");

// Tracks first to last at folder (in a disk), by their names.
Files tracksIn(const QString& folder, int first, int last) {
  Files files;
  for (int i = first; i <= last; ++i) files.append({folder + DiskWorld::name(i), i});
  return files;
}

// Disk A: album "one" (tracks 11-20) and album "two" (21-30), the music folder keeping 1-10.
Files diskA() { return tracksIn(QStringLiteral("one/"), 11, 20) + tracksIn(QStringLiteral("two/"), 21, 30); }

// A's 20 rated tracks at a second music folder's mount point; A unmounted and disk B, of the same
// file system, holding a copy of A's album "one" (or of one file of it) at the same paths, mounted
// in its place. Two starts and Check For NewFiles keep every row with its statistics and tell the
// files that are missing; A back, every row is the one it was, none twice.
void copyInAsPlace(DiskWorld& w, const QString& fsType, bool wholeAlbum) {
  const QString point = w.at("mnt/usb/");
  const DiskWorld::TestDisk a = w.newDisk(QStringLiteral("A"), fsType, diskA());
  const DiskWorld::TestDisk b =
      w.newDisk(QStringLiteral("B"), fsType, wholeAlbum ? tracksIn(QStringLiteral("one/"), 11, 20) : tracksIn(QStringLiteral("one/"), 11, 11));
  if (w.HasFailure()) return;
  w.takeOut(11, kTracks);
  w.plugDisk(a, point);
  const QString uuidA = blkidUuid(kernelMountAt(point).source);
  w.musicFolders({w.at("music/"), point});
  w.build();
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  ASSERT_EQ(before.size(), kTracks);
  w.pull(point);
  w.plugDisk(b, point);
  const KernelMount mountB = kernelMountAt(point);
  ASSERT_EQ(mountB.fsType, fsType);
  if (fsType == QLatin1String("tmpfs")) ASSERT_EQ(mountB.source, QStringLiteral("B")) << "B is at A's place";
  else ASSERT_NE(blkidUuid(mountB.source).toStdString(), uuidA.toStdString()) << "B is another file system";
  ASSERT_TRUE(QFile::exists(point + QStringLiteral("one/11.mp3"))) << "B holds the copy at A's path";
  const int missing = wholeAlbum ? 10 : 19;
  // A disk that tells the runner its name is told apart from A; one that tells none cannot be.
  if (w.tellsName(point)) w.startsTelling(awayText(missing), kCannotTell);
  else w.startsTelling(untoldText(missing), kNotMounted);
  w.keptAsBefore(before, kTracks);
  w.pull(point);
  w.plugDisk(a, point);
  w.startTelling(QStringLiteral("none"), QString(), QStringLiteral(" are kept"));
  w.keptAsBefore(before, kTracks);
}

// Disk A unmounted; while away, two files of album "one" and the whole album "two" are deleted
// from it; A back at its place. Where A tells the runner no name, the disk there cannot be told
// from A: the 12 rows are kept with their statistics and told, and Tools > Remove Kept Tracks lets
// them go in one step. Where A tells its name, they go at the first start.
void backWithFilesDeleted(DiskWorld& w, const QString& fsType) {
  const QString point = w.at("mnt/usb/");
  const DiskWorld::TestDisk a = w.newDisk(QStringLiteral("A"), fsType, diskA());
  if (w.HasFailure()) return;
  w.takeOut(11, kTracks);
  w.plugDisk(a, point);
  w.musicFolders({w.at("music/"), point});
  w.build();
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  QMap<QString, int> kept = w.ids();
  w.pull(point);
  // Changed elsewhere: at its store (a tmpfs) or mounted beside the music (an image).
  const QString side = a.image.isEmpty() ? a.store : w.at("side/A/");
  if (!a.image.isEmpty()) w.plug(a.image, side);
  const QStringList gone{QStringLiteral("one/11.mp3"), QStringLiteral("one/12.mp3")};
  for (const QString& file : gone) ASSERT_TRUE(QFile::remove(side + file));
  ASSERT_TRUE(QDir(side + QStringLiteral("two")).removeRecursively());
  if (!a.image.isEmpty()) w.pull(side);
  w.plugDisk(a, point);
  QMap<QString, int> left = kept;
  for (const QString& file : gone) left.remove(point + file);
  for (int i = 21; i <= kTracks; ++i) left.remove(point + QStringLiteral("two/") + DiskWorld::name(i));
  if (w.tellsName(point)) {
    w.startTelling(QStringLiteral("none"), QString(), QStringLiteral(" are kept"));
    w.keptAsBefore(left, left.size());
    EXPECT_EQ(w.statsRows(), left.size());
    return;
  }
  w.startsTelling(untoldText(12) + QStringLiteral(" (mounted at ") + point + QStringLiteral(": 12;"), kNotMounted);
  w.keptAsBefore(kept, kTracks);
  const Outcome removed = w.startAsRunner(QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
  ASSERT_TRUE(removed.finished) << qPrintable(removed.output);
  EXPECT_TRUE(removed.boxes.contains(QStringLiteral("12 tracks of the library are kept")) &&
              removed.boxes.contains(QStringLiteral("cannot be told from the one mounted in its place")) &&
              removed.boxes.contains(point + QStringLiteral(": 12")))
      << qPrintable(removed.boxes);
  w.keptAsBefore(left, left.size());
  EXPECT_EQ(w.statsRows(), left.size());
}

// One named disk (ext4) holding two folders: X with A's two albums, Y with a copy of album "one"
// at the same paths. X bound at the music folder's mount point; X unbound and Y bound there: the
// same file system, another folder of it, is another disk. Album "two"'s rows stay through two
// starts and Check For NewFiles; X back, every row is the one it was.
void anotherFolderOfTheDisk(DiskWorld& w) {
  const QString point = w.at("mnt/usb/");
  Files files;
  for (const auto& [path, i] : diskA()) files.append({QStringLiteral("X/") + path, i});
  files += tracksIn(QStringLiteral("Y/one/"), 11, 20);
  const DiskWorld::TestDisk d = w.newDisk(QStringLiteral("D"), QStringLiteral("ext4"), files);
  if (w.HasFailure()) return;
  w.takeOut(11, kTracks);
  w.plugDisk(d, point, QStringLiteral("X"));
  if (w.HasFatalFailure()) return;
  ASSERT_EQ(kernelMountAt(point).root, QStringLiteral("/X"));
  w.musicFolders({w.at("music/"), point});
  w.build();
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  w.pull(point);
  w.plugDisk(d, point, QStringLiteral("Y"));
  const KernelMount y = kernelMountAt(point);
  ASSERT_EQ(y.root, QStringLiteral("/Y"));
  ASSERT_EQ(y.source, kernelMountAt(d.store).source) << "the same file system";
  w.startsTelling(awayText(10), kCannotTell);
  w.keptAsBefore(before, kTracks);
  w.pull(point);
  w.plugDisk(d, point, QStringLiteral("X"));
  w.startTelling(QStringLiteral("none"), QString(), QStringLiteral(" are kept"));
  w.keptAsBefore(before, kTracks);
}

// Where disk A is when this build first starts over a library of the previous build, and after.
enum class Upgrade { Present, AwayThenBack };

// A library as the previous build left it where /dev/disk/by-uuid is missing: every disk named by
// its slot ("device 7:8 ext4 /dev/loop8 /", where it was mounted), written by hand. The music
// folder on the disk that holds the test's folder (the system disk "/" here) with tracks 1-5 and
// an album of 6-9; disk A (ext4) at a second music folder's mount point with track 10 in its top
// folder and two albums. Deleted before the upgrade: track 2, the whole album 6-9, A's track 10,
// two tracks of A's album "one" and one of "two". A file whose own folder is there on the named
// disk of the slot's type mounted at the slot's place goes with its statistics; one whose folder
// is gone, or that lay in the folder the disk is mounted at (which any disk mounted there has),
// is kept and told as missing from a disk that cannot be told from the one that held it, never
// as on a disk that is not mounted. A away: its tracks are kept and told as on a disk that is not
// mounted; back, they are judged as when it was there.
void upgradeOverSlotRows(DiskWorld& w, Upgrade where) {
  const QString point = w.at("mnt/usb/");
  Files onA = Files{{QStringLiteral("10.mp3"), 10}} + diskA();
  const DiskWorld::TestDisk a = w.newDisk(QStringLiteral("A"), QStringLiteral("ext4"), onA);
  if (w.HasFailure()) return;
  w.takeOut(10, kTracks);
  ASSERT_TRUE(QDir().mkpath(w.at("music/album")));
  for (int i = 6; i <= 9; ++i) ASSERT_TRUE(QFile::rename(w.track(i), w.at("music/album/") + DiskWorld::name(i)));
  w.plugDisk(a, point);
  w.musicFolders({w.at("music/"), point});
  w.build();
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  QMap<QString, int> before = w.ids();
  ASSERT_EQ(before.size(), kTracks);

  // The previous build's rows: the slot, type, source and mounted folder the kernel shows.
  const KernelMount system = kernelMountAt(w.at("music/"), true);
  const KernelMount usb = kernelMountAt(point);
  ASSERT_FALSE(system.point.isEmpty());
  ASSERT_NE(system.point, usb.point);
  const auto slot = [](const KernelMount& m) {
    return QStringLiteral("device %1 %2 %3 %4").arg(m.device, m.fsType, m.source, m.root).replace(u'\'', QStringLiteral("''"));
  };
  w.onLibrary(QStringLiteral("delete from librarydisks; delete from filedisks; "
                             "insert into librarydisks (disk, identity, mountpoint) values (1, '%1', '%2'), (2, '%3', '%4'); "
                             "insert into filedisks (file, disk) select file, case when file like '%2%' then 1 else 2 end from mytable")
                  .arg(slot(usb), point, slot(system), system.point));
  ASSERT_EQ(w.count(QStringLiteral("select count(*) from filedisks")), kTracks);

  const QStringList deleted{w.track(2), point + QStringLiteral("one/11.mp3"), point + QStringLiteral("one/12.mp3"),
                            point + QStringLiteral("two/30.mp3")};
  QStringList untold{point + QStringLiteral("10.mp3")};
  for (int i = 6; i <= 9; ++i) untold << w.at("music/album/") + DiskWorld::name(i);
  for (const QString& file : deleted + QStringList{point + QStringLiteral("10.mp3")}) ASSERT_TRUE(QFile::remove(file)) << qPrintable(file);
  ASSERT_TRUE(QDir(w.at("music/album")).removeRecursively());
  QMap<QString, int> left = before;
  for (const QString& file : deleted) left.remove(file);
  const QString untoldTold = untoldText(5) + QStringLiteral(" (mounted at ");

  if (where == Upgrade::AwayThenBack) {
    w.pull(point);
    // Track 2 goes (its folder is there on the system disk); A's 21 tracks are kept as away, the
    // album's 4 as missing from the system disk.
    QMap<QString, int> whileAway = before;
    whileAway.remove(w.track(2));
    w.startsTelling(awayText(21) + QStringLiteral(" (last mounted at ") + point + QStringLiteral(": 21;"));
    w.startTelling(QStringLiteral("none"), untoldText(4) + QStringLiteral(" (mounted at ") + system.point + QStringLiteral(": 4;"),
                   QStringLiteral("last mounted at ") + system.point + u':');
    w.keptAsBefore(whileAway, whileAway.size());
    EXPECT_EQ(w.statsRows(), whileAway.size());
    w.plugDisk(a, point);
  }
  w.startsTelling(untoldTold, kNotMounted);
  w.keptAsBefore(left, left.size());
  EXPECT_EQ(w.statsRows(), left.size());
  for (const QString& file : untold) EXPECT_TRUE(w.ids().contains(file)) << "not kept: " << qPrintable(file);
}

struct Shape {
  const char* name;
  std::function<void(DiskWorld&)> play;
  const char* fsType = "";  // a file system the shape needs beyond ext4 and tmpfs
};

struct Case {
  Shape shape;
  int runner;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.shape.name << (c.runner == 0 ? ", as root" : ", as a normal user"); }

class DiskCopies : public DiskWorld, public ::testing::WithParamInterface<Case> {};

const Shape kShapes[] = {
    {"B, a tmpfs holding a copy of A's album, in A's place", [](DiskWorld& w) { copyInAsPlace(w, QStringLiteral("tmpfs"), true); }},
    {"B, a tmpfs holding a copy of one file of A, in A's place", [](DiskWorld& w) { copyInAsPlace(w, QStringLiteral("tmpfs"), false); }},
    {"B, an xfs holding a copy of A's album, in A's place", [](DiskWorld& w) { copyInAsPlace(w, QStringLiteral("xfs"), true); }, "xfs"},
    {"B, an xfs holding a copy of one file of A, in A's place", [](DiskWorld& w) { copyInAsPlace(w, QStringLiteral("xfs"), false); }, "xfs"},
    {"a tmpfs back with files deleted while away", [](DiskWorld& w) { backWithFilesDeleted(w, QStringLiteral("tmpfs")); }},
    {"an xfs back with files deleted while away", [](DiskWorld& w) { backWithFilesDeleted(w, QStringLiteral("xfs")); }, "xfs"},
    {"another folder of a named disk bound at the remembered place", anotherFolderOfTheDisk},
    {"the previous build's slot rows, A there at the first start", [](DiskWorld& w) { upgradeOverSlotRows(w, Upgrade::Present); }},
    {"the previous build's slot rows, A away at the first start, then back",
     [](DiskWorld& w) { upgradeOverSlotRows(w, Upgrade::AwayThenBack); }},
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Shape& shape : kShapes)
    for (const int runner : {kNobody, 0}) all.push_back({shape, runner});
  return all;
}

TEST_P(DiskCopies, FilesTwoDisksShareProveNothing) {
  const Case& c = GetParam();
  const QString fsType = QString::fromLatin1(c.shape.fsType);
  const QString mkfs = QStringLiteral("mkfs.") + fsType;
  if (!fsType.isEmpty() &&
      (!testing_support::kernelHas(fsType) ||
       (QStandardPaths::findExecutable(mkfs).isEmpty() &&
        QStandardPaths::findExecutable(mkfs, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty())))
    GTEST_SKIP() << "the kernel or the tools lack " << fsType.toStdString() << " (scripts/install-deps installs xfsprogs)";
  runner = c.runner;
  c.shape.play(*this);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DiskCopies, ::testing::ValuesIn(cases()), [](const auto& info) {
  return std::to_string(info.index / 2) + (info.param.runner == 0 ? "_root" : "_nobody");
});

}  // namespace

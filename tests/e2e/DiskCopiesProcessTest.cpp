// The built vexo2 over disks that share files: copies carry the paths and bytes of the files they
// were made from, so a file found at a remembered path proves nothing about which disk is
// mounted. A disk is the one the library remembers only by the name it tells of itself (its
// UUID, the kernel's id made from it, a share); where the disk mounted in its place tells
// nothing, its missing files keep their rows and statistics and are told, never deleted on a
// guess. The folder of a file system that is mounted is part of what a disk is. A row the library
// knows by a slot or a device ("device 7:8 ext4 /dev/loop8 /": an older build's, or this build's
// own for a disk that told its user no name), or of no known disk (an older library's), names
// no disk: nothing found at its place, a disk, a folder of its name or files saved there, proves
// its file gone. It is kept and told, Tools > Remove Kept Tracks lets it go, and the disk back
// finds it.
//
// Every shape runs with vexo2 as a normal user (uid 65534) and as root, which may read the
// devices' UUIDs. Judged by the library's rows and statistics read with SQL from outside the
// program, and by the kernel's view of the disks (/proc/self/mountinfo, blkid as root).

#include "tests/e2e/DiskWorld.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using testing_support::awayText;
using testing_support::blkidUuid;
using testing_support::DiskWorld;
using testing_support::kernelMountAt;
using testing_support::KernelMount;
using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::unknownDiskText;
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

// The library's disk rows as the previous build wrote them where /dev/disk/by-uuid is missing,
// by hand: each of mounts by its slot, type, source and mounted folder as the kernel shows them
// ("device 7:8 ext4 /dev/loop8 /"), each file on the innermost of them that holds it.
void asSlotRows(DiskWorld& w, QList<KernelMount> mounts) {
  std::sort(mounts.begin(), mounts.end(), [](const KernelMount& a, const KernelMount& b) { return a.point.size() > b.point.size(); });
  const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
  QStringList disks, innermost;
  for (int i = 0; i < mounts.size(); ++i) {
    const KernelMount& m = mounts[i];
    const QString slot = QStringLiteral("device %1 %2 %3 %4").arg(m.device, m.fsType, m.source, m.root);
    disks << QStringLiteral("(%1, %2, %3)").arg(i + 1).arg(quoted(slot), quoted(m.point));
    innermost << QStringLiteral("when file like %1 then %2").arg(quoted(m.point + u'%')).arg(i + 1);
  }
  w.onLibrary(QStringLiteral("delete from librarydisks; delete from filedisks; "
                             "insert into librarydisks (disk, identity, mountpoint) values %1; "
                             "insert into filedisks (file, disk) select file, case %2 end from mytable")
                  .arg(disks.join(u','), innermost.join(u' ')));
  ASSERT_EQ(w.count(QStringLiteral("select count(*) from filedisks where disk is not null")), w.rows());
}

// The files of the list that the library remembers on a disk known by its name.
int onNamedRows(DiskWorld& w, const QStringList& files) {
  int n = 0;
  for (const QString& file : files)
    n += w.count(QStringLiteral("select count(*) from filedisks f, librarydisks d where d.disk = f.disk and f.file = '%1' "
                                "and (d.identity like 'uuid %' or d.identity like 'fsid %')")
                     .arg(QString(file).replace(u'\'', QStringLiteral("''"))));
  return n;
}

// "(mounted at /: 5, /mnt/usb/: 4;": the places of kept files as the status tells them.
QString placesTold(const QString& lead, const QMap<QString, int>& byPlace) {
  QStringList places;
  for (auto it = byPlace.cbegin(); it != byPlace.cend(); ++it) places << it.key() + QStringLiteral(": ") + QString::number(it.value());
  return QStringLiteral(" (") + lead + places.join(QStringLiteral(", ")) + u';';
}

// What every shape of rows that name no disk shares. The library holds the rated rows, of which
// the files of missing are not there. Two starts and Check For NewFiles keep every row with its
// statistics (added: the new files they find) and tell told, never notTold. Tools > Remove Kept
// Tracks names their count and, answered Yes, lets exactly the rows of missing go, with their
// statistics. With diskBack, the library as it was before the removal is put back and diskBack
// puts the disk that held the files back at its place: a start finds every rated row, the one it
// was with its statistics, none twice.
void keptToldThenLetGo(DiskWorld& w, const QMap<QString, int>& rated, const QStringList& missing, const QStringList& told,
                       const QString& notTold, int added, const std::function<void()>& diskBack = {}) {
  w.startsTelling(told, notTold);
  w.keptAsBefore(rated, rated.size() + added);
  if (w.HasFatalFailure()) return;
  if (diskBack) w.keepData();
  const Outcome removed = w.startAsRunner(QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
  ASSERT_TRUE(removed.finished) << qPrintable(removed.output);
  const QString n = QString::number(missing.size());
  EXPECT_TRUE(removed.boxes.contains(n + QStringLiteral(" tracks of the library are kept"))) << qPrintable(removed.boxes);
  EXPECT_TRUE(removed.output.contains(n + QStringLiteral(" Kept Tracks Removed"))) << qPrintable(removed.output);
  QMap<QString, int> left = rated;
  for (const QString& file : missing) EXPECT_EQ(left.remove(file), 1) << "not a rated row: " << qPrintable(file);
  const QMap<QString, int> now = w.ids();
  for (auto it = left.cbegin(); it != left.cend(); ++it) EXPECT_EQ(now.value(it.key()), it.value()) << qPrintable(it.key());
  for (const QString& file : missing) EXPECT_FALSE(now.contains(file)) << "not removed: " << qPrintable(file);
  EXPECT_EQ(now.size(), left.size() + added);
  EXPECT_EQ(w.statsKept(), left.size());
  EXPECT_EQ(w.count(QStringLiteral("select count(*) from nobody_statstable where id not in (select id from mytable)")), 0);
  EXPECT_EQ(w.statsRows(), now.size());
  if (!diskBack) return;
  w.putBackData();
  diskBack();
  if (w.HasFatalFailure()) return;
  const Outcome back = w.startAsRunner();
  ASSERT_TRUE(back.finished) << qPrintable(back.output);
  w.keptAsBefore(rated, rated.size() + added);
}

// Where disk A is when this build first starts over a library of the previous build, and after.
enum class Upgrade { Present, AwayThenBack };

// A library as the previous build left it where /dev/disk/by-uuid is missing, every disk named by
// its slot. The music folder on the disk that holds the test's folder with tracks 1-5 and an album
// of 6-9; disk A (ext4) at a second music folder's mount point with track 10 in its top folder and
// two albums. Deleted before the upgrade: track 2, the whole album 6-9, A's track 10, two tracks
// of A's album "one" and one of "two". A slot names no disk, so whatever disk stands at its place,
// each of the 9 missing files is kept with its statistics and told as missing from a disk that
// cannot be told from the one that held it; A away, its files as on a disk that is not mounted.
// The files that are there move to their disks' named rows at the first start that finds them;
// Remove Kept Tracks lets exactly the 9 go.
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
  const QMap<QString, int> before = w.ids();
  ASSERT_EQ(before.size(), kTracks);
  const KernelMount system = kernelMountAt(w.at("music/"), true);
  ASSERT_FALSE(system.point.isEmpty());
  ASSERT_NE(system.point, point);
  asSlotRows(w, {kernelMountAt(point), system});
  if (w.HasFatalFailure()) return;

  QStringList missing{w.track(2), point + QStringLiteral("10.mp3"), point + QStringLiteral("one/11.mp3"),
                      point + QStringLiteral("one/12.mp3"), point + QStringLiteral("two/30.mp3")};
  for (const QString& file : missing) ASSERT_TRUE(QFile::remove(file)) << qPrintable(file);
  for (int i = 6; i <= 9; ++i) missing << w.at("music/album/") + DiskWorld::name(i);
  ASSERT_TRUE(QDir(w.at("music/album")).removeRecursively());
  QStringList there = before.keys();
  for (const QString& file : missing) there.removeAll(file);
  const QStringList thereOnA = there.filter(point);
  const QMap<QString, int> systemPlace{{system.point, 5}};

  if (where == Upgrade::AwayThenBack) {
    w.pull(point);
    w.startsTelling({awayText(21) + placesTold(QStringLiteral("last mounted at "), {{point, 21}}),
                     untoldText(5) + placesTold(QStringLiteral("mounted at "), systemPlace)});
    w.keptAsBefore(before, kTracks);
    EXPECT_EQ(onNamedRows(w, thereOnA), 0) << "A is away";
    w.plugDisk(a, point);
  }
  w.startTelling(QStringLiteral("none"), untoldText(9) + placesTold(QStringLiteral("mounted at "), {{system.point, 5}, {point, 4}}),
                 kNotMounted);
  // The files there are on their disks' named rows now; those of a system disk that tells this
  // user no name stay where they were.
  EXPECT_EQ(onNamedRows(w, thereOnA), thereOnA.size());
  EXPECT_EQ(onNamedRows(w, there), w.tellsName(system.point) ? there.size() : thereOnA.size());
  EXPECT_EQ(onNamedRows(w, missing), 0);
  keptToldThenLetGo(w, before, missing, {untoldText(9)}, kNotMounted, 0);
}

// What disk B, standing at A's place, holds in the folder of A's missing files.
enum class Holding { OtherFiles, CopiesOfSome, Nothing };

// A slot row for disk A (ext4, albums "one/a000" and "two" inside the music folder), written by
// hand; A pulled and disk B (ext4 with its own UUID, of the slot's type) at its place holding
// folder one/a000: two files of other names, copies of two of A's files, or nothing. A's missing
// files are kept and told as missing from a disk that cannot be told from the one that held them.
void slotRowWithAnotherDisk(DiskWorld& w, Holding holding) {
  const QString point = w.at("music/usb/");
  const Files onA = tracksIn(QStringLiteral("one/a000/"), 11, 20) + tracksIn(QStringLiteral("two/"), 21, 30);
  Files onB;
  if (holding == Holding::OtherFiles) onB = {{QStringLiteral("one/a000/other 1.mp3"), 1}, {QStringLiteral("one/a000/other 2.mp3"), 2}};
  if (holding == Holding::CopiesOfSome) onB = tracksIn(QStringLiteral("one/a000/"), 11, 12);
  const DiskWorld::TestDisk a = w.newDisk(QStringLiteral("A"), QStringLiteral("ext4"), onA);
  const DiskWorld::TestDisk b = w.newDisk(QStringLiteral("B"), QStringLiteral("ext4"), onB);
  if (w.HasFailure()) return;
  w.takeOut(11, kTracks);
  w.plugDisk(a, point);
  const QString uuidA = blkidUuid(kernelMountAt(point).source);
  w.build();
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  asSlotRows(w, {kernelMountAt(point), kernelMountAt(w.at("music/"), true)});
  if (w.HasFatalFailure()) return;
  w.pull(point);
  w.plugDisk(b, point);
  if (holding == Holding::Nothing) ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("one/a000")));
  const KernelMount mountB = kernelMountAt(point);
  ASSERT_EQ(mountB.fsType, QStringLiteral("ext4"));
  ASSERT_NE(blkidUuid(mountB.source).toStdString(), uuidA.toStdString()) << "B is another disk";
  ASSERT_TRUE(QFileInfo(point + QStringLiteral("one/a000")).isDir()) << "B holds the folder of A's files";
  QStringList missing;
  for (const auto& [path, i] : onA)
    if (holding != Holding::CopiesOfSome || i > 12) missing << point + path;
  const int n = int(missing.size());
  keptToldThenLetGo(w, before, missing, {untoldText(n) + placesTold(QStringLiteral("mounted at "), {{point, n}})}, kNotMounted,
                    holding == Holding::OtherFiles ? 2 : 0, [&] {
                      w.pull(point);
                      w.plugDisk(a, point);
                    });
}

// A library this build made as uid 65534 with disk A an xfs whose device only root may read: A
// told that user no name, so its rows name it by its device. A pulled and another xfs, B, at its
// place holding A's folder with one copied file; root, which reads B's UUID, and the normal user
// alike keep A's missing files and tell them.
void deviceRowOfANamelessDisk(DiskWorld& w) {
  const QString point = w.at("music/usb/");
  const Files onA = tracksIn(QStringLiteral("one/a000/"), 11, 20) + tracksIn(QStringLiteral("two/"), 21, 30);
  const DiskWorld::TestDisk a = w.newDisk(QStringLiteral("A"), QStringLiteral("xfs"), onA);
  const DiskWorld::TestDisk b = w.newDisk(QStringLiteral("B"), QStringLiteral("xfs"), tracksIn(QStringLiteral("one/a000/"), 11, 11));
  if (w.HasFailure()) return;
  w.takeOut(11, kTracks);
  w.plugDisk(a, point);
  const int runner = w.runner;
  w.runner = kNobody;
  w.build();
  w.runner = runner;
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  const int onDevice = w.count(QStringLiteral("select count(*) from filedisks f, librarydisks d where d.disk = f.disk "
                                              "and d.identity like 'device % xfs %' and f.file like '%1%'").arg(point));
  if (onDevice == 0) GTEST_SKIP() << "the xfs told uid 65534 its name here (its device or a link to it is readable)";
  ASSERT_EQ(onDevice, 20);
  w.pull(point);
  w.plugDisk(b, point);
  ASSERT_FALSE(blkidUuid(kernelMountAt(point).source).isEmpty()) << "root reads B's name";
  QStringList missing;
  for (const auto& [path, i] : onA)
    if (i != 11) missing << point + path;
  keptToldThenLetGo(w, before, missing, {untoldText(19) + placesTold(QStringLiteral("mounted at "), {{point, 19}})}, kNotMounted, 0,
                    [&] {
                      w.pull(point);
                      w.plugDisk(a, point);
                    });
}

// A library of the build before disks were kept (no disk rows) with an ext2 disk and a tmpfs
// inside the music folder, each holding an album and five tracks in its top folder; both pulled.
// Either two files are saved into each empty mount-point folder (which lies on the disk that
// holds the library), or another named disk (ext4) stands at the ext2's place holding a folder of
// its album's name with two files of its own. Every missing file is kept and told as of a disk
// that is not known, also those whose album folder is not there.
void noDiskRowsWithFilesAtThePlace(DiskWorld& w, bool anotherDisk) {
  const QString e2 = w.at("music/e2/");
  const QString t = w.at("music/t/");
  const DiskWorld::TestDisk diskE =
      w.newDisk(QStringLiteral("E"), QStringLiteral("ext2"), tracksIn(QStringLiteral("one/"), 11, 15) + tracksIn(QString(), 16, 20));
  const DiskWorld::TestDisk diskT =
      w.newDisk(QStringLiteral("T"), QStringLiteral("tmpfs"), tracksIn(QStringLiteral("two/"), 21, 25) + tracksIn(QString(), 26, kTracks));
  const DiskWorld::TestDisk b = anotherDisk ? w.newDisk(QStringLiteral("B"), QStringLiteral("ext4"),
                                                        {{QStringLiteral("one/other 1.mp3"), 1}, {QStringLiteral("one/other 2.mp3"), 2}})
                                            : DiskWorld::TestDisk();
  if (w.HasFailure()) return;
  w.takeOut(11, kTracks);
  w.plugDisk(diskE, e2);
  w.plugDisk(diskT, t);
  w.build();
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  w.asPreviousBuild();
  w.pull(e2);
  w.pull(t);
  if (anotherDisk) {
    w.plugDisk(b, e2);
    ASSERT_FALSE(kernelMountAt(e2).source.isEmpty());
  } else {
    for (const QString& place : {e2, t}) {
      w.copyTrack(1, place + QStringLiteral("saved 1.mp3"));
      w.copyTrack(2, place + QStringLiteral("saved 2.mp3"));
      ASSERT_EQ(kernelMountAt(place).point, QString()) << "the files are saved in the folder, no disk is mounted there";
    }
  }
  QStringList missing = before.keys().filter(e2) + before.keys().filter(t);
  ASSERT_EQ(missing.size(), 20);
  keptToldThenLetGo(w, before, missing, {unknownDiskText(20) + QStringLiteral(" (in ")}, kNotMounted, anotherDisk ? 2 : 4, [&] {
    if (anotherDisk) w.pull(e2);
    w.plugDisk(diskE, e2);
    w.plugDisk(diskT, t);
  });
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
    {"a slot row, another ext4 at its place holding the folder with other files",
     [](DiskWorld& w) { slotRowWithAnotherDisk(w, Holding::OtherFiles); }},
    {"a slot row, another ext4 at its place holding the folder with copies of some files",
     [](DiskWorld& w) { slotRowWithAnotherDisk(w, Holding::CopiesOfSome); }},
    {"a slot row, another ext4 at its place holding the folder empty", [](DiskWorld& w) { slotRowWithAnotherDisk(w, Holding::Nothing); }},
    {"a device row written as uid 65534 for an xfs, another xfs at its place holding the folder", deviceRowOfANamelessDisk, "xfs"},
    {"no disk rows, an ext2 and a tmpfs pulled, files saved at their places",
     [](DiskWorld& w) { noDiskRowsWithFilesAtThePlace(w, false); }},
    {"no disk rows, another named disk at the place holding the folder", [](DiskWorld& w) { noDiskRowsWithFilesAtThePlace(w, true); }},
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

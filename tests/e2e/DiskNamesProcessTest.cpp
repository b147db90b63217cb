// The built vexo2, run by a normal user (uid 65534) over real disks: file-system images on the
// kernel's loop devices and tmpfs, mounted and unmounted in a mount namespace of the test's own,
// with the numbers the kernel hands out (a freed loop device or anonymous number goes to the
// next disk). A disk is that disk only by what it says of itself: another disk in its slot never
// costs its tracks or their statistics, and a file of which the library knows no disk (an older
// library, a restored one) is kept and told, never deleted for what is found where it was.
//
// Judged by the library's rows and statistics read with SQL from outside the program, and by
// the kernel's view of the disks (/proc/self/mountinfo, blkid as root).

#include "tests/e2e/DiskWorld.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

using testing_support::awayText;
using testing_support::untoldText;
using testing_support::blkidUuid;
using testing_support::DiskWorld;
using testing_support::kernelMountAt;
using testing_support::kNobody;
using testing_support::kTracks;
using Outcome = testing_support::UserOutcome;

struct Shape {
  const char* name;
  std::function<void(DiskWorld&)> play;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class DiskNames : public DiskWorld, public ::testing::WithParamInterface<Shape> {};

// Disk A (20 rated tracks) at a second music folder's mount point; unmounted, its loop device
// let go, disk B (another file system, 5 other tracks) gets the same device at the same place.
// A's rows stay through two starts and Check For NewFiles, which say so (A is not mounted where B
// tells its name; where it tells none, B cannot be told from A); A back, every row is the one it
// was.
void anotherDiskOnTheSameNode(DiskWorld& w, const QString& fsType) {
  const QString point = w.at("mnt/usb/");
  const QString a = w.makeDisk(QStringLiteral("A"), fsType, 11, kTracks, 0);
  const QString b = w.makeDisk(QStringLiteral("B"), fsType, 0, 0, 5);
  if (w.HasFailure()) return;
  const QString node = w.plug(a, point);
  const QString uuidA = blkidUuid(node);
  w.musicFolders({w.at("music/"), point});
  w.buildLibrary(kNobody);
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  ASSERT_EQ(before.size(), kTracks);
  w.pull(point);
  w.plug(b, point, node);
  ASSERT_EQ(kernelMountAt(point).source, node) << "B is on A's device";
  ASSERT_NE(blkidUuid(node), uuidA) << "B is another file system";
  w.startsTelling(w.tellsName(point) ? awayText(20) : untoldText(20));
  w.keptAsBefore(before, kTracks + 5);
  w.pull(point);
  w.plug(a, point);
  w.startTelling(QStringLiteral("none"), QString());
  w.keptAsBefore(before, kTracks + 5);
}

// A tmpfs with 20 rated tracks (inside the music folder) or all 30 (as the music folder itself),
// unmounted; another tmpfs of the same source mounted in its place, which the kernel may give the
// freed number. The first one's rows stay through three starts and Check For NewFiles, told as
// missing from a disk that cannot be told from the one that held them.
void tmpfsAfterTmpfs(DiskWorld& w, bool asMusicFolder) {
  const QString point = asMusicFolder ? w.at("mnt/t/") : w.at("music/usb/");
  w.tmpfs(point);
  if (w.HasFatalFailure()) return;
  const int onDisk = asMusicFolder ? kTracks : 20;
  w.moveTracks(kTracks - onDisk + 1, kTracks, point);
  w.musicFolders({asMusicFolder ? point : w.at("music/")});
  w.buildLibrary(kNobody);
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  const QString first = kernelMountAt(point).device;
  w.pull(point);
  w.tmpfs(point);
  w.otherTracks(5, point);
  std::cout << "tmpfs numbers: " << first.toStdString() << " then " << kernelMountAt(point).device.toStdString() << "\n";
  w.startTelling(QStringLiteral("none"), QString());
  w.startsTelling(untoldText(onDisk), QStringLiteral("not mounted"));
  w.keptAsBefore(before, kTracks + 5);
  // The user lets them go in one step, told where they are and how many.
  const Outcome removed = w.start(kNobody, {}, {}, QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
  ASSERT_TRUE(removed.finished) << qPrintable(removed.output);
  EXPECT_TRUE(removed.boxes.contains(QStringLiteral("%1 tracks of the library are kept").arg(onDisk)) &&
              removed.boxes.contains(point + QStringLiteral(": %1").arg(onDisk)))
      << qPrintable(removed.boxes);
  EXPECT_EQ(w.rows(), kTracks + 5 - onDisk);
  EXPECT_EQ(w.count(QStringLiteral("select count(*) from nobody_statstable")), kTracks + 5 - onDisk);
  EXPECT_EQ(w.statsKept(), kTracks - onDisk);
}

// Disk A, away, is changed elsewhere (13 tracks deleted, 2 added) and comes back on another loop
// device (its old one taken meanwhile): where A tells its name, the 13 rows go at once with their
// statistics and no scan says the disk is away; where it tells none, the disk back cannot be told
// from A, so the 13 rows stay with their statistics and are told. The 2 are added, the rest keep
// their rows.
void backOnAnotherNode(DiskWorld& w, const QString& fsType) {
  const QString point = w.at("mnt/usb/");
  const QString a = w.makeDisk(QStringLiteral("A"), fsType, 11, kTracks, 0);
  const QString filler = w.makeDisk(QStringLiteral("filler"), QStringLiteral("ext4"), 0, 0, 0);
  if (w.HasFailure()) return;
  const QString node = w.plug(a, point);
  w.musicFolders({w.at("music/"), point});
  w.buildLibrary(kNobody);
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  QMap<QString, int> before = w.ids();
  w.pull(point);
  w.plug(filler, w.at("side/filler/"), node);
  const QString side = w.at("side/A/");
  w.plug(a, side);
  for (int i = 11; i <= 23; ++i) {
    ASSERT_TRUE(QFile::remove(side + DiskWorld::name(i)));
    before.remove(point + DiskWorld::name(i));
  }
  w.copyTrack(1, side + QStringLiteral("new 1.mp3"));
  w.copyTrack(2, side + QStringLiteral("new 2.mp3"));
  w.pull(side);
  const QString again = w.plug(a, point);
  ASSERT_NE(again, node) << "A is back on another device";
  if (!w.tellsName(point)) {
    const QMap<QString, int> kept = w.ids();
    w.startsTelling(untoldText(13), QStringLiteral("not mounted"));
    QMap<QString, int> now = w.ids();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) EXPECT_EQ(now.value(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_EQ(now.size(), kTracks + 2);
    EXPECT_EQ(w.statsKept(), kTracks);
    return;
  }
  w.startTelling(QStringLiteral("none"), QString(), QStringLiteral("not mounted"));
  w.keptAsBefore(before, kTracks - 13 + 2);
  EXPECT_EQ(w.count(QStringLiteral("select count(*) from nobody_statstable")), kTracks - 13 + 2);
  w.startTelling(QStringLiteral("mnuCheckForNewFiles"), QStringLiteral("No New Files Found."), QStringLiteral("not mounted"));
  w.keptAsBefore(before, kTracks - 13 + 2);
}

// A library and settings as an older build left them (no disks in the library, the mount points
// in the settings), disk A away and disk B on its device at the remembered point at the first
// start of this build: A's rows stay, told as missing from a disk that cannot be told from the
// one that held them (the settings named a place, not a disk); A back, they are the ones they
// were.
void upgradeWithAnotherDiskThere(DiskWorld& w) {
  const QString point = w.at("mnt/usb/");
  const QString a = w.makeDisk(QStringLiteral("A"), QStringLiteral("ext4"), 11, kTracks, 0);
  const QString b = w.makeDisk(QStringLiteral("B"), QStringLiteral("ext4"), 0, 0, 5);
  if (w.HasFailure()) return;
  const QString node = w.plug(a, point);
  w.musicFolders({w.at("music/"), point});
  w.buildLibrary(kNobody);
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  w.asPreviousBuild();
  ASSERT_TRUE(ini::write(w.data + QStringLiteral("/vexo.ini"), QStringLiteral("librarydisks"), QStringLiteral("mountpoints"), point));
  w.pull(point);
  w.plug(b, point, node);
  w.startsTelling(untoldText(20), QStringLiteral("not mounted"));
  w.keptAsBefore(before, kTracks + 5);
  w.pull(point);
  w.plug(a, point);
  w.startTelling(QStringLiteral("none"), QString());
  w.keptAsBefore(before, kTracks + 5);
}

// A library of the previous build (no disks known) whose music is on the data folder's own disk:
// a track, an album and a whole folder of albums deleted are kept with their statistics and told
// as files whose disk is not known, whatever the folders left there show, until Tools > Remove
// Kept Tracks lets exactly them go. The files that are there are remembered on their disk.
void previousBuildFilesDeleted(DiskWorld& w) {
  w.moveTracks(11, 20, w.at("music/album/"));
  w.moveTracks(26, kTracks, w.at("music/band/live/"));
  if (w.HasFatalFailure()) return;
  w.buildLibrary(kNobody);
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const QMap<QString, int> before = w.ids();
  w.asPreviousBuild();
  ASSERT_TRUE(QFile::remove(w.track(1)));
  ASSERT_TRUE(QDir(w.at("music/album")).removeRecursively());
  ASSERT_TRUE(QDir(w.at("music/band")).removeRecursively());
  QMap<QString, int> left = before;
  left.remove(w.track(1));
  for (int i = 11; i <= 20; ++i) left.remove(w.at("music/album/") + DiskWorld::name(i));
  for (int i = 26; i <= kTracks; ++i) left.remove(w.at("music/band/live/") + DiskWorld::name(i));
  const int missing = kTracks - int(left.size());
  w.startsTelling(QString::number(missing) +
                  QStringLiteral(" files of the library are missing and the disk that held them is not known, their tracks are kept"));
  w.keptAsBefore(before, kTracks);
  EXPECT_EQ(w.count(QStringLiteral("select count(*) from filedisks")), left.size()) << "the files there are remembered";
  const Outcome removed = w.start(kNobody, {}, {}, QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
  ASSERT_TRUE(removed.finished) << qPrintable(removed.output);
  EXPECT_TRUE(removed.boxes.contains(QString::number(missing) + QStringLiteral(" tracks of the library are kept"))) << qPrintable(removed.boxes);
  w.keptAsBefore(left, left.size());
  EXPECT_EQ(w.statsRows(), left.size());
}

// The library backed up, the music moved (the settings name only its new place), backfill's
// restored library put in place of the live one: its rows, of no disk it knows, are kept and told
// until Remove Kept Tracks lets them go; then each track is listed once, and Restore User Settings
// gives the playable rows their statistics.
void restoreAfterAMove(DiskWorld& w) {
  w.buildLibrary(kNobody);
  if (w.HasFatalFailure()) return;
  w.rateEveryTrack();
  const Outcome backedUp = w.start(kNobody, {}, {}, QStringLiteral("mnuXmlBackUp"));
  ASSERT_TRUE(backedUp.boxes.contains(QStringLiteral("Exported to Xml Successfully."))) << qPrintable(backedUp.boxes);
  const Outcome restored = w.startProgram(QStringLiteral(BACKFILL_PROGRAM), kNobody, {}, {}, QStringLiteral("cmdRestoreDB"));
  ASSERT_TRUE(restored.finished) << qPrintable(restored.output);
  const QString db = w.data + QStringLiteral("/db/");
  ASSERT_EQ(testing_support::libraryCount(db + QStringLiteral("vexodb_xmltest.mdb")), kTracks) << qPrintable(restored.boxes);
  for (const QString& old : QDir(db).entryList({QStringLiteral("vexodb.mdb*")}, QDir::Files)) ASSERT_TRUE(QFile::remove(db + old));
  ASSERT_TRUE(QFile::copy(db + QStringLiteral("vexodb_xmltest.mdb"), w.library()));
  w.giveTo(kNobody, w.data);
  ASSERT_TRUE(QDir().rename(w.at("music"), w.at("moved")));
  ASSERT_TRUE(ini::write(w.data + QStringLiteral("/vexo.ini"), QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), w.at("moved/")));
  // The restored library knows no disk of its rows: their files missing from the old place are
  // kept and told until Remove Kept Tracks lets them go.
  w.startTelling(QStringLiteral("none"), QString::number(kTracks) +
                                             QStringLiteral(" files of the library are missing and the disk that held them is not known"));
  EXPECT_EQ(w.rows(), 2 * kTracks);
  const Outcome removed = w.start(kNobody, {}, {}, QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
  ASSERT_TRUE(removed.finished) << qPrintable(removed.output);
  EXPECT_EQ(w.rows(), kTracks);
  EXPECT_EQ(w.count(QStringLiteral("select count(*) from mytable where file like '%1%%'").arg(w.at("moved/"))), kTracks);
  const Outcome run = w.start(kNobody, {}, {}, QStringLiteral("mnuRestoreUserSettings"), {QStringLiteral("Yes")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("User Stats Updated: %1 User Settings Imported").arg(kTracks))) << qPrintable(run.boxes);
  EXPECT_EQ(w.statsKept(), kTracks);
  EXPECT_EQ(w.rows(), kTracks);
}

const Shape kShapes[] = {
    {"B on A's loop device after A was let go, ext4", [](DiskWorld& w) { anotherDiskOnTheSameNode(w, QStringLiteral("ext4")); }},
    {"B on A's loop device after A was let go, a file system named by its slot",
     [](DiskWorld& w) { anotherDiskOnTheSameNode(w, testing_support::slotNamedFileSystem()); }},
    {"a tmpfs after a tmpfs inside the music folder", [](DiskWorld& w) { tmpfsAfterTmpfs(w, false); }},
    {"a tmpfs after a tmpfs as the music folder", [](DiskWorld& w) { tmpfsAfterTmpfs(w, true); }},
    {"A back on another loop device, changed while away, ext4", [](DiskWorld& w) { backOnAnotherNode(w, QStringLiteral("ext4")); }},
    {"A back on another loop device, changed while away, a file system named by its slot",
     [](DiskWorld& w) { backOnAnotherNode(w, testing_support::slotNamedFileSystem()); }},
    {"the first start over a previous build's library with another disk at the remembered point", upgradeWithAnotherDiskThere},
    {"a previous build's library with files deleted on the data folder's disk", previousBuildFilesDeleted},
    {"a restore after the music moved", restoreAfterAMove},
};

TEST_P(DiskNames, ADiskIsKnownByWhatItSaysOfItself) {
  if (std::string(GetParam().name).find("slot") != std::string::npos && testing_support::slotNamedFileSystem().isEmpty())
    GTEST_SKIP() << "the kernel or the tools lack both vfat and xfs";
  GetParam().play(*this);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DiskNames, ::testing::ValuesIn(kShapes), [](const auto& info) {
  return std::to_string(info.index);
});

}  // namespace

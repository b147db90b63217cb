#pragma once
// A world of real disks for the built vexo2 as a separate process: file-system images on the
// kernel's loop devices and tmpfs, mounted and unmounted in a mount namespace of the test's own,
// with the numbers the kernel hands out. vexo2 runs as a normal user (uid 65534) or as root; the
// library is judged by its rows and statistics read with SQL from outside the program, and the
// disks by the kernel's view of them (/proc/self/mountinfo, blkid as root).

#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/LoopDisks.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

namespace testing_support {

inline QString awayText(int n) {
  return QString::number(n) + QStringLiteral(" files of the library are on a disk that is not mounted, their tracks are kept");
}
// Files kept whose disk cannot be told from the one mounted where it was.
inline QString untoldText(int n) {
  return QString::number(n) +
         QStringLiteral(" files of the library are missing from a disk that cannot be told from the one that held them, their tracks are kept");
}

// Files kept of which the library knows no disk (an older library's rows).
inline QString unknownDiskText(int n) {
  return QString::number(n) + QStringLiteral(" files of the library are missing and the disk that held them is not known, their tracks are kept");
}

class DiskWorld : public ProgramAsUser {
public:
  // The shapes below play in this world.
  using ProgramAsUser::base;
  using ProgramAsUser::buildLibrary;
  using ProgramAsUser::count;
  using ProgramAsUser::ids;
  using ProgramAsUser::rateEveryTrack;
  using ProgramAsUser::rows;
  using ProgramAsUser::statsKept;
  using ProgramAsUser::twice;
  using ProgramAsUser::data;
  using ProgramAsUser::giveTo;
  using ProgramAsUser::library;
  using ProgramAsUser::onLibrary;
  using ProgramAsUser::start;
  using ProgramAsUser::startProgram;
  using ProgramAsUser::track;

  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const QString why = testing_support::LoopDisks::enter();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("spare")));
    for (int i = 1; i <= kTracks; ++i) ASSERT_TRUE(QFile::copy(track(i), base + QStringLiteral("spare/") + name(i)));
  }

  static QString name(int i) { return QStringLiteral("%1.mp3").arg(i, 2, 10, QChar(u'0')); }
  QString at(const char* path) const { return base + QLatin1String(path); }

  void copyTrack(int i, const QString& to) {
    ASSERT_TRUE(QFile::copy(base + QStringLiteral("spare/") + name(i), to)) << qPrintable(to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  // Tracks first to last moved from the music folder into folder.
  void moveTracks(int first, int last, const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = first; i <= last; ++i) {
      copyTrack(i, folder + name(i));
      ASSERT_TRUE(QFile::remove(track(i)));
    }
  }
  // Tracks of another disk: "other 1.mp3" ...
  void otherTracks(int n, const QString& folder) {
    for (int i = 1; i <= n; ++i) copyTrack(i, folder + QStringLiteral("other %1.mp3").arg(i));
  }

  // An image of fsType holding the music folder's tracks first to last (moved there) and n
  // tracks of its own; made through a mount beside the music.
  QString makeDisk(const QString& diskName, const QString& fsType, int first, int last, int others) {
    const QString image = base + QStringLiteral("images/") + diskName + QStringLiteral(".img");
    QDir().mkpath(base + QStringLiteral("images"));
    const QString made = testing_support::LoopDisks::makeImage(image, fsType);
    EXPECT_TRUE(made.isEmpty()) << qPrintable(made);
    if (!made.isEmpty()) return {};
    const QString side = base + QStringLiteral("side/") + diskName + u'/';
    if (plug(image, side).isEmpty()) return {};
    if (first > 0) moveTracks(first, last, side);
    otherTracks(others, side);
    pull(side);
    return image;
  }
  // Mounts the image at point, on node when given; answers the device the kernel names.
  QString plug(const QString& image, const QString& point, const QString& node = {}) {
    QString why;
    const QString device = disks.mountImage(image, point, node, &why);
    EXPECT_FALSE(device.isEmpty()) << qPrintable(why);
    if (!node.isEmpty()) EXPECT_EQ(device, node) << "not on the node asked for";
    return device;
  }
  void pull(const QString& point) { ASSERT_TRUE(disks.unmount(point)) << qPrintable(point); }
  void tmpfs(const QString& point) { ASSERT_TRUE(disks.mountTmpfs(point)) << qPrintable(point); }

  void musicFolders(const QStringList& folders) {
    for (int i = 0; i < folders.size(); ++i)
      ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("Musicfolders"),
                             QStringLiteral("folder %1").arg(i), folders[i]));
  }

  // The library as the build before this one left it: no disks known.
  void asPreviousBuild() {
    onLibrary(QStringLiteral("drop table if exists filedisks; drop table if exists librarydisks; pragma user_version = 1"));
  }

  // The user vexo2 runs as (uid): a normal user, or root, which may read the disks' devices. Root
  // names itself "nobody" on the command line, so the statistics are in the same table.
  int runner = kNobody;
  UserOutcome startAsRunner(const QString& commands = {}, const QStringList& answers = {}) {
    return start(runner, {}, {}, commands, answers, runner == 0 ? QStringList{QStringLiteral("nobody")} : QStringList());
  }
  // The first start, as the runner, builds the library of every track.
  void build() {
    giveTo(runner, data);
    const UserOutcome first = startAsRunner();
    ASSERT_TRUE(first.finished) << qPrintable(first.output);
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.output) << qPrintable(first.boxes);
    ASSERT_EQ(libraryCount(library()), kTracks);
  }

  // A start that runs commands ("none": the start's own status text), which must say each of
  // told, and must not say notTold.
  void startTelling(const QString& commands, const QStringList& told, const QString& notTold = {}) {
    const UserOutcome run = startAsRunner(commands);
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    const bool said = run.output.contains(commands + QStringLiteral(" status: "));
    for (const QString& text : told) {
      if (!text.isEmpty()) EXPECT_TRUE(said && run.output.contains(text)) << "not told: " << qPrintable(text) << "\n" << qPrintable(run.output);
    }
    if (!notTold.isEmpty()) EXPECT_FALSE(run.output.contains(notTold)) << "told: " << qPrintable(notTold) << "\n" << qPrintable(run.output);
  }
  void startTelling(const QString& commands, const QString& told, const QString& notTold = {}) {
    startTelling(commands, QStringList{told}, notTold);
  }
  // Two starts and Check For NewFiles, each telling told.
  void startsTelling(const QStringList& told, const QString& notTold = {}) {
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(i);
      startTelling(QStringLiteral("none"), told, notTold);
    }
    startTelling(QStringLiteral("mnuCheckForNewFiles"), told, notTold);
  }
  void startsTelling(const QString& told, const QString& notTold = {}) { startsTelling(QStringList{told}, notTold); }
  // Every row of before is the one it was, with its statistics; n rows in all, none twice.
  void keptAsBefore(const QMap<QString, int>& before, int n) {
    const QMap<QString, int> now = ids();
    for (auto it = before.cbegin(); it != before.cend(); ++it) EXPECT_EQ(now.value(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_EQ(now.size(), n);
    EXPECT_EQ(twice(), 0);
    EXPECT_EQ(statsKept(), before.size());
  }

  // A disk of the test's: a tmpfs kept mounted at a store folder of its own (bound where it is
  // plugged in, so it keeps its files while away), or an image of another file system.
  struct TestDisk {
    QString fsType;
    QString image;  // empty for a tmpfs
    QString store;  // where the whole file system is mounted while a folder of it is bound
  };
  // Files (a path in the disk, the track copied there) on a new disk of fsType.
  TestDisk newDisk(const QString& diskName, const QString& fsType, const QList<QPair<QString, int>>& files) {
    TestDisk disk{fsType, {}, base + QStringLiteral("disks/") + diskName + u'/'};
    if (fsType == QLatin1String("tmpfs")) {
      EXPECT_TRUE(disks.mountTmpfs(disk.store, diskName)) << qPrintable(disk.store);
    } else {
      disk.image = base + QStringLiteral("images/") + diskName + QStringLiteral(".img");
      QDir().mkpath(base + QStringLiteral("images"));
      const QString made = LoopDisks::makeImage(disk.image, fsType);
      EXPECT_TRUE(made.isEmpty()) << qPrintable(made);
      if (!made.isEmpty()) return {};
      if (plug(disk.image, disk.store).isEmpty()) return {};
    }
    for (const auto& [path, i] : files) {
      QDir().mkpath(QFileInfo(disk.store + path).absolutePath());
      copyTrack(i, disk.store + path);
    }
    // Every folder readable by the user who runs vexo2.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), disk.store});
    if (!disk.image.isEmpty()) pull(disk.store);
    return disk;
  }
  // Mounts the disk (or the folder of it) at point.
  void plugDisk(const TestDisk& disk, const QString& point, const QString& folder = {}) {
    if (!disk.image.isEmpty() && folder.isEmpty()) {
      plug(disk.image, point);
      return;
    }
    if (!disk.image.isEmpty() && kernelMountAt(disk.store).source.isEmpty()) plug(disk.image, disk.store);
    ASSERT_TRUE(disks.bind(disk.store + folder, point)) << qPrintable(point);
  }
  // Whether the disk at point tells the runner a name of its own: a UUID the runner may read
  // (root reads it from the device), or the kernel's id made from it (ext4), which any user gets.
  bool tellsName(const QString& point) {
    const KernelMount mount = kernelMountAt(point);
    if (mount.fsType == QLatin1String("ext4")) return true;
    return runner == 0 && mount.source.startsWith(QLatin1String("/dev/")) && !blkidUuid(mount.source).isEmpty();
  }
  // Tracks first to last taken out of the music folder (they live on a disk now).
  void takeOut(int first, int last) {
    for (int i = first; i <= last; ++i) ASSERT_TRUE(QFile::remove(track(i))) << i;
  }
  // The user's statistics rows, whatever their values.
  int statsRows() { return count(QStringLiteral("select count(*) from nobody_statstable")); }

  // The data folder (library and settings) as it is now, put back later as it was: one library
  // state judged twice, by two worlds of disks.
  void keepData() {
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), data, data + QStringLiteral(".kept")}), 0);
  }
  void putBackData() {
    ASSERT_TRUE(QDir(data).removeRecursively());
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), data + QStringLiteral(".kept"), data}), 0);
  }

  LoopDisks disks;
};

}  // namespace testing_support

// The built vexo2, run by a normal user, over disks known by what they are, not by the paths that
// lead to them. Each disk is a file system of its own (a tmpfs named for it), kept mounted at a
// store folder of the test and bound where the user's world mounts it: plugged and pulled, and
// another disk bound in its place. In every shape of the table the disk's tracks keep their rows
// and statistics through two starts and Check For NewFiles, each of which says so; the disk back,
// every row is the one it was and none is there twice. A folder the user really deleted on a
// disk that is mounted goes where the disk tells its name (a folder of the test's own disk bound
// in place, where that disk tells one); on a tmpfs, which tells none, it is kept and told.
//
// The mounts are made in a mount namespace of the test's own (private, so nothing reaches the
// machine's table, and gone with the test's process whatever happens); vexo2 starts inside it.
// Whether a disk is where the test says is read from the kernel (the folder's device), not from
// the program.

#include "tests/e2e/ProgramAsUser.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using testing_support::fileText;
using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::libraryCount;
using Outcome = testing_support::UserOutcome;

const QString kAway = QStringLiteral(" of the library are on a disk that is not mounted, their tracks are kept");
const QString kUntold =
    QStringLiteral(" of the library are missing from a disk that cannot be told from the one that held them, their tracks are kept");
const QString kNotKnown =
    QStringLiteral(" of the library are missing and the disk that held them is not known, their tracks are kept");

class DiskWorld : public testing_support::ProgramAsUser {
public:
  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "no mount namespace of the test's own can be made here: " << std::strerror(errno);
    if (::mount("probe", QFile::encodeName(base + QStringLiteral("home")).constData(), "tmpfs", 0, nullptr) != 0)
      GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    ::umount2(QFile::encodeName(base + QStringLiteral("home")).constData(), 0);
  }
  void TearDown() override {
    for (auto it = mounted_.crbegin(); it != mounted_.crend(); ++it) ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
    ProgramAsUser::TearDown();
  }

  static QString name(int i) { return QStringLiteral("%1.mp3").arg(i, 2, 10, QChar(u'0')); }
  QString at(const char* path) const { return base + QLatin1String(path); }

  // Tracks 1-10 in the music folder itself, 11-30 on a disk mounted inside it.
  void diskInsideMusicFolder(QString& disk, QString& point, bool named = false) {
    disk = makeDisk(QStringLiteral("stick"), named);
    point = at("music/usb/");
    plug(disk, point);
    moveTracks(11, kTracks, point);
  }

  // A disk of its own: a file system named name (a tmpfs, which tells no name of its own), or with
  // named, a folder of the disk that holds the test's folder (bound in place, it is that disk's
  // file system with that folder mounted), kept at a store folder apart from every music folder.
  // Its path (the store) names it for plug and pull.
  QString makeDisk(const QString& diskName, bool named = false) {
    const QString store = base + QStringLiteral("disks/") + diskName + u'/';
    EXPECT_TRUE(QDir().mkpath(store));
    if (named) return store;
    EXPECT_EQ(::mount(QFile::encodeName(diskName).constData(), QFile::encodeName(store).constData(), "tmpfs", 0, "mode=0755"), 0)
        << std::strerror(errno);
    mounted_ << store;
    return store;
  }
  // Whether the disk that holds the test's folder tells a normal user its name: the kernel's id of
  // the file system is made from its UUID (ext2-4, btrfs), which any user may ask.
  bool testDiskTellsItsName() {
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%T"), base});
    stat.waitForFinished();
    const QString type = QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
    return type.startsWith(QLatin1String("ext")) || type == QLatin1String("btrfs");
  }
  void plug(const QString& disk, const QString& point) {
    ASSERT_TRUE(QDir().mkpath(point));
    ASSERT_EQ(::mount(QFile::encodeName(disk).constData(), QFile::encodeName(point).constData(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    mounted_ << point;
    ASSERT_TRUE(holds(point, disk));
  }
  void pull(const QString& point) {
    ASSERT_EQ(::umount2(QFile::encodeName(point).constData(), 0), 0) << std::strerror(errno);
    mounted_.removeOne(point);
  }
  // The kernel's word: the folder is on that disk's file system.
  static bool holds(const QString& point, const QString& disk) {
    struct stat at {}, of {};
    return ::stat(QFile::encodeName(point).constData(), &at) == 0 && ::stat(QFile::encodeName(disk).constData(), &of) == 0 &&
           at.st_dev == of.st_dev && at.st_ino == of.st_ino;
  }
  // Tracks first to last moved into folder.
  void moveTracks(int first, int last, const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = first; i <= last; ++i) ASSERT_TRUE(QFile::rename(track(i), folder + name(i))) << i;
  }
  void copyTrack(int i, const QString& to) {
    ASSERT_TRUE(QFile::copy(base + QStringLiteral("spare/") + name(i), to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  void musicFolder(const QString& folder) {
    ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), folder));
  }


  // A start that runs commands ("none": the start's own status text is printed), which must
  // say told.
  void startTelling(const QString& commands, const QString& told, const QStringList& wrapper = {}) {
    const Outcome run = start(kNobody, {}, wrapper, commands);
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    if (!told.isEmpty())
      EXPECT_TRUE(run.output.contains(commands + QStringLiteral(" status: ")) && run.output.contains(told))
          << "not told: " << qPrintable(told) << "\n" << qPrintable(run.output);
  }

  QStringList mounted_;
};

// One shape of the user's world: where the music folder and the disk are, what happens while the
// disk is away, and what brings it back.
struct Shape {
  const char* name;
  // Lays out the tracks and mounts, with the disk plugged in; answers the disk's point.
  std::function<void(DiskWorld&, QString& disk, QString& point)> layOut;
  // What changes while the disk is away, the disk already pulled.
  std::function<void(DiskWorld&, const QString& disk, const QString& point)> whileAway;
  // Brings the disk back.
  std::function<void(DiskWorld&, const QString& disk, const QString& point)> bringBack;
  int tracksOnDisk;
  int addedWhileAway;  // new files the starts while away add
  bool known = true;   // whether the library knows the disk (told as away, else as not known)
  bool pulledDuringCleanUp = false;
  bool settingsReadOnlyAtFirstStart = false;
  bool untold = false;  // another disk that tells no name stands in its place (told as such)
  bool named = false;   // the disk tells its name (a folder of the test's own disk)
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class DiskShapes : public DiskWorld, public ::testing::WithParamInterface<Shape> {};

// The table of shapes.
const Shape kShapes[] = {
    {"a music folder named through a link, a disk mounted inside it",
     [](DiskWorld& w, QString& disk, QString& point) {
       // /base/linkhome is a link to /base/realhome: the mount table lists the resolved path.
       auto& t = w;
       ASSERT_TRUE(QDir().mkpath(t.at("realhome/u/Music")));
       ASSERT_TRUE(QFile::link(t.at("realhome"), t.at("linkhome")));
       t.moveTracks(1, 10, t.at("realhome/u/Music/"));
       disk = t.makeDisk(QStringLiteral("stick"));
       t.plug(disk, t.at("realhome/u/Music/usb/"));
       point = t.at("linkhome/u/Music/usb/");
       t.moveTracks(11, kTracks, point);
       t.musicFolder(t.at("linkhome/u/Music/"));
     },
     {}, {}, 20, 0},
    {"a music folder that is a link to a mount point, a new file saved there while away",
     [](DiskWorld& w, QString& disk, QString& point) {
       auto& t = w;
       disk = t.makeDisk(QStringLiteral("stick"));
       point = t.at("mnt/usb/");
       t.plug(disk, point);
       t.moveTracks(1, kTracks, point);
       ASSERT_TRUE(QDir().mkpath(t.at("u")));
       ASSERT_TRUE(QFile::link(t.at("mnt/usb"), t.at("u/Music")));
       t.musicFolder(t.at("u/Music/"));
     },
     [](DiskWorld& w, const QString&, const QString& point) {
       w.copyTrack(1, point + QStringLiteral("new.mp3"));
     },
     {}, kTracks, 1},
    {"another disk mounted at the same mount point",
     [](DiskWorld& w, QString& disk, QString& point) {
       auto& t = w;
       disk = t.makeDisk(QStringLiteral("stick"));
       point = t.at("mnt/usb/");
       t.plug(disk, point);
       t.moveTracks(1, kTracks, point);
       t.musicFolder(point);
     },
     [](DiskWorld& w, const QString&, const QString& point) {
       auto& t = w;
       const QString other = t.makeDisk(QStringLiteral("otherstick"));
       for (int i = 1; i <= 5; ++i) t.copyTrack(i, other + QStringLiteral("other %1.mp3").arg(i));
       t.plug(other, point);
     },
     [](DiskWorld& w, const QString& disk, const QString& point) {
       auto& t = w;
       t.pull(point);
       t.plug(disk, point);
     },
     kTracks, 5, true, false, false, true},
    {"a library that knows nothing of its disks, settings without remembered disks",
     [](DiskWorld& w, QString& disk, QString& point) { w.diskInsideMusicFolder(disk, point); },
     {}, {}, 20, 0, false},
    {"a settings write refused at the start that would remember the disk",
     [](DiskWorld& w, QString& disk, QString& point) { w.diskInsideMusicFolder(disk, point); },
     {}, {}, 20, 0, true, false, true},
    {"a disk pulled while a start's clean-up pass runs, after a track was really deleted",
     [](DiskWorld& w, QString& disk, QString& point) { w.diskInsideMusicFolder(disk, point, true); },
     {}, {}, 20, 0, true, true, false, false, true},
};

TEST_P(DiskShapes, TracksOfADiskThatIsAwayKeepTheirRowsAndStatisticsAndComeBackAsTheyWere) {
  const Shape& shape = GetParam();
  if (shape.named && !testDiskTellsItsName()) GTEST_SKIP() << "the disk that holds the test's folder tells a normal user no name";
  // Spare copies of the tracks, for files saved later.
  ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("spare")));
  for (int i = 1; i <= kTracks; ++i) ASSERT_TRUE(QFile::copy(track(i), base + QStringLiteral("spare/") + name(i)));
  QString disk, point;
  shape.layOut(*this, disk, point);
  if (HasFatalFailure()) return;
  if (shape.settingsReadOnlyAtFirstStart) {
    // The first start, which finds the disk, may not write its settings.
    giveTo(kNobody, data);
    const QString settings = data + QStringLiteral("/vexo.ini");
    ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray held = fileText(settings).toUtf8();
    const Outcome first = start(kNobody);
    ASSERT_TRUE(first.finished) << qPrintable(first.output);
    EXPECT_EQ(fileText(settings).toUtf8(), held) << "the settings were written";
    ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(rows(), kTracks) << qPrintable(first.output) << qPrintable(first.boxes);
  } else {
    buildLibrary(kNobody);
  }
  if (HasFatalFailure()) return;
  rateEveryTrack();
  const QMap<QString, int> before = ids();
  ASSERT_EQ(before.size(), kTracks);
  ASSERT_EQ(statsKept(), kTracks);
  if (!shape.known) {
    // As a library made before its disks were known, with settings that remember none.
    onLibrary(QStringLiteral("drop table if exists filedisks; drop table if exists librarydisks; pragma user_version = 1"));
    ASSERT_TRUE(ini::removeKey(data + QStringLiteral("/vexo.ini"), QStringLiteral("librarydisks"), QStringLiteral("mountpoints")));
  }

  QStringList deleted;
  if (shape.pulledDuringCleanUp) {
    // The track of the disk that the clean-up looks at first is really deleted; the disk is
    // pulled right after it, before the rest.
    QMap<int, QString> byId;
    for (auto it = before.cbegin(); it != before.cend(); ++it) byId.insert(it.value(), it.key());
    int row = 0, deletedRow = 0, lastDiskRow = 0;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
      ++row;
      if (!it.value().startsWith(point)) continue;
      lastDiskRow = row;
      if (deleted.isEmpty()) {
        deleted << it.value();
        deletedRow = row;
      }
    }
    ASSERT_LT(deletedRow, lastDiskRow) << "a track of the disk comes after the deleted one";
    ASSERT_TRUE(QFile::remove(deleted.first()));
    const QString handshake = base + QStringLiteral("handshake");
    ASSERT_TRUE(QDir().mkpath(handshake));
    ASSERT_TRUE(QFile::setPermissions(handshake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    // The test's own hand, inside the namespace: once the program says it reached the row, the
    // disk is pulled and the program told to go on.
    const QString pulling = QStringLiteral(
        "(i=0; while [ ! -e '%1/reached' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; "
        "umount '%2'; touch '%1/go') >/dev/null 2>&1 & exec env VEXO_TEST_CLEANUP_HANDSHAKE='%3 %1' \"$@\"")
                                .arg(handshake, point)
                                .arg(deletedRow + 1);
    startTelling(QString(), QString(), {QStringLiteral("sh"), QStringLiteral("-c"), pulling, QStringLiteral("sh")});
    mounted_.removeOne(point);
    ASSERT_TRUE(QFile::exists(handshake + QStringLiteral("/go")))
        << "the clean-up never reached the row: " << qPrintable(QDir(handshake).entryList(QDir::Files).join(u' '));
  } else {
    pull(point);
  }
  ASSERT_FALSE(holds(point, disk)) << "the disk is still mounted";
  if (shape.whileAway) shape.whileAway(*this, disk, point);
  if (HasFatalFailure()) return;

  const QString told = QString::number(shape.tracksOnDisk - deleted.size()) + QStringLiteral(" files") +
                       (shape.untold ? kUntold : shape.known ? kAway : kNotKnown);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    startTelling(QStringLiteral("none"), told);
  }
  startTelling(QStringLiteral("mnuCheckForNewFiles"), told);
  QMap<QString, int> kept = before;
  for (const QString& file : deleted) kept.remove(file);
  QMap<QString, int> now = ids();
  for (const QString& file : kept.keys()) EXPECT_EQ(now.value(file), kept.value(file)) << qPrintable(file);
  EXPECT_EQ(now.size(), kept.size() + shape.addedWhileAway);
  EXPECT_EQ(statsKept(), kept.size());
  for (const QString& file : deleted) EXPECT_FALSE(now.contains(file)) << "a deleted track stayed: " << qPrintable(file);

  // The disk back: every row is the one it was, none twice.
  if (shape.bringBack) shape.bringBack(*this, disk, point);
  else plug(disk, point);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(holds(point, disk));
  startTelling(QStringLiteral("none"), QString());
  now = ids();
  for (const QString& file : kept.keys()) EXPECT_EQ(now.value(file), kept.value(file)) << qPrintable(file);
  EXPECT_EQ(now.size(), kept.size() + shape.addedWhileAway);
  EXPECT_EQ(twice(), 0);
  EXPECT_EQ(statsKept(), kept.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, DiskShapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
  return std::to_string(info.index);
});

// A folder the user deleted on a disk that is mounted goes with its rows and statistics where the
// disk tells its name; the rest of the disk stays as it was. On a disk that tells none, the disk
// mounted cannot be told from the one that held the folder: its rows stay with their statistics,
// told, until Tools > Remove Kept Tracks lets them go.
class DeletedFolder : public DiskWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(DeletedFolder, AFolderDeletedOnAMountedDiskGoesWhereTheDiskTellsItsName) {
  const bool named = GetParam();
  if (named && !testDiskTellsItsName()) GTEST_SKIP() << "the disk that holds the test's folder tells a normal user no name";
  const QString disk = makeDisk(QStringLiteral("stick"), named);
  const QString point = base + QStringLiteral("music/usb/");
  plug(disk, point);
  if (HasFatalFailure()) return;
  moveTracks(11, 20, point + QStringLiteral("album/"));
  moveTracks(21, kTracks, point);
  buildLibrary(kNobody);
  if (HasFatalFailure()) return;
  rateEveryTrack();
  const QMap<QString, int> before = ids();
  ASSERT_TRUE(QDir(point + QStringLiteral("album")).removeRecursively());
  ASSERT_TRUE(holds(point, disk));
  QMap<QString, int> kept = before;
  for (int i = 11; i <= 20; ++i) kept.remove(point + QStringLiteral("album/") + name(i));
  if (named) {
    startTelling(QStringLiteral("none"), QString());
  } else {
    startTelling(QStringLiteral("none"), QStringLiteral("10 files") + kUntold);
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(statsKept(), kTracks);
    const Outcome removed = start(kNobody, {}, {}, QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
    EXPECT_TRUE(removed.boxes.contains(QStringLiteral("10 tracks of the library are kept"))) << qPrintable(removed.boxes);
  }
  EXPECT_EQ(ids(), kept);
  EXPECT_EQ(statsKept(), kTracks - 10);
  EXPECT_EQ(count(QStringLiteral("select count(*) from nobody_statstable")), kTracks - 10);
}

INSTANTIATE_TEST_SUITE_P(Disks, DeletedFolder, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "named" : "tmpfs"); });

}  // namespace

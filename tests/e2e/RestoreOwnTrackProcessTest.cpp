// Restore User Settings in the built vexo2, run by a normal user (uid 65534) from a statistics
// file its own Back Up Music Library wrote, after the music changed: each line goes to its own
// track, by its path, or where that path is gone by the CRC it carries, never to another track of
// its name; a line whose track is on a disk that is not mounted goes to that track's kept row;
// every other track keeps its own statistics. The line that names a track of another's name is
// put last in the file, where it would have the last word.
//
// The disk is a bind mount of a folder of the test, made in a mount namespace of the test's own
// (private, gone with the test's process). Judged by the statistics read with SQL from outside
// the program.

#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/FailingDisk.h"

#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace {

using testing_support::kNobody;
using Outcome = testing_support::UserOutcome;

// fav, mood, rating, playcount.
using Stats = std::vector<int>;

class OwnTrackWorld : public testing_support::ProgramAsUser {
public:
  using ProgramAsUser::base;
  using ProgramAsUser::data;
  using ProgramAsUser::giveTo;
  using ProgramAsUser::library;
  using ProgramAsUser::onLibrary;
  using ProgramAsUser::start;
  using ProgramAsUser::track;

  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "no mount namespace of the test's own can be made here: " << std::strerror(errno);
  }
  void TearDown() override {
    if (!usbMounted_.isEmpty()) ::umount2(QFile::encodeName(usbMounted_).constData(), MNT_DETACH);
    for (const QString& point : tmpfsMounted_) ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    ProgramAsUser::TearDown();
  }

  QString at(const QString& path) const { return base + path; }
  // Generated track i moved to path (below the test's folder).
  void place(int i, const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(at(path)).absolutePath()));
    ASSERT_TRUE(QFile::rename(track(i), at(path))) << qPrintable(path);
  }
  // The folder usb, below the music folder, made a disk of its own.
  void mountUsb(const QString& usb) {
    const QString store = at(QStringLiteral("disks/usb/"));
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(QDir().mkpath(at(usb)));
    ASSERT_EQ(::mount(QFile::encodeName(store).constData(), QFile::encodeName(at(usb)).constData(), nullptr, MS_BIND,
                      nullptr),
              0)
        << std::strerror(errno);
    usbMounted_ = at(usb);
  }
  // A disk that tells no name (a tmpfs) mounted at path, below the test's folder.
  void mountTmpfs(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(at(path)));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(at(path)).constData(), "tmpfs", 0, "mode=0755"), 0)
        << std::strerror(errno);
    tmpfsMounted_ << at(path);
  }
  void unmountTmpfs(const QString& path) {
    ASSERT_EQ(::umount2(QFile::encodeName(at(path)).constData(), 0), 0) << std::strerror(errno);
    tmpfsMounted_.removeAll(at(path));
  }
  void unmountUsb() {
    ASSERT_EQ(::umount2(QFile::encodeName(usbMounted_).constData(), 0), 0) << std::strerror(errno);
    usbMounted_.clear();
  }

  void buildLibrary() {
    giveTo(kNobody, data);
    const Outcome first = start(kNobody);
    ASSERT_TRUE(first.finished) << qPrintable(first.output);
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.output) << qPrintable(first.boxes);
  }
  void run(const QString& commands, const QStringList& answers = {}) {
    giveTo(kNobody, data);
    last = start(kNobody, {}, {}, commands, answers);
    ASSERT_TRUE(last.finished) << qPrintable(last.output);
    ASSERT_EQ(last.exitCode, 0) << qPrintable(last.output) << qPrintable(last.boxes);
  }
  void backUp() {
    run(QStringLiteral("mnuXmlBackUp"));
    ASSERT_TRUE(last.boxes.contains(QStringLiteral("Exported to Xml Successfully."))) << qPrintable(last.boxes);
  }
  void restore() { run(QStringLiteral("mnuRestoreUserSettings"), {QStringLiteral("Yes")}); }

  void setStats(const QString& path, const Stats& s) {
    onLibrary(QStringLiteral("update nobody_statstable set fav = %1, rating = %2, playcount = %3 where id = "
                       "(select id from mytable where file = '%4'); update mytable set mood = %5 where file = '%4'")
            .arg(s[0])
            .arg(s[2])
            .arg(s[3])
            .arg(at(path))
            .arg(s[1]));
  }
  void wipeStats() { onLibrary(QStringLiteral("update nobody_statstable set fav = 0, rating = 0, playcount = 0; update mytable set mood = 0")); }
  // The track's statistics as the library holds them; empty when it has no such row.
  Stats statsOf(const QString& path) {
    Stats s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(library().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db,
                         "select s.fav, m.mood, s.rating, s.playcount from mytable m join nobody_statstable s "
                         "on s.id = m.id where m.file = ?1",
                         -1, &st, nullptr);
      const QByteArray file = at(path).toUtf8();
      sqlite3_bind_text(st, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
      if (st && sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < 4; ++i) s.push_back(sqlite3_column_int(st, i));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return s;
  }
  QString statsFile() const { return data + QStringLiteral("/db/nobody_stats.txt"); }
  // The line of the statistics file for path moved to the end of the file.
  void lineLast(const QString& path) {
    QStringList lines = testing_support::fileText(statsFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString start = QStringLiteral("\"") + at(path) + QStringLiteral("\",");
    qsizetype found = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(start)) found = i;
    ASSERT_GE(found, 0) << qPrintable(path) << "\n" << qPrintable(lines.join(u'\n'));
    lines.move(found, lines.size() - 1);
    QFile f(statsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  }
  // Tracks 1 and 2 placed at other and own, two files of one name, each given its statistics and
  // backed up; the line of other put last in the statistics file.
  void twoOfOneName(const QString& other, const Stats& otherStats, const QString& own, const Stats& ownStats) {
    place(1, other);
    place(2, own);
    if (HasFatalFailure()) return;
    buildLibrary();
    setStats(own, ownStats);
    setStats(other, otherStats);
    backUp();
    if (HasFatalFailure()) return;
    lineLast(other);
  }
  // The music folder (folder 0) named anew, as the user sets it up after a move.
  void musicFolderAt(const QString& folder) {
    ASSERT_TRUE(ini::write(data + QStringLiteral("/vexo.ini"), QStringLiteral("Musicfolders"), QStringLiteral("folder 0"),
                           at(folder)));
  }
  // The box counts the lines restored, and the tracks that took them where they are another number.
  void expectRestored(int lines, int unmatched, int tracks = -1) {
    QString count = QStringLiteral("User Stats Updated: %1 User Settings Imported").arg(lines);
    if (tracks >= 0 && tracks != lines) count += QStringLiteral(" into %1 tracks").arg(tracks);
    EXPECT_TRUE(last.boxes.contains(count + u'\n')) << qPrintable(last.boxes);
    if (unmatched > 0)
      EXPECT_TRUE(last.boxes.contains(QStringLiteral("%1 line%2 matched no track").arg(unmatched).arg(unmatched == 1 ? "" : "s")))
          << qPrintable(last.boxes);
    else
      EXPECT_FALSE(last.boxes.contains(QStringLiteral("matched no track"))) << qPrintable(last.boxes);
  }

  Outcome last;

private:
  QString usbMounted_;
  QStringList tmpfsMounted_;
};

struct Shape {
  const char* name;
  std::function<void(OwnTrackWorld&)> play;
};

// Two albums with a "01.mp3" each; album A moved to a new folder, album B deleted: B's line (its
// own CRC, its folder gone) is not A's.
void anotherAlbumsTrackOfTheSameName(OwnTrackWorld& w) {
  w.twoOfOneName(QStringLiteral("music/AlbumB/01.mp3"), {1, 3, 5, 250}, QStringLiteral("music/AlbumA/01.mp3"), {0, 0, 1, 2});
  if (w.HasFatalFailure()) return;
  ASSERT_TRUE(QDir().mkpath(w.at(QStringLiteral("music/New"))));
  ASSERT_TRUE(QDir().rename(w.at(QStringLiteral("music/AlbumA")), w.at(QStringLiteral("music/New/AlbumA"))));
  ASSERT_TRUE(QDir(w.at(QStringLiteral("music/AlbumB"))).removeRecursively());
  w.run(QStringLiteral("none"));
  ASSERT_EQ(w.statsOf(QStringLiteral("music/New/AlbumA/01.mp3")), (Stats{0, 0, 0, 0}));
  w.restore();
  EXPECT_EQ(w.statsOf(QStringLiteral("music/New/AlbumA/01.mp3")), (Stats{0, 0, 1, 2}));
  w.expectRestored(1, 1);
}

// "usb/Album/01.mp3" on a disk inside the music folder, "Other/01.mp3" on the local disk. The
// disk is away at the restore; the library kept its track (keep), or was deleted and built again
// meanwhile (so it has no row of the away track).
void awayDiskBesideALocalTrackOfItsName(OwnTrackWorld& w, bool keep) {
  w.mountUsb(QStringLiteral("music/usb/"));
  if (w.HasFatalFailure()) return;
  w.twoOfOneName(QStringLiteral("music/usb/Album/01.mp3"), {1, 3, 5, 50}, QStringLiteral("music/Other/01.mp3"), {0, 0, 1, 2});
  if (w.HasFatalFailure()) return;
  w.unmountUsb();
  if (keep) {
    w.run(QStringLiteral("none"));
    ASSERT_EQ(w.statsOf(QStringLiteral("music/usb/Album/01.mp3")), (Stats{1, 3, 5, 50}));
    w.wipeStats();
  } else {
    for (const QString& file : QDir(w.data + QStringLiteral("/db")).entryList({QStringLiteral("vexodb.mdb*")}, QDir::Files))
      ASSERT_TRUE(QFile::remove(w.data + QStringLiteral("/db/") + file));
    w.run(QStringLiteral("none"));
    ASSERT_TRUE(w.statsOf(QStringLiteral("music/usb/Album/01.mp3")).empty());
  }
  ASSERT_EQ(w.statsOf(QStringLiteral("music/Other/01.mp3")), (Stats{0, 0, 0, 0}));
  w.restore();
  EXPECT_EQ(w.statsOf(QStringLiteral("music/Other/01.mp3")), (Stats{0, 0, 1, 2}));
  if (keep) {
    EXPECT_EQ(w.statsOf(QStringLiteral("music/usb/Album/01.mp3")), (Stats{1, 3, 5, 50}));
    w.expectRestored(2, 0);
  } else {
    w.expectRestored(1, 1);
  }
}

// Three albums, each with a "01.mp3" and a "02.mp3"; the whole music folder moved elsewhere and
// set up anew: every track gets its own statistics back.
void namesRepeatingAcrossAlbumsAfterAMove(OwnTrackWorld& w) {
  const QStringList albums{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
  QStringList tracks;
  for (const QString& album : albums)
    for (const char* name : {"01.mp3", "02.mp3"}) tracks << album + u'/' + QLatin1String(name);
  for (qsizetype i = 0; i < tracks.size(); ++i) w.place(int(i) + 1, QStringLiteral("music/") + tracks[i]);
  w.buildLibrary();
  const auto own = [](qsizetype i) { return Stats{int(i % 2), int(1 + i % 6), int(6 - i % 6), int(10 * (i + 1))}; };
  for (qsizetype i = 0; i < tracks.size(); ++i) w.setStats(QStringLiteral("music/") + tracks[i], own(i));
  w.backUp();
  ASSERT_TRUE(QDir().rename(w.at(QStringLiteral("music")), w.at(QStringLiteral("moved"))));
  w.musicFolderAt(QStringLiteral("moved/"));
  w.run(QStringLiteral("none"));
  for (const QString& t : tracks) ASSERT_EQ(w.statsOf(QStringLiteral("moved/") + t), (Stats{0, 0, 0, 0})) << qPrintable(t);
  w.restore();
  for (qsizetype i = 0; i < tracks.size(); ++i)
    EXPECT_EQ(w.statsOf(QStringLiteral("moved/") + tracks[i]), own(i)) << qPrintable(tracks[i]);
  w.expectRestored(int(tracks.size()), 0);
}

// A second music folder of five rated tracks renamed away (the start keeps its rows: it looks
// offline), a byte-identical copy of one of them in the first: each line goes to its own kept
// row, as the library judges the row, and the folder back finds every track with its statistics.
void offlineFolderWithACopyElsewhere(OwnTrackWorld& w) {
  QStringList second;
  for (int i = 1; i <= 5; ++i) {
    second << QStringLiteral("second/%1.mp3").arg(i, 2, 10, QChar(u'0'));
    w.place(i, second.last());
  }
  ASSERT_TRUE(ini::write(w.data + QStringLiteral("/vexo.ini"), QStringLiteral("Musicfolders"), QStringLiteral("folder 1"),
                         w.at(QStringLiteral("second/"))));
  w.buildLibrary();
  if (w.HasFatalFailure()) return;
  const auto own = [](int i) { return Stats{i % 2, 1 + i, 5 - i % 5, 10 * (i + 1)}; };
  for (int i = 0; i < 5; ++i) w.setStats(second[i], own(i));
  w.backUp();
  if (w.HasFatalFailure()) return;
  ASSERT_TRUE(QDir().mkpath(w.at(QStringLiteral("music/copy"))));
  ASSERT_TRUE(QFile::copy(w.at(second[0]), w.at(QStringLiteral("music/copy/01.mp3"))));
  ASSERT_TRUE(QDir().rename(w.at(QStringLiteral("second")), w.at(QStringLiteral("second.away"))));
  w.run(QStringLiteral("none"));
  EXPECT_TRUE(w.last.output.contains(QStringLiteral("Music folder looks offline"))) << qPrintable(w.last.output);
  ASSERT_EQ(w.statsOf(second[0]), own(0)) << "the start keeps the offline folder's rows";
  w.wipeStats();
  w.restore();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.statsOf(second[i]), own(i)) << qPrintable(second[i]);
  // The copy the user can play now, with no line of its own, takes its twin's line too.
  EXPECT_EQ(w.statsOf(QStringLiteral("music/copy/01.mp3")), own(0));
  EXPECT_FALSE(w.last.boxes.contains(QStringLiteral("matched no track"))) << qPrintable(w.last.boxes);
  ASSERT_TRUE(QDir().rename(w.at(QStringLiteral("second.away")), w.at(QStringLiteral("second"))));
  w.run(QStringLiteral("none"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.statsOf(second[i]), own(i)) << "back: " << qPrintable(second[i]);
}

// Two rated tracks on a disk that tells no name; the music then moves (within that disk, or onto
// another such disk while the first is away), and the library keeps the old rows beside the moved
// tracks' new ones. A restore gives each line to its kept row, for the disk's return, and to the
// moved track the user can play: both hold the line's values, and no line went only to a track
// whose file is not there.
void musicMovedBesideItsKeptRows(OwnTrackWorld& w, bool toAnotherDisk) {
  const QStringList names{QStringLiteral("01.mp3"), QStringLiteral("02.mp3")};
  const QString old = QStringLiteral("music/a/Album/");
  const QString moved = toAnotherDisk ? QStringLiteral("music/b/Album/") : QStringLiteral("music/a/Moved/Album/");
  const Stats own[] = {{1, 2, 5, 40}, {0, 4, 3, 7}};
  w.mountTmpfs(QStringLiteral("music/a/"));
  if (w.HasFatalFailure()) return;
  for (int i = 0; i < 2; ++i) w.place(i + 1, old + names[i]);
  w.buildLibrary();
  if (w.HasFatalFailure()) return;
  for (int i = 0; i < 2; ++i) w.setStats(old + names[i], own[i]);
  w.backUp();
  if (w.HasFatalFailure()) return;
  if (toAnotherDisk) {
    w.mountTmpfs(QStringLiteral("music/b/"));
    if (w.HasFatalFailure()) return;
    ASSERT_TRUE(QDir().mkpath(w.at(moved)));
    for (const QString& name : names) ASSERT_TRUE(QFile::copy(w.at(old + name), w.at(moved + name)));
    w.unmountTmpfs(QStringLiteral("music/a/"));
  } else {
    ASSERT_TRUE(QDir().mkpath(w.at(QStringLiteral("music/a/Moved"))));
    ASSERT_TRUE(QDir().rename(w.at(QStringLiteral("music/a/Album")), w.at(QStringLiteral("music/a/Moved/Album"))));
  }
  if (w.HasFatalFailure()) return;
  w.run(QStringLiteral("none"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(w.statsOf(old + names[i]), own[i]) << "the old row is kept";
    ASSERT_EQ(w.statsOf(moved + names[i]), (Stats{0, 0, 0, 0})) << "the moved track is a new row";
  }
  w.wipeStats();
  w.restore();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(w.statsOf(moved + names[i]), own[i]) << qPrintable(names[i]);
    EXPECT_EQ(w.statsOf(old + names[i]), own[i]) << qPrintable(names[i]);
  }
  // Two lines, each taken by the kept row and the moved track.
  w.expectRestored(2, 0, 4);
  EXPECT_FALSE(w.last.boxes.contains(QStringLiteral("whose file"))) << qPrintable(w.last.boxes);
}

const Shape kShapes[] = {
    {"a line for another album's track of the same name with another CRC", anotherAlbumsTrackOfTheSameName},
    {"a line for a track on a disk that is away, its row kept, beside a local track of its name",
     [](OwnTrackWorld& w) { awayDiskBesideALocalTrackOfItsName(w, true); }},
    {"a line for a track on a disk that is away, the library built again, beside a local track of its name",
     [](OwnTrackWorld& w) { awayDiskBesideALocalTrackOfItsName(w, false); }},
    {"names repeating across albums after a move", namesRepeatingAcrossAlbumsAfterAMove},
    {"a music folder renamed away, a copy of one of its tracks elsewhere, then the folder back",
     offlineFolderWithACopyElsewhere},
    {"an album moved to another folder on a disk that tells no name, its old rows kept",
     [](OwnTrackWorld& w) { musicMovedBesideItsKeptRows(w, false); }},
    {"music moved to another disk, the old disk's rows kept",
     [](OwnTrackWorld& w) { musicMovedBesideItsKeptRows(w, true); }},
};

// ctest lists each shape by its words, not by the bytes of the struct.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class RestoreOwnTrack : public OwnTrackWorld, public ::testing::WithParamInterface<Shape> {};

TEST_P(RestoreOwnTrack, ALineGoesToItsOwnTrack) {
  SCOPED_TRACE(GetParam().name);
  GetParam().play(*this);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RestoreOwnTrack, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::to_string(info.index); });

// While a restore reads a large file, the user rates the selected track and makes a playlist of it
// (the popup's commands, run from the window's events as a user clicks meanwhile); then the
// restore ends, is stopped by Esc, or fails part-way as the disk of its file stops answering. In
// each the user's rating and the playlist's entry stay: the track holds the rating the user gave
// it (and, unless the restore failed, the rest of its line), and the library holds the CRC the
// entry names the track by. Judged by the test's own SQL on the library and the playlist's file.
class RestoreWhileTheUserActs : public OwnTrackWorld {};

TEST_F(RestoreWhileTheUserActs, WhatTheUserStoresStays) {
  enum class End { Ends, Esc, ReadFails };
  const struct {
    const char* name;
    End end;
  } cases[] = {{"the restore ends", End::Ends},
               {"Esc stops the restore", End::Esc},
               {"the disk of the file stops answering part-way", End::ReadFails}};
  constexpr int kUnmatched = 3000000;  // lines of tracks the library does not have
  buildLibrary();
  if (HasFatalFailure()) return;
  // Every track named first, then the tracks of a collection since moved.
  QByteArray lines;
  for (int i = 1; i <= testing_support::kTracks; ++i)
    lines += QStringLiteral("\"%1\",\"\",1,2,3,4\r\n").arg(track(i)).toUtf8();
  {
    char line[128];
    for (int i = 0; i < kUnmatched; ++i)
      lines.append(line, std::snprintf(line, sizeof line, "\"/old/%d/%02d.mp3\",\"%08X\",1,2,5,9\r\n", i, i % 30 + 1,
                                       unsigned(i) * 2654435761u));
  }
  const QString go = base + QStringLiteral("go");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString list = QStringLiteral("Mine%1").arg(++n);
    onLibrary(QStringLiteral("update nobody_statstable set fav = 0, rating = 0, playcount = 0; "
                             "update mytable set mood = 0, crc = null"));
    QFile::remove(go);
    QFile::remove(statsFile());
    std::optional<testing_support::FailingDisk> disk;
    if (c.end == End::ReadFails) {
      disk.emplace(at(QStringLiteral("disk")), 256, QStringLiteral("65534:65534"));
      if (!disk->whyNot().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(disk->whyNot()));
        continue;
      }
      QFile f(at(QStringLiteral("disk/stats.txt")));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(lines), lines.size());
      f.close();
      ASSERT_TRUE(QFile::link(f.fileName(), statsFile()));
    } else {
      QFile f(statsFile());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(lines), lines.size());
    }
    giveTo(kNobody, data);
    qputenv("VEXO_TEST_COMMANDS_MEANWHILE",
            c.end == End::Esc ? "mnRateTrack_4,mnuNewPlayListFromSelection,pressEsc"
                              : "mnRateTrack_4,mnuNewPlayListFromSelection");
    qputenv("VEXO_TEST_MEANWHILE_AFTER", go.toUtf8());
    // The user acts once the restore has found every track's line (the status bar counts them);
    // the disk fails once the user has acted.
    const QString status = base + QStringLiteral("status.log");
    {
      QFile log(status);
      ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
      log.setPermissions(QFile::permissions(status) | QFile::WriteOther | QFile::ReadOther);
    }
    qputenv("VEXO_STATUS_LOG", status.toUtf8());
    QFile::remove(base + QStringLiteral("boxes.txt"));  // the last run's boxes
    std::atomic<bool> over{false}, failed{false};
    std::thread user([&] {
      const QString boxes = base + QStringLiteral("boxes.txt");
      const QString found = QStringLiteral("Updating User Stats..%1\n").arg(testing_support::kTracks);
      while (!over && !testing_support::fileText(status).contains(found)) QThread::msleep(2);
      QFile(go).open(QIODevice::WriteOnly);
      if (c.end != End::ReadFails) return;
      while (!over && !testing_support::fileText(boxes).contains(QStringLiteral("Enter Name of Playlist"))) QThread::msleep(2);
      if (!over) failed = disk->shutDown();
    });
    last = start(kNobody, {}, {}, QStringLiteral("mnuRestoreUserSettings"),
                 {QStringLiteral("Yes"), list, QStringLiteral("OK")});
    over = true;
    user.join();
    qunsetenv("VEXO_TEST_COMMANDS_MEANWHILE");
    qunsetenv("VEXO_TEST_MEANWHILE_AFTER");
    qunsetenv("VEXO_STATUS_LOG");
    ASSERT_TRUE(last.finished) << qPrintable(last.output);
    ASSERT_TRUE(last.output.contains(QStringLiteral("meanwhile done"))) << qPrintable(last.output);
    if (c.end == End::ReadFails) {
      ASSERT_TRUE(failed) << "the disk did not stop answering";
      EXPECT_TRUE(last.boxes.contains(QStringLiteral("could not be read"))) << qPrintable(last.boxes.left(600));
    } else {
      EXPECT_TRUE(last.boxes.contains(QStringLiteral("User Stats Updated: 30 User Settings Imported")))
          << qPrintable(last.boxes.left(600));
    }
    EXPECT_EQ(last.boxes.contains(QStringLiteral("Stopped: the rest of the file was not read.")), c.end == End::Esc);
    // The playlist's entry names the selected track, the one the user rated, by its id and CRC.
    QString entry;
    for (QDirIterator it(data, {list + QStringLiteral(".txt")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      entry = testing_support::fileText(it.next()).trimmed();
    const QStringList parts = entry.split(u'|');
    ASSERT_EQ(parts.size(), 2) << qPrintable(entry);
    const int rated = parts[0].toInt();
    EXPECT_FALSE(parts[1].isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from mytable where id = %1 and crc = '%2'").arg(rated).arg(parts[1])), 1)
        << "the library lost the CRC the playlist names the track by: " << qPrintable(entry);
    // The user's rating, the rest of the track's line unless the restore failed, and the others'.
    const bool restored = c.end != End::ReadFails;
    EXPECT_EQ(count(QStringLiteral("select count(*) from nobody_statstable s join mytable m on m.id = s.id where "
                                   "s.id = %1 and s.rating = 5 and s.fav = %2 and s.playcount = %3 and m.mood = %4")
                        .arg(rated)
                        .arg(restored ? 1 : 0)
                        .arg(restored ? 4 : 0)
                        .arg(restored ? 2 : 0)),
              1)
        << "rating " << count(QStringLiteral("select rating from nobody_statstable where id = %1").arg(rated));
    EXPECT_EQ(count(QStringLiteral("select count(*) from nobody_statstable s join mytable m on m.id = s.id where "
                                   "s.fav = 1 and s.rating = 3 and s.playcount = 4 and m.mood = 2")),
              restored ? testing_support::kTracks - 1 : 0);
    QFile::remove(statsFile());
  }
}

}  // namespace

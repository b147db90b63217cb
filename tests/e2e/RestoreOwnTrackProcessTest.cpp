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

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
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
  void expectRestored(int tracks, int unmatched) {
    EXPECT_TRUE(last.boxes.contains(QStringLiteral("User Stats Updated: %1 User Settings Imported").arg(tracks)))
        << qPrintable(last.boxes);
    if (unmatched > 0)
      EXPECT_TRUE(last.boxes.contains(QStringLiteral("%1 line%2 matched no track").arg(unmatched).arg(unmatched == 1 ? "" : "s")))
          << qPrintable(last.boxes);
    else
      EXPECT_FALSE(last.boxes.contains(QStringLiteral("matched no track"))) << qPrintable(last.boxes);
  }

  Outcome last;

private:
  QString usbMounted_;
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
  EXPECT_FALSE(w.last.boxes.contains(QStringLiteral("matched no track"))) << qPrintable(w.last.boxes);
  ASSERT_TRUE(QDir().rename(w.at(QStringLiteral("second.away")), w.at(QStringLiteral("second"))));
  w.run(QStringLiteral("none"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.statsOf(second[i]), own(i)) << "back: " << qPrintable(second[i]);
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

}  // namespace

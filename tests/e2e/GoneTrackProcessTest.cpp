// The built vexo2, started by a normal user (uid 65534) and by root, lists every track; while its
// window is up another program removes tracks from the library. Then each command that stores a
// value of the selected tracks (a rating star, the list popup's Rate Track(s), the toolbar's Add
// and Remove Favorite, a mood icon) says that the gone tracks' values were not stored and why,
// counts only what it stored, stores nothing for the gone tracks (no statistics row is made or
// changed for them), and the list no longer shows them. Judged by the status texts the program
// prints after each command, its error log, and the library read with SQL from outside it. On a
// desktop (Xvfb and openbox) a real click on a row whose track is then removed, and keypad +,
// tell the same.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/VirtualDisplay.h"

#include <QProcess>

#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::fileText;
using Outcome = testing_support::UserOutcome;

class GoneTrackProcess : public testing_support::ProgramAsUser, public ::testing::WithParamInterface<int> {
protected:
  int uid() const { return GetParam(); }
  QString stats() const { return uid() == 0 ? QStringLiteral("root_statstable") : QStringLiteral("nobody_statstable"); }

  // vexo2 started as the user on the built library: once its window is up and lists every track,
  // removeSql runs on the library as another program would, then the commands run.
  Outcome startAndRemove(const QString& removeSql, const QString& commands) {
    const QString go = data + QStringLiteral("/go");
    QFile::remove(go);
    QFile::remove(go + QStringLiteral(".waiting"));
    moreEnvironment = {{QStringLiteral("VEXO_TEST_COMMANDS_AFTER"), go}};
    // The other program runs as root beside vexo2, then gives the library's files back.
    const QString script = QStringLiteral(R"sh(
go=$1; library=$2; sql=$3; owner=$4; shift 4
"$@" & program=$!
while [ ! -e "$go.waiting" ] && kill -0 $program 2>/dev/null; do sleep 0.05; done
sqlite3 "$library" "$sql" || echo "the other program could not change the library"
chown -R "$owner:$owner" "$(dirname "$library")"
touch "$go"
wait $program
)sh");
    const Outcome run = start(uid(), QString(),
                              {QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), go, library(),
                               removeSql, QString::number(uid())},
                              commands);
    moreEnvironment.clear();
    return run;
  }

  // The status text the program printed after the command numbered at (0 for the first).
  static QString statusAfter(const QString& output, const QString& command, int at = 0) {
    const QString mark = command + QStringLiteral(" status: ");
    qsizetype from = -1;
    for (int i = 0; i <= at; ++i) {
      from = output.indexOf(mark, from + 1);
      if (from < 0) return {};
    }
    const qsizetype end = output.indexOf(u'\n', from);
    return output.mid(from + mark.size(), end < 0 ? -1 : end - from - mark.size());
  }
};

TEST_P(GoneTrackProcess, AValueOfATrackAnotherProgramRemovedIsToldAsNotStoredAndTheListDropsIt) {
  buildLibrary(uid());
  if (HasFatalFailure()) return;
  const int gone = ids().value(track(7));
  ASSERT_GT(gone, 0);
  const QString goneFile = track(7);
  const QString removeOne = QStringLiteral("delete from %1 where id = %2; delete from mytable where id = %2").arg(stats()).arg(gone);
  const QString removeAll = QStringLiteral("delete from %1; delete from mytable").arg(stats());
  // Every track a favourite, rated Poor and with mood None before each start.
  const QString reset = QStringLiteral("update %1 set fav = 1, rating = 2; update mytable set mood = 0").arg(stats());
  const QString saved = library() + QStringLiteral(".saved");
  onLibrary(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  ASSERT_TRUE(QFile::copy(library(), saved));

  struct Command {
    const char* name;      // the control the user clicks
    const char* failure;   // how the command names what it could not store
    QString done;          // what it says of the tracks it stored (29 of 30)
    QString storedSql;     // the tracks holding the value the command stores
  } commands[] = {
      {"imgRating_3", "Could not store the rating in the library", QStringLiteral("Rated 29 Tracks to Good."),
       QStringLiteral("select count(*) from %1 where rating = 4").arg(stats())},
      {"mnRateTrack_3", "Could not store the rating in the library", QStringLiteral("Rated 29 Tracks to Good."),
       QStringLiteral("select count(*) from %1 where rating = 4").arg(stats())},
      {"removefav", "Could not store the favourite in the library", QStringLiteral("Removed 29 Tracks as Favorite."),
       QStringLiteral("select count(*) from %1 where fav = 0").arg(stats())},
      {"imgMood_2", "Could not store the mood in the library", QStringLiteral("Set Mood To Mellow for 29 Tracks."),
       QStringLiteral("select count(*) from mytable where mood = 3")},
  };
  // The favourite is removed above, so that storing it changes a value; Add Favorite with every
  // track no favourite yet follows.
  const QString noFavourites = QStringLiteral("update %1 set fav = 0").arg(stats());
  struct World {
    const char* name;
    QString removeSql;
    bool every;  // every listed track is gone
  } worlds[] = {
      {"one of the selected tracks removed with its statistics", removeOne, false},
      {"every selected track removed", removeAll, true},
  };

  const auto check = [&](const World& world, const QString& name, const QString& failure, const QString& done,
                         const QString& storedSql, const Outcome& run) {
    SCOPED_TRACE(std::string(world.name) + ", " + name.toStdString());
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    ASSERT_FALSE(run.output.contains(QLatin1String("could not change the library"))) << qPrintable(run.output);
    const QString said = statusAfter(run.output, name);
    // Told as not stored, with why, naming the track as the list showed it.
    const QString why = (world.every ? base + QStringLiteral("music/") : goneFile);
    const QString because = QStringLiteral(" is no longer in the library: another program removed it.");
    EXPECT_TRUE(said.contains(failure + QStringLiteral(": ") + why)) << qPrintable(said);
    EXPECT_TRUE(said.contains(because)) << qPrintable(said);
    if (world.every) {
      EXPECT_TRUE(said.startsWith(failure)) << "nothing was stored: " << qPrintable(said);
      EXPECT_TRUE(said.contains(QStringLiteral("The same holds for %1 more").arg(kTracks - 1))) << qPrintable(said);
    } else {
      // The count counts only what was stored.
      EXPECT_TRUE(said.startsWith(done)) << qPrintable(said);
      EXPECT_EQ(count(storedSql), kTracks - 1);
    }
    // Nothing stored for a gone track: no row of it made again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from mytable where id = %1").arg(gone)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where id = %2").arg(stats()).arg(gone)), 0);
    // The list shows what the library holds: a second command on everything listed finds no gone
    // track (one that stores another value than the one counted above).
    const bool favourite = name.contains(QLatin1String("fav"));
    const QString after = statusAfter(run.output, favourite ? QStringLiteral("mnRateTrack_4") : QStringLiteral("removefav"));
    EXPECT_EQ(after, world.every ? QStringLiteral("No Files Selected.")
                     : favourite ? QStringLiteral("Rated %1 Tracks to Excellent").arg(kTracks - 1)
                                 : QStringLiteral("Removed %1 Tracks as Favorite.").arg(kTracks - 1));
    const QString log = fileText(data + QStringLiteral("/logs/errorlog.txt"));
    EXPECT_TRUE(log.contains(why) && log.contains(because)) << qPrintable(log);
    EXPECT_FALSE(run.boxes.contains(QLatin1String("ERROR:"))) << qPrintable(run.boxes);
  };

  const auto restore = [&](const QString& extra) {
    for (const char* companion : {"", "-wal", "-shm"}) QFile::remove(library() + QLatin1String(companion));
    QFile::remove(data + QStringLiteral("/logs/errorlog.txt"));
    ASSERT_TRUE(QFile::copy(saved, library()));
    onLibrary(reset + QStringLiteral("; ") + extra);
  };
  for (const World& world : worlds) {
    for (const Command& command : commands) {
      restore(QStringLiteral("select 1"));
      if (HasFatalFailure()) return;
      const QString name = QLatin1String(command.name);
      const QString next = name.contains(QLatin1String("fav")) ? QStringLiteral("mnRateTrack_4") : QStringLiteral("removefav");
      const Outcome run =
          startAndRemove(world.removeSql, QStringLiteral("mnuSelectAll,") + name + QStringLiteral(",mnuSelectAll,") + next);
      check(world, name, QLatin1String(command.failure), command.done, command.storedSql, run);
    }
    restore(noFavourites);
    if (HasFatalFailure()) return;
    const Outcome run = startAndRemove(world.removeSql, QStringLiteral("mnuSelectAll,addfav,mnuSelectAll,mnRateTrack_4"));
    check(world, QStringLiteral("addfav"), QStringLiteral("Could not store the favourite in the library"),
          QStringLiteral("Set 29 Tracks as Favorite."), QStringLiteral("select count(*) from %1 where fav = 1").arg(stats()),
          run);
  }
}

INSTANTIATE_TEST_SUITE_P(AsTheUserAndAsRoot, GoneTrackProcess, ::testing::Values(kNobody, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Root") : std::string("NormalUser");
                         });

// The first row of the result list, in the main window (below the toolbar, the tag panel and the
// list's header).
constexpr int kFirstRowY = 165;

class GoneTrackOnDesktop : public testing_support::ProgramAsUser {};

TEST_F(GoneTrackOnDesktop, KeypadPlusOnAClickedRowWhoseTrackIsGoneSaysSoAndStoresNothing) {
  using namespace testing_support;
  Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  buildLibrary(kNobody);
  if (HasFatalFailure()) return;
  const QString statusLog = this->statusLog();
  QProcess vexo2;
  startOnDesktop(vexo2, desktop);
  if (HasFatalFailure()) return;
  MainWindowOnScreen window;
  ASSERT_TRUE(waitFor([&] { return window.find(desktop, QString::number(vexo2.processId())); }, kTimeoutMs))
      << "the main window did not come up\n" << vexo2.readAll().toStdString();
  const auto statusSays = [&](const QString& text) { return fileText(statusLog).contains(text); };
  ASSERT_TRUE(waitFor([&] { return statusSays(QStringLiteral("Display File %1 of %1").arg(kTracks)); }, kTimeoutMs))
      << "the list was not filled\n" << fileText(statusLog).toStdString();
  desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                   QString::number(window.width * 45 / 100), QString::number(kFirstRowY), QStringLiteral("click"),
                   QStringLiteral("1")});
  ASSERT_TRUE(waitFor([&] { return statusSays(QStringLiteral("Hold the")); }, kTimeoutMs)) << "the click did not land";
  // Another program removes every track (the clicked one among them) while the row is listed.
  onLibrary(QStringLiteral("delete from nobody_statstable; delete from mytable"));
  if (HasFatalFailure()) return;
  desktop.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window.id, QStringLiteral("KP_Add")});
  const QString told = QStringLiteral("Could not store the favourite in the library: ") + base + QStringLiteral("music/");
  const QString why = QStringLiteral(" is no longer in the library: another program removed it.");
  EXPECT_TRUE(waitFor([&] { return statusSays(told) && statusSays(why); }, kTimeoutMs))
      << fileText(statusLog).toStdString();
  EXPECT_FALSE(statusSays(QStringLiteral("as Favorite."))) << fileText(statusLog).toStdString();
  EXPECT_EQ(count(QStringLiteral("select count(*) from nobody_statstable")), 0);
  desktop.saveScreen(QStringLiteral("favourite-on-a-gone-track"));
  vexo2.kill();
  vexo2.waitForFinished(10000);
}

}  // namespace

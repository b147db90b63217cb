// Restore User Settings in the built vexo2 (run as uid 65534, and as root) while a large
// statistics file is read and the library changes under it: the restore's own window plays the
// selected track in the outside player (Play Selected in Winamp's mode, handed to a stand-in),
// rates it, makes it a favourite, sets its mood, moves it and renames it; or a second vexo2 of
// the same user does all that through its own connection; and meanwhile another program writes
// the library with plain SQL through a connection of its own (a rating, a favourite and a mood
// set, a play counted, a count set lower, a track renamed). Then the restore ends, is stopped by
// Esc, or its final write fails part-way (the other program left a trigger that refuses the
// restore's write of one track).
//
// Judged by the test's own SQL against each track's line: what changed since the restore began
// lands on top of the line (a value set stays, plays counted are added to the line's count, a
// count set lower stays), a track renamed or moved meanwhile takes its line where it is now, and a
// failed write leaves every track as the changes left it.

#include "core/IniFile.h"
#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/StubProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using testing_support::fileText;
using testing_support::kNobody;
using testing_support::kTracks;

using Stats = std::vector<int>;  // fav, mood, rating, playcount

// Lines of no track before the late lines (the acts run while they are read), and after them.
constexpr int kUnmatchedBefore = 3000000, kUnmatchedAfter = 1000000;
constexpr int kRefused = 7777;       // the play count whose write the other program refuses
// What the window's commands do to the selected track: play it in the outside player, rate it
// Excellent (5), make it a favourite (the keypad's + in the list), set its mood to 4, move it to
// another folder, rename it there.
const char* const kActs =
    "cmdPlaySelected,mnRateTrack_4,key:ListView1:Num++,choose:cboMood:4,cmdSetMood,mnuMoveSelectedFiles,mnuRename";

enum class Actor { Window, SecondVexo2 };
enum class End { Ends, Esc, WriteFails };

class RestoreMeanwhile : public testing_support::ProgramAsUser, public ::testing::WithParamInterface<int> {
protected:
  int uid() const { return GetParam(); }
  QString at(const QString& path) const { return base + path; }
  int scalar(const QString& sql) { return count(sql); }
  QString text(const QString& sql) { return testing_support::libraryText(library(), sql); }
  // A track's statistics as the library holds them, by id; empty when it has no statistics row.
  Stats statsOf(int id) {
    const QString row = text(QStringLiteral("select s.fav || ',' || m.mood || ',' || s.rating || ',' || s.playcount from "
                                            "mytable m join %1 s on s.id = m.id where m.id = %2")
                                 .arg(stats)
                                 .arg(id));
    Stats s;
    for (const QString& v : row.split(u',', Qt::SkipEmptyParts)) s.push_back(v.toInt());
    return s;
  }
  // Statements through a connection of the test's own: another program writing the library.
  bool otherProgram(const QString& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(library().toUtf8().constData(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 30000);
    char* error = nullptr;
    ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "the other program's write failed: %s\n", error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
  }
  // A second vexo2 of the same user, started now: once go exists it runs the acts and ends.
  void startSecond(QProcess& second, const QString& go, const QStringList& answers) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), at(QStringLiteral("second-boxes.txt")));
    env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), answers.join(u'\n'));
    env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QString::fromLatin1(kActs));
    env.insert(QStringLiteral("VEXO_TEST_COMMANDS_AFTER"), go);
    env.insert(QStringLiteral("HOME"), at(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), at(QStringLiteral("home")));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "USER", "LOGNAME",
                             "VEXO_STATUS_LOG", "VEXO_TEST_COMMANDS_MEANWHILE", "VEXO_TEST_MEANWHILE_AFTER"})
      env.remove(QString::fromLatin1(name));
    testing_support::dieWithParent(second);
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=%1").arg(uid()), QStringLiteral("--regid=%1").arg(uid()),
                  QStringLiteral("--clear-groups"), QStringLiteral("--"),
                  testing_support::reachableProgram(QStringLiteral(VEXO2_PROGRAM))});
  }

  QString stats;  // the user's statistics table
};

TEST_P(RestoreMeanwhile, WhatChangesMeanwhileLandsOnTopOfTheRestore) {
  // The outside player: a stand-in the user can run, recording each file it is handed.
  testing_support::StubProgram player(base, QStringLiteral("player"));
  QFile::setPermissions(player.path(), QFile::permissions(player.path()) | QFile::ExeOther | QFile::ReadOther |
                                           QFile::ExeGroup | QFile::ReadGroup);
  giveTo(uid(), base + QStringLiteral("player.calls"));
  const QString ini = data + QStringLiteral("/vexo.ini");
  ASSERT_TRUE(ini::write(ini, QStringLiteral("options"), QStringLiteral("playermode"), QStringLiteral("1")));
  ASSERT_TRUE(ini::write(ini, QStringLiteral("options"), QStringLiteral("winamppath"), player.path()));
  ASSERT_TRUE(ini::write(ini, QStringLiteral("options"), QStringLiteral("playcount"), QStringLiteral("1")));
  buildLibrary(uid());
  if (HasFatalFailure()) return;
  stats = text(QStringLiteral("select name from sqlite_master where type = 'table' and name like '%\\_statstable' "
                              "escape '\\'"));
  ASSERT_FALSE(stats.isEmpty());

  // The track the window's commands act on: the one selected when the window opens.
  {
    giveTo(uid(), data);
    const testing_support::UserOutcome probe = start(uid(), {}, {}, QStringLiteral("mnRateTrack_0"));
    ASSERT_TRUE(probe.finished) << qPrintable(probe.output);
  }
  const int selected = scalar(QStringLiteral("select id from %1 where rating = 1").arg(stats));
  ASSERT_GT(selected, 0) << "no track was selected";
  // The others, by their roles; every track is named by one line.
  QList<int> others;
  for (int id : ids().values())
    if (id != selected) others << id;
  ASSERT_EQ(others.size(), kTracks - 1);
  const int valuesSet = others[0];    // rating, favourite and mood set by the other program
  const int playedOther = others[1];  // a play counted by the other program
  const int setLower = others[2];     // its count set lower by the other program
  const int renamedOther = others[3];  // renamed by the other program
  const int refused = others[4];      // the track whose write the other program refuses
  const QString selectedFile = text(QStringLiteral("select file from mytable where id = %1").arg(selected));
  const QString otherFile = text(QStringLiteral("select file from mytable where id = %1").arg(renamedOther));
  const QString movedFolder = at(QStringLiteral("moved/"));
  const QString selectedNow = movedFolder + QStringLiteral("renamed.mp3");
  const QString otherNow = otherFile + QStringLiteral(".renamed.mp3");
  const auto lineOf = [&](int id) {
    return id == valuesSet || id == selected ? Stats{0, 2, 3, 4} : id == refused ? Stats{1, 2, 3, kRefused} : Stats{1, 2, 3, 4};
  };

  // Every track's line; the lines of the tracks renamed meanwhile come late, after the first
  // block of lines of no track, so that they are matched after the renames.
  QByteArray early, late, before, after;
  const QMap<QString, int> byFile = ids();
  for (auto it = byFile.cbegin(); it != byFile.cend(); ++it) {
    const int id = it.value();
    const QString& file = it.key();
    const Stats l = lineOf(id);
    const QByteArray line =
        QStringLiteral("\"%1\",\"\",%2,%3,%4,%5\r\n").arg(file).arg(l[0]).arg(l[1]).arg(l[2]).arg(l[3]).toUtf8();
    (id == selected || id == renamedOther ? late : early) += line;
  }
  {
    char line[128];
    for (int i = 0; i < kUnmatchedBefore + kUnmatchedAfter; ++i)
      (i < kUnmatchedBefore ? before : after)
          .append(line, std::snprintf(line, sizeof line, "\"/old/%d/%02d.mp3\",\"%08X\",1,2,5,9\r\n", i,
                                      i % 30 + 1, unsigned(i) * 2654435761u));
  }
  const QByteArray lines = early + before + late + after;
  before.clear();
  after.clear();
  const QString statsFile = data + QStringLiteral("/db/%1_stats.txt").arg(stats.chopped(11));  // less "_statstable"
  // A first restore works out every track's CRC for the library: in the restores that follow no
  // track is looked at before its line is found, so the renamed tracks are judged as they are then.
  {
    QFile f(statsFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(early.left(early.indexOf('\n') + 1));
    f.close();
    giveTo(uid(), data);
    const testing_support::UserOutcome first =
        start(uid(), {}, {}, QStringLiteral("mnuRestoreUserSettings"), {QStringLiteral("Yes"), QStringLiteral("OK")});
    ASSERT_TRUE(first.boxes.contains(QStringLiteral("User Stats Updated: 1 User Settings Imported"))) << qPrintable(first.boxes);
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from mytable where coalesce(crc, '') = ''")), 0);
  }
  const QString status = statusLog();
  // In the user's home: the second vexo2 says there that it waits.
  const QString go = at(QStringLiteral("home/go")), go2 = at(QStringLiteral("home/go2"));

  const struct {
    const char* name;
    Actor actor;
  } actors[] = {{"the restore's own window", Actor::Window}, {"a second vexo2 of the same user", Actor::SecondVexo2}};
  const struct {
    const char* name;
    End end;
  } ends[] = {{"the restore ends", End::Ends},
              {"Esc stops the restore", End::Esc},
              {"the restore's final write fails", End::WriteFails}};
  for (const auto& actor : actors)
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(actor.name) + ", " + end.name);
      // The world as it was: no statistics, the two renamed tracks back where they were.
      if (QFile::exists(selectedNow)) ASSERT_TRUE(QFile::rename(selectedNow, selectedFile));
      if (QFile::exists(otherNow)) ASSERT_TRUE(QFile::rename(otherNow, otherFile));
      onLibrary(QStringLiteral("update %1 set fav = 0, rating = 0, playcount = 0; update mytable set mood = 0; "
                               "update %1 set playcount = 9 where id = %2; "
                               "update mytable set file = '%3' where id = %4; update mytable set file = '%5' where id = %6")
                    .arg(stats)
                    .arg(setLower)
                    .arg(selectedFile)
                    .arg(selected)
                    .arg(otherFile)
                    .arg(renamedOther));
      ASSERT_TRUE(QDir().mkpath(movedFolder));
      for (const QString& file : {go, go2, go + QStringLiteral(".waiting"), statsFile}) QFile::remove(file);
      {
        QFile f(statsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(lines), lines.size());
      }
      {
        QFile log(status);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.setPermissions(QFile::permissions(status) | QFile::WriteOther | QFile::ReadOther);
      }
      giveTo(uid(), data);
      giveTo(uid(), at(QStringLiteral("home")));
      giveTo(uid(), movedFolder);
      giveTo(uid(), at(QStringLiteral("music")));
      const int playsBefore = int(player.calls().size());

      // The acts' answers: the folder to move to and its Yes, the new name.
      const QStringList actAnswers{movedFolder, QStringLiteral("Yes"), QStringLiteral("renamed")};
      QProcess second;
      if (actor.actor == Actor::SecondVexo2) {
        startSecond(second, go, actAnswers);
        ASSERT_TRUE(second.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(go + QStringLiteral(".waiting")) && waited.elapsed() < kTimeoutMs &&
               second.state() == QProcess::Running)
          QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(go + QStringLiteral(".waiting"))) << second.readAll().constData();
      }
      // The restore's own window also asks for a second restore: it is told that one runs.
      QStringList batches{actor.actor == Actor::Window ? QString::fromLatin1(kActs) + QStringLiteral(",mnuRestoreUserSettings")
                                                       : QStringLiteral("readStatus")};
      if (end.end == End::Esc) batches << QStringLiteral("pressEsc");
      qputenv("VEXO_TEST_COMMANDS_MEANWHILE", batches.join(u';').toUtf8());
      qputenv("VEXO_TEST_MEANWHILE_AFTER", (go + u';' + go2).toUtf8());
      qputenv("VEXO_STATUS_LOG", status.toUtf8());

      // The user and the other program, while the restore runs: once the early lines are found,
      // the other program writes and the acts run; once the late lines are found, Esc.
      std::atomic<bool> over{false}, otherWrote{false}, actsDone{false}, actsBeforeLate{false};
      std::thread user([&] {
        const auto shown = [&](int lines) {
          return fileText(status).count(QStringLiteral("Updating User Stats..%1\n").arg(lines));
        };
        const auto seen = [&](int lines) { return shown(lines) > 0; };
        while (!over && !seen(kTracks - 2)) QThread::msleep(2);
        if (over) return;
        bool wrote = otherProgram(
            QStringLiteral("update %1 set fav = 1, rating = 6 where id = %2; update mytable set mood = 5 where id = %2; "
                           "update %1 set playcount = playcount + 1 where id = %3; "
                           "update %1 set playcount = 2 where id = %4;")
                .arg(stats)
                .arg(valuesSet)
                .arg(playedOther)
                .arg(setLower));
        wrote = wrote && QFile::rename(otherFile, otherNow) &&
                otherProgram(QStringLiteral("update mytable set file = '%1' where id = %2").arg(otherNow).arg(renamedOther));
        if (end.end == End::WriteFails)
          wrote = wrote && otherProgram(QStringLiteral("create trigger refuse_restore before update on %1 when "
                                                       "new.playcount = %2 begin select raise(abort, 'disk full'); end")
                                            .arg(stats)
                                            .arg(kRefused));
        otherWrote = wrote;
        QFile(go).open(QIODevice::WriteOnly);
        // The acts are done once the library shows them all.
        while (!over && scalar(QStringLiteral("select count(*) from mytable m join %1 s on s.id = m.id where m.id = %2 "
                                              "and m.file = '%3' and s.rating = 5 and s.playcount = 1 and s.fav = 1 "
                                              "and m.mood = 4")
                                   .arg(stats)
                                   .arg(selected)
                                   .arg(selectedNow)) != 1)
          QThread::msleep(2);
        actsDone = !over;
        // The status bar shows the count a while after it is reached: the late lines were not
        // found yet when the acts were done if a later status still shows the early lines alone.
        const qsizetype earlyShown = shown(kTracks - 2);
        while (!over && !seen(kTracks) && shown(kTracks - 2) == earlyShown) QThread::msleep(2);
        actsBeforeLate = !seen(kTracks) && shown(kTracks - 2) > earlyShown;
        if (end.end != End::Esc) return;
        while (!over && !seen(kTracks)) QThread::msleep(2);
        QFile(go2).open(QIODevice::WriteOnly);
      });
      const testing_support::UserOutcome last = start(uid(), {}, {}, QStringLiteral("mnuRestoreUserSettings"),
                   actor.actor == Actor::Window ? QStringList{QStringLiteral("Yes")} + actAnswers +
                                                      QStringList{QStringLiteral("OK"), QStringLiteral("OK")}
                                                : QStringList{QStringLiteral("Yes"), QStringLiteral("OK")});
      over = true;
      user.join();
      qunsetenv("VEXO_TEST_COMMANDS_MEANWHILE");
      qunsetenv("VEXO_TEST_MEANWHILE_AFTER");
      qunsetenv("VEXO_STATUS_LOG");
      if (actor.actor == Actor::SecondVexo2) {
        if (!second.waitForFinished(kTimeoutMs)) second.kill();
        EXPECT_EQ(second.exitCode(), 0) << second.readAll().constData();
      }
      otherProgram(QStringLiteral("drop trigger if exists refuse_restore"));
      ASSERT_TRUE(last.finished) << qPrintable(last.output);
      ASSERT_TRUE(otherWrote) << "the other program did not write during the restore";
      ASSERT_TRUE(actsDone) << "the acts did not happen during the restore\n"
                            << qPrintable(last.output.right(1500)) << qPrintable(last.boxes.left(600));
      ASSERT_TRUE(actsBeforeLate) << "the restore found the late lines before the acts were done: the file is too "
                                     "small for this machine";
      // The outside player got the selected track, from where it was.
      const QList<QStringList> plays = player.calls(playsBefore + 1);
      ASSERT_EQ(plays.size(), playsBefore + 1);
      EXPECT_TRUE(plays.last().join(u' ').contains(QFileInfo(selectedFile).fileName())) << qPrintable(plays.last().join(u' '));

      // The second restore asked nothing and said that one runs.
      EXPECT_EQ(last.boxes.count(QStringLiteral("This will attempt to Restore")), 1) << qPrintable(last.boxes.left(900));
      EXPECT_EQ(last.boxes.contains(QStringLiteral("Restore User Settings is already running: wait for it to end, or "
                                                   "press Esc to stop it.")),
                actor.actor == Actor::Window)
          << qPrintable(last.boxes.left(900));
      const bool failed = end.end == End::WriteFails;
      if (failed)
        EXPECT_TRUE(last.boxes.contains(QStringLiteral("could not be restored"))) << qPrintable(last.boxes.left(600));
      else
        // A line for each track, and each line reached one track.
        EXPECT_TRUE(last.boxes.contains(QStringLiteral("User Stats Updated: %1 User Settings Imported\n").arg(kTracks)))
            << qPrintable(last.boxes.left(600));
      EXPECT_EQ(last.boxes.contains(QStringLiteral("Stopped: the rest of the file was not read.")), end.end == End::Esc);
      EXPECT_FALSE(last.boxes.contains(QStringLiteral("matched no track of the library, or several:\r\n") + selectedFile))
          << "the selected track's line was dropped";
      // Each track: its line and what changed meanwhile on top of it, or, the write failed, only
      // what changed meanwhile.
      const QMap<QString, int> now = ids();
      for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const int id = it.value();
        const QString& file = it.key();
        const Stats l = lineOf(id);
        Stats want = failed ? Stats{0, 0, 0, 0} : l;
        if (id == selected) want = {1, 4, 5, failed ? 1 : l[3] + 1};
        if (id == valuesSet) want = {1, 5, 6, failed ? 0 : l[3]};
        if (id == playedOther) want[3] = failed ? 1 : l[3] + 1;
        if (id == setLower) want[3] = 2;
        EXPECT_EQ(statsOf(id), want) << qPrintable(file) << (id == selected ? " (the selected track)" : "");
      }
      EXPECT_EQ(text(QStringLiteral("select file from mytable where id = %1").arg(selected)), selectedNow);
      EXPECT_EQ(text(QStringLiteral("select file from mytable where id = %1").arg(renamedOther)), otherNow);
      // Nothing else: every track is there once, no statistics row of no track, the library whole.
      EXPECT_EQ(rows(), kTracks);
      EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where id not in (select id from mytable)").arg(stats)), 0);
      EXPECT_EQ(text(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
      QFile::remove(statsFile);
    }
}

INSTANTIATE_TEST_SUITE_P(Users, RestoreMeanwhile, ::testing::Values(kNobody, 0),
                         [](const auto& info) { return info.param == 0 ? std::string("root") : std::string("nobody"); });

}  // namespace

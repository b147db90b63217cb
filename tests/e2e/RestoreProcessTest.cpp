// File > Backup > Restore User Settings in the built vexo2 on a real X server with a window
// manager, from a statistics file whose lines match no track (the music moved since the backup;
// each line has the name of a track of the library, in a folder the library does not have):
// while the restore runs the window answers the window manager's close request within half a
// second, Esc stops the restore, and the box counts the lines restored as lines and the tracks
// that took them as tracks. An answer counts as slow only when the program was also at work for
// much of the wait: on a machine busy with other tests a waiting program is late without being at
// fault.

#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kTracks = 30;
constexpr int kRepeats = 10;          // lines per track: backups written over one another
constexpr int kUnmatched = 1500000;   // lines of tracks the library does not have
// The processor time of the restore when the test acts: well inside the restore on any machine
// (an idle one gets through the whole file in well over half a second), whether it is still
// reading the file or already at its lines.
constexpr int kIntoRestoreMs = 150;
constexpr int kTimeoutMs = 60000;
// Guards against a program that works on without end; never a measure.
constexpr int kHangMs = 300000;
using testing_support::kAnswerMs;
using testing_support::kWorkMs;

TEST(RestoreProcess, AFileOfUnmatchedLinesKeepsTheWindowAnsweringAndEscStopsIt) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString base = temp.path() + u'/';
  const QString data = base + QStringLiteral("data");
  ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(base + QStringLiteral("music")));
  const auto track = [&](int i) { return base + QStringLiteral("music/%1.mp3").arg(i, 2, 10, QChar(u'0')); };
  for (int i = 1; i <= kTracks; ++i) {
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.artist = QStringLiteral("Band");
    ASSERT_TRUE(testing_support::writeMp3(track(i), tags));
  }
  {
    QFile ini(data + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  }
  const QString boxes = base + QStringLiteral("boxes.txt");
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes);
  const QStringList user{QStringLiteral("tester")};
  {
    // The first start builds the library.
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    const auto built = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), user, first, kTimeoutMs);
    ASSERT_TRUE(built.finished && built.exitCode == 0) << qPrintable(built.output);
  }
  const QString library = data + QStringLiteral("/db/vexodb.mdb");
  ASSERT_EQ(testing_support::libraryCount(library), kTracks);
  {
    // Every track named again and again, then the tracks of a collection since moved, each with
    // its CRC, as a backup writes them.
    QByteArray lines;
    for (int r = 0; r < kRepeats; ++r)
      for (int i = 1; i <= kTracks; ++i) lines += QStringLiteral("\"%1\",\"\",1,2,3,4\r\n").arg(track(i)).toUtf8();
    char line[128];
    for (int i = 0; i < kUnmatched; ++i)
      lines.append(line, std::snprintf(line, sizeof line, "\"/old/%d/%02d.mp3\",\"%08X\",1,2,5,9\r\n", i,
                                       i % kTracks + 1, uint(i) * 2654435761u));
    QFile stats(data + QStringLiteral("/db/tester_stats.txt"));
    ASSERT_TRUE(stats.open(QIODevice::WriteOnly));
    ASSERT_EQ(stats.write(lines), lines.size());
  }

  // The restore runs as soon as the window is shown: its question answered Yes, its box OK.
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuRestoreUserSettings"));
  env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), QStringLiteral("Yes\nOK"));
  testing_support::ManagedWindows x(desktop.display());
  ASSERT_TRUE(x.connected());
  const auto restoreDone = [&] { return testing_support::fileText(boxes).contains(QStringLiteral("User Stats Updated")); };
  // Starts vexo2, waits for its window and a while into the restore, then does what act says.
  const auto duringRestore = [&](const std::function<void(xcb_window_t, qint64)>& act) {
    QFile::remove(boxes);
    QProcess vexo2;
    testing_support::dieWithParent(vexo2);
    vexo2.setProcessEnvironment(env);
    vexo2.setProcessChannelMode(QProcess::MergedChannels);
    vexo2.start(QStringLiteral(VEXO2_PROGRAM), user);
    ASSERT_TRUE(vexo2.waitForStarted(10000));
    xcb_window_t window = 0;
    QElapsedTimer waited;
    waited.start();
    while (!window && waited.elapsed() < kTimeoutMs && vexo2.state() == QProcess::Running) {
      window = x.windowOf(vexo2.processId());
      if (!window) QThread::msleep(10);
    }
    ASSERT_NE(window, 0u) << "no window\n" << vexo2.readAll().toStdString();
    // The restore begins once its question is answered; the test acts once it has worked a while
    // on the lines (reading the file and finding the tracks take little).
    while (!testing_support::fileText(boxes).contains(QStringLiteral("This will attempt to Restore")) &&
           waited.elapsed() < kTimeoutMs)
      QThread::msleep(5);
    const qint64 begun = testing_support::cpuTicks(vexo2.processId());
    while (testing_support::cpuTicks(vexo2.processId()) - begun < kIntoRestoreMs / 10 && waited.elapsed() < kTimeoutMs)
      QThread::msleep(5);
    ASSERT_FALSE(restoreDone()) << "the restore was over too soon: the file is too small for this machine";
    act(window, vexo2.processId());
    // After a close the restore goes on to the end of the file before the program ends.
    const bool ended = testing_support::endsWhileWorking(vexo2, kTimeoutMs, kHangMs);
    if (!ended) vexo2.kill();
    vexo2.waitForFinished(5000);
    EXPECT_TRUE(ended) << "vexo2 did not end after the restore";
  };

  // The window manager's close request is answered at once.
  duringRestore([&](xcb_window_t window, qint64 pid) {
    QElapsedTimer answered;
    answered.start();
    const qint64 ticks = testing_support::cpuTicks(pid);
    x.requestClose(window);
    while (x.windowOf(pid) && answered.elapsed() < 30000) QThread::msleep(5);
    const qint64 answerMs = answered.elapsed();
    const qint64 workMs = (testing_support::cpuTicks(pid) - ticks) * 10;
    EXPECT_FALSE(answerMs > kAnswerMs && workMs > kWorkMs)
        << "the window took " << answerMs << " ms to answer the close request, " << workMs << " ms of it at work";
  });

  // Esc stops the restore; the tracks named again and again count once each. What the closed
  // restore got through before its close is cleared first, so the library shows this one alone.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.toUtf8().constData(), &db), SQLITE_OK);
    const int cleared =
        sqlite3_exec(db, "update tester_statstable set fav = 0, rating = 0, playcount = 0", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(cleared, SQLITE_OK);
  }
  duringRestore([&](xcb_window_t window, qint64) {
    desktop.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  });
  const QString box = testing_support::fileText(boxes);
  // The box counts the lines restored before the Esc as lines and says how many tracks took
  // them: each track is named kRepeats times, and counts once among the tracks.
  const QRegularExpressionMatch imported =
      QRegularExpression(QStringLiteral("User Stats Updated: (\\d+) User Settings Imported(?: into (\\d+) tracks?)?"))
          .match(box);
  ASSERT_TRUE(imported.hasMatch()) << qPrintable(box.left(500));
  const int lines = imported.captured(1).toInt();
  const int tracks = imported.captured(2).isEmpty() ? lines : imported.captured(2).toInt();
  EXPECT_EQ(tracks, testing_support::libraryCount(
                        library, "select count(*) from tester_statstable where fav = 1 and rating = 3 and playcount = 4"));
  EXPECT_LE(tracks, kTracks);
  EXPECT_GE(lines, tracks);
  EXPECT_LE(lines, kTracks * kRepeats);
  EXPECT_TRUE(box.contains(QStringLiteral("Stopped: the rest of the file was not read."))) << qPrintable(box.right(500));
  EXPECT_FALSE(box.contains(QStringLiteral("%1 lines matched no track").arg(kUnmatched))) << "Esc stopped nothing";
}

}  // namespace

// A lyrics file far bigger than any song's (400,000 timed lines, about 18 MB, made at run time)
// loaded by the built programs on a real X server with a window manager: vexo2 playing its track,
// and versepad started with the track as vexo2's Edit Lyrics starts it. All through the load the
// window answers the window manager's close request within half a second, and the program ends.
// A close counts as slow only when the program was also at work for much of that time: on a
// machine busy with other tests a waiting program is late without being at fault.

#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::kAnswerMs;
using testing_support::kWorkMs;

class BigLyricsProcess : public ::testing::Test {
protected:
  void SetUp() override {
    if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("data")));
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song");
    tags.artist = QStringLiteral("Band");
    track = base + QStringLiteral("music/band - song.mp3");
    ASSERT_TRUE(testing_support::writeMp3(track, tags));
    QByteArray lyrics;
    lyrics.reserve(19 << 20);
    for (int i = 0; i < 400000; ++i) {
      const int second = i % 6000;
      lyrics += QStringLiteral("[%1:%2]Line %3 of a song that never ends\r\n")
                    .arg(second / 60, 2, 10, QChar(u'0'))
                    .arg(second % 60, 2, 10, QChar(u'0'))
                    .arg(i)
                    .toLatin1();
    }
    QFile lrc(base + QStringLiteral("music/band - song.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    ASSERT_EQ(lrc.write(lyrics), lyrics.size());
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), base + QStringLiteral("data"));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes());
    return env;
  }
  QString boxes() const { return base + QStringLiteral("boxes.txt"); }

  struct Close {
    qint64 busyTicks = 0;  // processor time used in the 200 ms before the request (hundredths of a second)
    qint64 answerMs = -1;  // until the window had gone
    qint64 answerTicks = 0;  // processor time used meanwhile (hundredths of a second)
    bool ended = false;
  };

  // Starts the program, waits for its window and then for after ms (or, with after < 0, until
  // the program is idle), and asks the window to close.
  Close closeAt(const QString& path, const QStringList& arguments, const QProcessEnvironment& env, int after,
                testing_support::ManagedWindows& x) {
    Close close;
    QProcess program;
    testing_support::dieWithParent(program);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(path, arguments);
    if (!program.waitForStarted(10000)) return close;
    QElapsedTimer waited;
    waited.start();
    xcb_window_t window = 0;
    while (!window && waited.elapsed() < 60000 && program.state() == QProcess::Running) {
      window = x.windowOf(program.processId());
      if (!window) QThread::msleep(10);
    }
    if (!window) return close;
    QThread::msleep(std::max(after, 0));
    do {
      const qint64 before = testing_support::cpuTicks(program.processId());
      QThread::msleep(200);
      close.busyTicks = testing_support::cpuTicks(program.processId()) - before;
    } while (after < 0 && close.busyTicks > 2 && waited.elapsed() < 60000);
    QElapsedTimer answered;
    answered.start();
    const qint64 ticks = testing_support::cpuTicks(program.processId());
    x.requestClose(window);
    while (x.windowOf(program.processId()) && answered.elapsed() < 20000) QThread::msleep(5);
    close.answerMs = answered.elapsed();
    close.answerTicks = testing_support::cpuTicks(program.processId()) - ticks;
    // A program may finish reading the file before it ends (the window went at once).
    close.ended = program.waitForFinished(30000);
    if (!close.ended) program.kill();
    program.waitForFinished(5000);
    return close;
  }

  // At several moments of the load, once the play or open has started, the program
  // is at work and its window answers a close request within half a second more than it takes
  // the idle program to close it; the program ends.
  void check(const QString& path, const QStringList& arguments, const QProcessEnvironment& env) {
    testing_support::ManagedWindows x(desktop.display());
    ASSERT_TRUE(x.connected());
    const Close idle = closeAt(path, arguments, env, -1, x);
    ASSERT_GE(idle.answerMs, 0) << "no window";
    ASSERT_TRUE(idle.ended);
    for (const int after : {300, 550, 800}) {
      SCOPED_TRACE(after);
      const Close close = closeAt(path, arguments, env, after, x);
      EXPECT_GT(close.busyTicks, 5) << "the load was over before the close request";
      const bool late = close.answerMs > idle.answerMs + kAnswerMs;
      EXPECT_FALSE(late && close.answerTicks * 10 > kWorkMs)
          << "the window took " << close.answerMs << " ms to answer the close request (" << idle.answerMs
          << " ms when idle), " << close.answerTicks * 10 << " ms of it at work";
      EXPECT_TRUE(close.ended) << "the program did not end after its window closed";
    }
    EXPECT_EQ(testing_support::fileText(boxes()), QString());
  }

  testing_support::Desktop desktop;
  QTemporaryDir temp;
  QString base, track;
};

TEST_F(BigLyricsProcess, Vexo2PlayingTheTrackKeepsAnswering) {
  QFile ini(base + QStringLiteral("data/vexo.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  ini.close();
  // The first start builds the library.
  QProcessEnvironment env = environment();
  QProcessEnvironment first = env;
  first.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
  const auto built = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), {}, first, 60000);
  ASSERT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
  ASSERT_EQ(testing_support::libraryCount(base + QStringLiteral("data/db/vexodb.mdb")), 1);
  QFile::remove(boxes());
  // Then Play Selected on the track, the window left open.
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("cmdPlaySelected"));
  env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
  check(QStringLiteral(VEXO2_PROGRAM), {}, env);
}

TEST_F(BigLyricsProcess, VersepadOpeningTheTrackKeepsAnswering) {
  check(QStringLiteral(VERSEPAD_PROGRAM), {track}, environment());
}

}  // namespace

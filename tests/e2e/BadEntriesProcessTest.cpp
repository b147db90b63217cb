// The built vexo2 plays a playlist as a user's folders hold one: a good track, then a bad entry
// of each kind (noise of a track's size, an MP3 holding only a tag as a failed download leaves
// it, a text file reached by "../../", a file that is not there), then a good track. The real
// player passes each bad entry over and goes on: the last track is played (the program has it
// open), and each bad entry is named in the error log. Run by the test's user and, when that is
// root, by a normal user too. And a double-click, with real clicks on a desktop of its own (Xvfb
// and openbox), on a damaged track (noise of a track's size): no play counted, no play-history
// row, and the status bar names the file.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ReachableCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int kGuardMs = 90000;

// Whether the process has the file open.
bool holdsOpen(qint64 pid, const QString& file) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (QFileInfo(fds.filePath(fd)).symLinkTarget() == file) return true;
  return false;
}

// Noise of the file's size in its place: a track damaged as a bad copy leaves it.
QByteArray noiseLike(const QString& file) {
  QByteArray noise(int(QFileInfo(file).size()), Qt::Uninitialized);
  QRandomGenerator noiseSource(63);
  for (char& byte : noise) byte = char(noiseSource.bounded(256));
  return noise;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

using testing_support::libraryText;

// Each test's own folder (base, ending in "/"), with a data folder and a music folder in it.
class BadEntriesProcess : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
  }
  QTemporaryDir temp;
  QString base;
};

TEST_F(BadEntriesProcess, APlaylistPlaysOnPastEachBadEntryAndNamesIt) {
  const bool root = ::geteuid() == 0;
  // The normal user's run gets a copy of the program it can reach from the root run.
  const QString program = qEnvironmentVariable("VEXO_TEST_REACHABLE_VEXO2", QStringLiteral(VEXO2_PROGRAM));
  for (const char* folder : {"data", "music/list", "notes", "home"}) ASSERT_TRUE(QDir().mkpath(base + folder));

  testing_support::Mp3Tags short1;
  short1.frames = 40;  // one second
  testing_support::Mp3Tags long10;
  long10.frames = 400;  // ten seconds
  const QString first = base + QStringLiteral("music/list/first.mp3");
  const QString last = base + QStringLiteral("music/list/last.mp3");
  ASSERT_TRUE(testing_support::writeMp3(first, short1));
  ASSERT_TRUE(testing_support::writeMp3(last, long10));
  const QString damaged = base + QStringLiteral("music/list/damaged.mp3");
  testing_support::Mp3Tags tagOnly;
  tagOnly.title = QStringLiteral("Half a download");
  tagOnly.frames = 0;
  const QString download = base + QStringLiteral("music/list/download.mp3");
  ASSERT_TRUE(testing_support::writeMp3(download, tagOnly));
  const QString text = base + QStringLiteral("notes/readme.txt");
  const QString gone = base + QStringLiteral("music/list/gone.mp3");
  const QString list = base + QStringLiteral("music/list/list.m3u");
  const auto write = writeFile;
  ASSERT_TRUE(write(damaged, noiseLike(last)));
  ASSERT_TRUE(write(text, "Not music at all, only words.\n"));
  ASSERT_TRUE(write(list, "#EXTM3U# \r\nfirst.mp3\r\ndamaged.mp3\r\ndownload.mp3\r\n../../notes/readme.txt\r\n"
                          "gone.mp3\r\nlast.mp3\r\n"));
  ASSERT_TRUE(write(base + QStringLiteral("data/vexo.ini"),
                    QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8()));

  const QString errorLog = base + QStringLiteral("data/logs/errorlog.txt");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VEXO_ROOT"), base + QStringLiteral("data"));
  env.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("home"));
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("boxes.txt"));
  // Open PlayList, the list picked in its dialog; the window stays open while it plays.
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuopenPlaylist"));
  env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), list);
  env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
  QProcess vexo2;
  ASSERT_TRUE(testing_support::startProcess(vexo2, program, {}, env));
  const qint64 pid = vexo2.processId();
  const QString named[] = {damaged, download, text, gone};
  const auto allNamed = [&] {
    const QString log = testing_support::fileText(errorLog);
    for (const QString& file : named)
      if (!log.contains(QStringLiteral("Cannot play ") + file + QStringLiteral(": "))) return false;
    return true;
  };
  bool lastPlays = false;
  const bool done = testing_support::waitWhileWorking(
      pid, [&] { return (lastPlays = lastPlays || holdsOpen(pid, last)) && allNamed(); }, 20000, kGuardMs);
  vexo2.terminate();
  if (!vexo2.waitForFinished(10000)) vexo2.kill();
  vexo2.waitForFinished(5000);
  const QString log = testing_support::fileText(errorLog);
  const QString output = QString::fromLocal8Bit(vexo2.readAll());
  if (output.contains(QStringLiteral("no command"))) FAIL() << output.toStdString();
  EXPECT_TRUE(lastPlays) << "the last track was never played\n" << log.toStdString() << output.toStdString();
  EXPECT_TRUE(done) << "the bad entries were not all named\n" << log.toStdString();
  for (const QString& file : named) EXPECT_EQ(log.count(QStringLiteral("Cannot play ") + file), 1) << file.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Cannot play ") + first));
  EXPECT_FALSE(log.contains(QStringLiteral("Cannot play ") + last));

  if (root && !HasFailure()) {
    const QString reachable = testing_support::reachableProgram(QStringLiteral(VEXO2_PROGRAM));
    ASSERT_FALSE(reachable.isEmpty());
    QProcessEnvironment asUser;
    asUser.insert(QStringLiteral("VEXO_TEST_REACHABLE_VEXO2"), reachable);
    if (!testing_support::runThisTestAsNormalUser(asUser)) GTEST_SKIP() << "setpriv is not installed: no normal user to run as";
  }
}

// The list's first row as the window opens on a 1280x1024 screen.
constexpr int kFirstRowY = 159;

TEST_F(BadEntriesProcess, ADoubleClickOnADamagedTrackCountsNoPlayAndNamesTheFile) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  const QString data = base + QStringLiteral("data"), music = base + QStringLiteral("music/");
  for (const QString& folder : {data, music}) ASSERT_TRUE(QDir().mkpath(folder));
  const QString library = data + QStringLiteral("/db/vexodb.mdb"), statusLog = base + QStringLiteral("status.txt");
  // The library's one track, damaged after it was listed.
  const QString track = music + QStringLiteral("song.mp3");
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Song");
  tags.frames = 115;
  ASSERT_TRUE(testing_support::writeMp3(track, tags));
  ASSERT_TRUE(writeFile(data + QStringLiteral("/vexo.ini"),
                        QStringLiteral("[Musicfolders]\nfolder 0=%1\n[lastview]\ntreeviewnode=All\n").arg(music).toUtf8()));
  const QStringList user{QStringLiteral("tester")};
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  {
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    const auto built = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), user, first, 60000);
    ASSERT_TRUE(built.finished && built.exitCode == 0) << qPrintable(built.output);
  }
  ASSERT_EQ(testing_support::libraryCount(library), 1);
  const QString id = libraryText(library, QStringLiteral("select ID from mytable"));
  const QString countBefore = libraryText(library, QStringLiteral("select playcount from tester_statstable where id = ") + id);
  ASSERT_TRUE(writeFile(track, noiseLike(track)));

  env.insert(QStringLiteral("VEXO_STATUS_LOG"), statusLog);
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("boxes.txt"));
  QProcess vexo2;
  ASSERT_TRUE(testing_support::startProcess(vexo2, QStringLiteral(VEXO2_PROGRAM), user, env));
  testing_support::MainWindowOnScreen mainWindow;
  ASSERT_TRUE(testing_support::waitFor([&] { return mainWindow.find(desktop, QString::number(vexo2.processId())); }, 60000))
      << "the main window did not come up\n"
      << vexo2.readAll().toStdString();
  QThread::msleep(1000);
  const auto at = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow.id, QString::number(x),
                       QString::number(y)};
  };
  const int rowX = mainWindow.width * 45 / 100;
  desktop.xdotool(at(rowX, kFirstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  QThread::msleep(400);
  desktop.xdotool(at(rowX, kFirstRowY) +
                  QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
  const QString named = QStringLiteral("1: Cannot play ") + track + QStringLiteral(": ");
  const bool said = testing_support::waitWhileWorking(
      vexo2.processId(), [&] { return testing_support::fileText(statusLog).contains(named); }, 20000, 90000);
  // A count that came late would have come by the time the player gave up on the file.
  QThread::msleep(1000);
  const QString count = libraryText(library, QStringLiteral("select playcount from tester_statstable where id = ") + id);
  const int history = testing_support::libraryCount(library, "select count(*) from tester_playhistory");
  desktop.saveScreen(QStringLiteral("damaged-track-double-clicked"));
  vexo2.terminate();
  if (!vexo2.waitForFinished(10000)) vexo2.kill();
  vexo2.waitForFinished(5000);
  EXPECT_TRUE(said) << "the status bar never named the file\n" << testing_support::fileText(statusLog).toStdString();
  EXPECT_EQ(count, countBefore);
  EXPECT_LE(history, 0);  // no row (-1: no play-history table yet)
}

}  // namespace

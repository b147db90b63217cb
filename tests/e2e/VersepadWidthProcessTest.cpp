// The built versepad on a desktop of its own (Xvfb and openbox): a song whose file name is long
// and full of markup characters fills the file-name label and the status bar ("Loaded Mp3 File
// ..."), and the window keeps the width it has without a song.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 30000;

// The width of the program's window whose title matches, once it is up; -1 when none came up.
// The program is ended afterwards.
int windowWidth(const testing_support::Desktop& desktop, const QProcessEnvironment& env, const QStringList& arguments,
                const QString& title, QString* output) {
  QProcess program;
  testing_support::dieWithParent(program);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QStringLiteral(VERSEPAD_PROGRAM), arguments);
  if (!program.waitForStarted(10000)) return -1;
  const QString pid = QString::number(program.processId());
  int width = -1;
  QElapsedTimer waited;
  waited.start();
  while (width < 0 && waited.elapsed() < kTimeoutMs && program.state() == QProcess::Running) {
    const QString window = desktop
                               .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         pid, QStringLiteral("--name"), title})
                               .split(u'\n', Qt::SkipEmptyParts)
                               .value(0);
    if (window.isEmpty()) {
      QThread::msleep(100);
      continue;
    }
    // Time for the song's texts to be laid out, then the window as it stands.
    QThread::msleep(3000);
    for (const QString& line :
         desktop.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n'))
      if (line.startsWith(QStringLiteral("WIDTH="))) width = line.mid(6).toInt();
  }
  if (!arguments.isEmpty()) desktop.saveScreen(QStringLiteral("versepad-long-name"));
  program.kill();
  program.waitForFinished(5000);
  *output = QString::fromLocal8Bit(program.readAll());
  return width;
}

}  // namespace

TEST(VersepadWidthProcess, ALongFileNameIsCutAndTheWindowKeepsItsWidth) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString data = temp.filePath(QStringLiteral("data"));
  ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(temp.filePath(QStringLiteral("music"))));
  const QString song = temp.filePath(QStringLiteral("music/") + QString(120, u'n') +
                                     QStringLiteral(" <b>x &amp; y - a very long title indeed.mp3"));
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Tune");
  QFile f(song);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testing_support::makeMp3(tags));
  f.close();

  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  // Any box the program shows is written down and answered, never waited on.
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), temp.filePath(QStringLiteral("boxes.txt")));
  QString output;
  const int bare = windowWidth(desktop, env, {}, QStringLiteral("Lyric Editor"), &output);
  ASSERT_GT(bare, 0) << "versepad did not come up\n" << output.toStdString();
  const int withSong = windowWidth(desktop, env, {song}, QStringLiteral("Lyric Editor .*nnnn"), &output);
  ASSERT_GT(withSong, 0) << "versepad did not load the song\n" << output.toStdString();
  EXPECT_EQ(withSong, bare) << testing_support::fileText(temp.filePath(QStringLiteral("boxes.txt"))).toStdString();
}

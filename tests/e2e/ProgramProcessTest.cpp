// The real build/bin/vexo2 started as its own process on a display of its own (Xvfb), as a user
// starts it: a fresh data folder holding only the settings file that names a music folder of
// generated MP3 files. The first start builds the library from the template in the program's
// folder and closes once the main window has loaded; the second start opens that library.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kTracks = 30;
// A start of 30 files takes about a second; a start still running after this has hung.
constexpr int kStartTimeoutMs = 60000;

using testing_support::dieWithParent;
using testing_support::fileText;
using testing_support::VirtualDisplay;

struct ProgramRun {
  bool finished = false;
  int exitCode = -1;
  QString output;
};

ProgramRun startVexo2(const QString& display, const QString& dataFolder, const QString& runtimeDir) {
  QProcess vexo2;
  dieWithParent(vexo2);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("VEXO_ROOT"), dataFolder);
  env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
  ProgramRun run;
  run.finished = vexo2.waitForFinished(kStartTimeoutMs) && vexo2.exitStatus() == QProcess::NormalExit;
  if (!run.finished) {
    vexo2.kill();
    vexo2.waitForFinished(5000);
  }
  run.exitCode = vexo2.exitCode();
  run.output = QString::fromLocal8Bit(vexo2.readAll());
  return run;
}

}  // namespace

TEST(ProgramProcess, FirstStartOnAFreshDataFolderBuildsTheLibraryAndTheNextOpensIt) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString data = temp.filePath(QStringLiteral("data"));
  const QString music = temp.filePath(QStringLiteral("music")) + u'/';
  const QString runtime = temp.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  for (int i = 1; i <= kTracks; ++i) {
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.artist = QStringLiteral("Artist %1").arg(i % 4);
    tags.album = QStringLiteral("Album %1").arg(i % 3);
    tags.year = QStringLiteral("1999");
    tags.frames = 40;
    const QString folder = music + QStringLiteral("cd%1/").arg(i % 3);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("%1.mp3").arg(i, 2, 10, QChar(u'0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testing_support::makeMp3(tags));
  }
  {
    QFile ini(data + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1\n").arg(music).toUtf8());
  }

  VirtualDisplay x;
  ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << qPrintable(x.errors());
  const QString library = data + QStringLiteral("/db/vexodb.mdb");
  const QString log = data + QStringLiteral("/logs/errorlog.txt");

  for (const char* start : {"first start", "second start"}) {
    const ProgramRun run = startVexo2(x.display(), data, runtime);
    ASSERT_TRUE(run.finished) << start << ": vexo2 did not close within " << kStartTimeoutMs / 1000
                              << " s (stuck on a window?)\n"
                              << qPrintable(run.output) << qPrintable(fileText(log));
    EXPECT_EQ(run.exitCode, 0) << start << ": the main window did not load\n"
                               << qPrintable(run.output) << qPrintable(fileText(log));
    EXPECT_EQ(testing_support::libraryCount(library), kTracks) << start;
  }
  EXPECT_FALSE(QFile::exists(data + QStringLiteral("/db/backup/vexonewdb.mdb")))
      << "the template is read from the program's folder, not copied into the data folder";
  EXPECT_EQ(fileText(log), QString());
}

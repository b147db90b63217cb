// The real build/bin/vexo2 started as its own process on a display of its own (Xvfb), as a user
// starts it: a fresh data folder holding only the settings file that names a music folder of
// generated MP3 files. The first start builds the library from the template in the program's
// folder and closes once the main window has loaded; the second start opens that library.
// Then the data folder is copied and moved: vexo2 and disctally keep opening one library, the
// data folder's own.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kTracks = 30;
// A start of 30 files takes about a second of the program's processor time. Wall time serves
// only to end a start that hangs (a box waiting for an answer nobody gives), so it leaves room
// for a machine busy with other work many times over.
constexpr int kStartTimeoutMs = 180000;

using testing_support::dieWithParent;
using testing_support::fileText;
using testing_support::VirtualDisplay;

struct ProgramRun {
  bool finished = false;
  int exitCode = -1;
  QString output;
  qint64 processorMs = 0;  // the program's own processor time, user and system
};

// The processor time of the children this process has waited for, in milliseconds.
qint64 childrenProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A program of the suite's environment: its own display, the data folder apart from the program.
QProcessEnvironment programEnvironment(const QString& display, const QString& dataFolder, const QString& runtimeDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("VEXO_ROOT"), dataFolder);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  return env;
}

ProgramRun startVexo2(const QString& display, const QString& dataFolder, const QString& runtimeDir) {
  QProcess vexo2;
  dieWithParent(vexo2);
  QProcessEnvironment env = programEnvironment(display, dataFolder, runtimeDir);
  env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  const qint64 processorBefore = childrenProcessorMs();
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
  ProgramRun run;
  run.finished = vexo2.waitForFinished(kStartTimeoutMs) && vexo2.exitStatus() == QProcess::NormalExit;
  if (!run.finished) {
    vexo2.kill();
    vexo2.waitForFinished(5000);
  }
  // Counted once the program has been waited for; the display's own processes live on.
  run.processorMs = childrenProcessorMs() - processorBefore;
  run.exitCode = vexo2.exitCode();
  run.output = QString::fromLocal8Bit(vexo2.readAll());
  return run;
}

void writeTrack(const QString& file, int i) {
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Song %1").arg(i);
  tags.artist = QStringLiteral("Artist %1").arg(i % 4);
  tags.album = QStringLiteral("Album %1").arg(i % 3);
  tags.year = QStringLiteral("1999");
  tags.frames = 40;
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testing_support::makeMp3(tags));
}

void copyFolder(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + file.mid(from.size());
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(file, target)) << qPrintable(target);
  }
}

// The library files (".mdb") the running process holds open, as the kernel names them.
QStringList openLibraries(qint64 pid) {
  QStringList found;
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = QFileInfo(fds + u'/' + fd).symLinkTarget();
    if (target.endsWith(QStringLiteral(".mdb"))) found << target;
  }
  return found;
}

// How often each settings file (".ini") of a folder was replaced or written, seen through
// inotify: a rename over it (as every atomic write ends) or a close after writing it in place.
class SettingsWrites {
public:
  explicit SettingsWrites(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~SettingsWrites() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // The writes since the last call, by file name; false when events were lost.
  bool take(QMap<QString, int>& writes) {
    writes.clear();
    alignas(inotify_event) char buffer[64 * 1024];
    bool complete = true;
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_Q_OVERFLOW) complete = false;
        const QString name = event->len ? QFile::decodeName(event->name) : QString();
        if (name.endsWith(QStringLiteral(".ini"))) ++writes[name];
        at += ssize_t(sizeof(inotify_event)) + event->len;
      }
    }
    return complete;
  }

private:
  int fd_;
};

// A temporary folder holding a data folder, a music folder and the runtime folder of a start.
struct StartFolders {
  QTemporaryDir temp;
  QString data = temp.filePath(QStringLiteral("data"));
  QString music = temp.filePath(QStringLiteral("music")) + u'/';
  QString runtime = temp.filePath(QStringLiteral("runtime"));
  bool made() {
    if (!temp.isValid() || !QDir().mkpath(data) || !QDir().mkpath(runtime)) return false;
    return QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

}  // namespace

TEST(ProgramProcess, FirstStartOnAFreshDataFolderBuildsTheLibraryAndTheNextOpensIt) {
  StartFolders folders;
  ASSERT_TRUE(folders.made());
  const QString& data = folders.data;
  const QString& music = folders.music;
  const QString& runtime = folders.runtime;
  for (int i = 1; i <= kTracks; ++i)
    ASSERT_NO_FATAL_FAILURE(writeTrack(music + QStringLiteral("cd%1/%2.mp3").arg(i % 3).arg(i, 2, 10, QChar(u'0')), i));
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

TEST(ProgramProcess, ACopiedOrMovedDataFolderKeepsOneLibraryForVexo2AndDisctally) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString music = temp.filePath(QStringLiteral("music")) + u'/';
  const QString runtime = temp.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  int tracks = 0;
  for (; tracks < 4; ++tracks) writeTrack(music + QStringLiteral("%1.mp3").arg(tracks), tracks);
  const QString first = temp.filePath(QStringLiteral("first"));
  ASSERT_TRUE(QDir().mkpath(first));
  {
    QFile ini(first + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1\n").arg(music).toUtf8());
  }
  VirtualDisplay x;
  ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << qPrintable(x.errors());
  auto start = [&](const QString& data) {
    const ProgramRun run = startVexo2(x.display(), data, runtime);
    ASSERT_TRUE(run.finished && run.exitCode == 0) << qPrintable(data) << "\n" << qPrintable(run.output)
                                                   << qPrintable(fileText(data + QStringLiteral("/logs/errorlog.txt")));
  };
  auto database = [](const QString& data) {
    return testing_support::iniValue(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"),
                                     QStringLiteral("database"));
  };
  start(first);
  ASSERT_EQ(testing_support::libraryCount(first + QStringLiteral("/db/vexodb.mdb")), tracks);
  EXPECT_EQ(database(first), QStringLiteral("db/vexodb.mdb"));

  // As earlier versions stored it: the absolute path. A copy still names the first folder's.
  {
    QString text = fileText(first + QStringLiteral("/vexo.ini"));
    text.replace(QStringLiteral("database=db/vexodb.mdb"), QStringLiteral("database=%1/db/vexodb.mdb").arg(first));
    QFile ini(first + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.toUtf8());
  }
  ASSERT_EQ(database(first), first + QStringLiteral("/db/vexodb.mdb"));
  const QString copy = temp.filePath(QStringLiteral("copy"));
  copyFolder(first, copy);
  writeTrack(music + QStringLiteral("%1.mp3").arg(tracks), tracks);
  ++tracks;
  start(copy);
  EXPECT_EQ(testing_support::libraryCount(copy + QStringLiteral("/db/vexodb.mdb")), tracks) << "the copy writes into its own library";
  EXPECT_EQ(testing_support::libraryCount(first + QStringLiteral("/db/vexodb.mdb")), tracks - 1) << "the first folder's is left alone";
  EXPECT_EQ(database(copy), first + QStringLiteral("/db/vexodb.mdb")) << "the value was rewritten";

  const QString moved = temp.filePath(QStringLiteral("moved"));
  ASSERT_TRUE(QDir().rename(copy, moved));
  writeTrack(music + QStringLiteral("%1.mp3").arg(tracks), tracks);
  ++tracks;
  start(moved);
  const QString library = QFileInfo(moved + QStringLiteral("/db/vexodb.mdb")).canonicalFilePath();
  EXPECT_EQ(testing_support::libraryCount(library), tracks);

  // disctally on the moved folder holds that same library open.
  QProcess disctally;
  dieWithParent(disctally);
  disctally.setProcessEnvironment(programEnvironment(x.display(), moved, runtime));
  disctally.setProcessChannelMode(QProcess::MergedChannels);
  disctally.start(QStringLiteral(DISCTALLY_PROGRAM), {});
  ASSERT_TRUE(disctally.waitForStarted(kStartTimeoutMs));
  QStringList open;
  QElapsedTimer waited;
  waited.start();
  while (open.isEmpty() && disctally.state() == QProcess::Running && waited.elapsed() < kStartTimeoutMs) {
    disctally.waitForFinished(100);
    open = openLibraries(disctally.processId());
  }
  disctally.kill();
  disctally.waitForFinished(5000);
  EXPECT_EQ(open, QStringList{library}) << qPrintable(QString::fromLocal8Bit(disctally.readAll()));
}

// A settings file damaged into one line of 50 MB (an editor's accident, a runaway script): the
// line is never decoded, so the window comes up within a few seconds; it is kept byte for byte,
// the settings the start writes come after it in one rewrite of the file (two for a first start),
// and a start with nothing to write leaves the file as it found it.
TEST(ProgramProcess, AHugeLineInTheSettingsFileNeitherHoldsUpTheWindowNorIsLost) {
  // The program's own processor time, which a busy machine does not stretch: a start of a few
  // files takes about a second of it, the first one here also copies the 50 MB file once and
  // writes it twice (under a second more; a few times that under the sanitizers). A start that
  // decodes the line at each read, or rewrites the file for each value it sets, takes minutes.
  constexpr qint64 kBoundMs = 60000;
  StartFolders folders;
  ASSERT_TRUE(folders.made());
  const QString& data = folders.data;
  const QString& music = folders.music;
  const QString& runtime = folders.runtime;
  constexpr int kFew = 3;
  for (int i = 1; i <= kFew; ++i) ASSERT_NO_FATAL_FAILURE(writeTrack(music + QStringLiteral("%1.mp3").arg(i), i));
  const QString settings = data + QStringLiteral("/vexo.ini");
  const QByteArray damaged = "junk=" + QByteArray(50 << 20, 'x') + "\r\n[lastview]\r\ntreeviewnode=All\r\n" +
                             "[Musicfolders]\r\nfolder 0=" + music.toUtf8() + "\r\n";
  {
    QFile ini(settings);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ASSERT_EQ(ini.write(damaged), damaged.size());
  }
  auto settingsBytes = [&settings] {
    QFile ini(settings);
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
  };

  VirtualDisplay x;
  ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << qPrintable(x.errors());
  SettingsWrites writes(data);
  ASSERT_TRUE(writes.watching());
  // The second start writes the count of the first one's library; the third has nothing to write.
  QByteArray before;
  for (const char* start : {"first start", "second start", "third start"}) {
    SCOPED_TRACE(start);
    const ProgramRun run = startVexo2(x.display(), data, runtime);
    ASSERT_TRUE(run.finished) << "no window within " << kStartTimeoutMs / 1000 << " s\n" << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("vexo2: %1 files listed").arg(kFew))) << qPrintable(run.output);
    EXPECT_LT(run.processorMs, kBoundMs) << "the start took " << run.processorMs << " ms of processor time";
    QMap<QString, int> written;
    ASSERT_TRUE(writes.take(written)) << "file events were lost";
    // A first start stores what it settled (the new library's path) before its scan, so a start
    // that ends during the scan has named its library, and the rest at its end.
    const int most = std::string(start) == "first start" ? 2 : 1;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
      EXPECT_LE(it.value(), most) << qPrintable(it.key()) << " was rewritten " << it.value() << " times by one start";
    const QByteArray now = settingsBytes();
    // The defaults and the library's path written after the lines that were there.
    EXPECT_TRUE(now.startsWith(damaged)) << "the settings file lost some of its first " << damaged.size() << " bytes";
    EXPECT_TRUE(now.contains("\r\ndatabase=db/vexodb.mdb\r\n")) << qPrintable(QString::fromUtf8(now.mid(damaged.size())));
    if (std::string(start) == "third start") {
      EXPECT_TRUE(now == before) << "a start with nothing to write changed the settings file";
    }
    before = now;
  }
}

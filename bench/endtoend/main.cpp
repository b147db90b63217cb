// Whole starts of the real vexo2: the program runs as a process on an Xvfb display of its own and
// is timed from the process start until it has shown its main window with the library loaded and
// closed it again (VEXO_QUIT_WHEN_LOADED). Each figure stands beside a bare baseline timed in the
// same run, on the same data, with a warm cache:
//   - the first scan of 10,000 generated MP3 files into an empty library, beside a TagLib loop
//     reading the same files' basic tags and audio properties (goal: at most 1.5x);
//   - a second start with nothing changed, showing all tracks, beside a plain Qt program doing a
//     bare walk of the music folder and the bare all-tracks select into a listed window (goal: at
//     most 1.5x; the walk and select alone are printed too);
//   - the peak memory (VmHWM, read as the process exits) of a start listing all 100,000 tracks of
//     a generated library (rows naming files that are there, and the count vexo2 lists checked),
//     beside an empty window's (goal: at most 150 MB more);
//   - a start on an empty library, beside a plain Qt program showing an empty main window (goal:
//     at most 1.5x).
// The runs are interleaved in a random order; the program closes with one line per goal, each
// from the medians of the same run.
// The music folder (lame-encoded audio, ID3v2.3 tags, about 380 MB) is generated into a temporary
// folder removed when the program ends; with VEXO_BENCH_MUSIC naming a folder it is generated
// there once and reused by later runs.

#include "bench/common/BareSelect.h"
#include "bench/common/BriefRun.h"
#include "bench/common/BareWalk.h"
#include "bench/common/EncodedClips.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "tests/library/GeneratedMp3.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kFiles = 10000;
constexpr int kLibraryRows = 100000;
constexpr int kStandInFiles = 1000;  // the files the 100,000 rows name, in turn
constexpr int kClipSeconds = 3;
constexpr int kRunTimeoutSeconds = 600;
// The user named on vexo2's command line, so its statistics table is known here.
const char* const kUser = "bench";
const char* const kAllTracks = "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ";

// ---- the display ------------------------------------------------------------------------------

// One Xvfb on a free display for every start of the run; stopped at exit.
class Xvfb {
public:
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // ":n", or empty (with a message) when Xvfb did not come up.
  const std::string& display() {
    if (pid_ < 0) start();
    return display_;
  }

private:
  void start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never left behind by a bench that is interrupted
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
      return;
    }
    display_ = ":" + number;
  }

  pid_t pid_ = -1;
  std::string display_;
};

Xvfb& xvfb() {
  static Xvfb x;
  return x;
}

// ---- one start of vexo2 ---------------------------------------------------------------------------

struct Start {
  bool ok = false;       // exited with 0: the window was shown with the library loaded
  double seconds = 0;    // from fork to the reaped exit
  long peakKb = 0;       // VmHWM just before the exit (traced starts only)
  int listed = -1;       // the files its list showed, as vexo2 prints them; -1 when it did not say
  std::string failure;
};

long vmHwmKb(pid_t pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

// Runs program (vexo2 unless given) on root until it exits. traceMemory reads its VmHWM at the
// exit through ptrace, when the address space is still whole; the timing starts never run traced.
Start startProgram(const QString& root, bool traceMemory, std::vector<std::string> args) {
  Start result;
  const std::string display = xvfb().display();
  if (display.empty()) {
    result.failure = "no display";
    return result;
  }
  // Everything the child needs is built before the fork.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (name != "DISPLAY" && name != "QT_QPA_PLATFORM" && name != "VEXO_ROOT" && name != "VEXO_QUIT_WHEN_LOADED" &&
        name != "WAYLAND_DISPLAY")
      env.push_back(var);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("VEXO_ROOT=" + root.toStdString());
  env.push_back("VEXO_QUIT_WHEN_LOADED=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string logPath = (root + QStringLiteral("run.log")).toStdString();
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(log, 1);
    dup2(log, 2);
    if (traceMemory && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(log);
  if (pid < 0) {
    result.failure = "fork failed";
    return result;
  }

  // A start that hangs (a message box nobody answers) is ended after the timeout.
  std::mutex m;
  std::condition_variable done;
  bool reaped = false, killed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!done.wait_for(lock, std::chrono::seconds(kRunTimeoutSeconds), [&] { return reaped; })) {
      killed = true;
      kill(pid, SIGKILL);
    }
  });

  int status = 0;
  if (traceMemory) {
    waitpid(pid, &status, 0);  // stopped at its exec
    if (WIFSTOPPED(status)) {
      const long options = PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options));
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
      while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        long signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
          result.peakKb = vmHwmKb(pid);
        else if (status >> 16 == 0)
          signal = WSTOPSIG(status);  // a signal for the program: passed on
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
      }
    }
  } else {
    waitpid(pid, &status, 0);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  {
    std::lock_guard lock(m);
    reaped = true;
  }
  done.notify_one();
  watchdog.join();

  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  QFile output(QString::fromStdString(logPath));
  if (output.open(QIODevice::ReadOnly))
    for (const QByteArray& line : output.readAll().split('\n'))
      if (line.startsWith("vexo2: ") && line.endsWith(" files listed")) result.listed = line.split(' ').at(1).toInt();
  if (!result.ok) {
    const std::string name = args.front().substr(args.front().rfind('/') + 1);
    result.failure = killed ? name + " hung and was killed"
                     : WIFEXITED(status) ? name + " exited with " + std::to_string(WEXITSTATUS(status))
                                         : name + " died of signal " + std::to_string(WTERMSIG(status));
    QFile logFile(QString::fromStdString(logPath));
    if (logFile.open(QIODevice::ReadOnly)) result.failure += ": " + logFile.readAll().right(600).toStdString();
  }
  return result;
}

Start startVexo(const QString& root, bool traceMemory) { return startProgram(root, traceMemory, {VEXO_PROGRAM, kUser}); }

// ---- data -------------------------------------------------------------------------------------------

// A folder for vexo2 to start in: an empty library (the template), the settings that start it
// without the first-run setup window, music (when given) as its one music folder, and the
// all-tracks view as its last view.
QString makeRoot(const QString& root, const QString& music, bool checkForNewFiles) {
  QDir(root).removeRecursively();
  QDir().mkpath(root + QStringLiteral("db"));
  const QString library = root + QStringLiteral("db/vexodb.mdb");
  if (!bench::copyTemplate(library)) return {};
  QFile ini(root + QStringLiteral("vexo.ini"));
  if (!ini.open(QIODevice::WriteOnly)) return {};
  QString text = QStringLiteral("[options]\r\ndatabase=%1\r\ncheckfornewfiles=%2\r\n")
                     .arg(library)
                     .arg(checkForNewFiles ? 1 : 0);
  if (!music.isEmpty()) text += QStringLiteral("[Musicfolders]\r\nfolder 0=%1\r\n").arg(music);
  text += QStringLiteral("[lastview]\r\ntreeviewnode=All\r\n");
  ini.write(text.toUtf8());
  return library;
}

int rowCount(const QString& library) {
  sqlite3* h = nullptr;
  int n = -1;
  if (sqlite3_open(library.toUtf8().constData(), &h) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "select count(*) from mytable", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return n;
}

// The generated music folder: 250 artists with 4 albums of 10 tracks each, nested as a collection
// is; 3 seconds of lame-encoded audio per file (a third VBR with its Xing header, the rest CBR
// 128 kbit/s), an ID3v2.3 tag with artist, title, album, year, genre and track, every other file
// also an ID3v1 tag.
struct MusicFolder {
  QString path;
  std::vector<std::string> files;  // sorted
  QString error;

  MusicFolder() {
    const QString kept = qEnvironmentVariable("VEXO_BENCH_MUSIC");
    if (kept.isEmpty()) {
      temporary_ = std::make_unique<QTemporaryDir>();
      if (!temporary_->isValid()) {
        error = QStringLiteral("cannot make a temporary folder: ") + temporary_->errorString();
        return;
      }
      path = temporary_->filePath(QStringLiteral("music/"));
      std::fprintf(stderr, "generating %d MP3 files in %s (removed at the end)\n", kFiles, qPrintable(path));
      if (!generate()) return;
    } else {
      const QString name = QStringLiteral("/music-%1x%2s").arg(kFiles).arg(kClipSeconds);
      path = kept + name + u'/';
      const QString stamp = kept + name + QStringLiteral(".complete");
      if (!QFile::exists(stamp)) {
        std::fprintf(stderr, "generating %d MP3 files in %s (kept for later runs)\n", kFiles, qPrintable(path));
        QDir(path).removeRecursively();
        if (!generate()) return;
        QFile(stamp).open(QIODevice::WriteOnly);
      }
      incomplete_ = "the kept music folder is incomplete: delete " + stamp + " and run again";
    }
    QDirIterator it(path, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(QFile::encodeName(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    if (files.size() != size_t(kFiles))
      error = incomplete_.isEmpty() ? QStringLiteral("the music folder is incomplete") : incomplete_;
    // The cache warm for every side: each file read once.
    for (const std::string& f : files) {
      QFile file(QString::fromStdString(f));
      if (file.open(QIODevice::ReadOnly)) benchmark::DoNotOptimize(file.readAll().size());
    }
  }

  bool generate() {
    QTemporaryDir work;
    const QString wav = work.filePath(QStringLiteral("tone.wav"));
    QFile w(wav);
    if (!w.open(QIODevice::WriteOnly)) return false;
    w.write(bench::toneWav(kClipSeconds));
    w.close();
    const QByteArray cbr = bench::encodeWithLame(wav, {"-b", "128"}, work.filePath(QStringLiteral("cbr.mp3")));
    const QByteArray vbr = bench::encodeWithLame(wav, {"-V", "4"}, work.filePath(QStringLiteral("vbr.mp3")));
    if (cbr.isEmpty() || vbr.isEmpty()) {
      error = QStringLiteral("lame is needed to generate the music folder");
      return false;
    }
    static const char* const genres[] = {"Rock", "Pop", "Jazz", "Blues", "Country", "Classical",
                                         "Electronic", "Folk", "Hip-Hop", "Metal", "Reggae", "Soul"};
    for (int i = 0; i < kFiles; ++i) {
      const int album = i / 10, artist = album % 250;
      testing_support::Mp3Tags t;
      t.artist = QStringLiteral("Artist %1").arg(artist, 3, 10, QLatin1Char('0'));
      t.album = QStringLiteral("Album %1").arg(album, 4, 10, QLatin1Char('0'));
      t.title = QStringLiteral("Title %1").arg(i);
      t.year = QString::number(1960 + album % 60);
      t.genre = QString::fromLatin1(genres[artist % 12]);
      t.track = QString::number(i % 10 + 1);
      t.frames = 0;
      QByteArray bytes = testing_support::makeMp3(t) + (i % 3 == 0 ? vbr : cbr);
      if (i % 2 == 0) {
        t.withV1 = true;
        bytes += testing_support::makeMp3(t).right(128);
      }
      const QString file = path + QStringLiteral("%1/%2/%3 %4.mp3")
                                      .arg(t.artist, t.album)
                                      .arg(i % 10 + 1, 2, 10, QLatin1Char('0'))
                                      .arg(t.title);
      QDir().mkpath(QFileInfo(file).absolutePath());
      QFile f(file);
      if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        error = QStringLiteral("cannot write ") + file;
        return false;
      }
    }
    return true;
  }

private:
  std::unique_ptr<QTemporaryDir> temporary_;  // the folder when none is named to keep it
  QString incomplete_;
};

MusicFolder& music() {
  static MusicFolder m;
  return m;
}

QTemporaryDir& work() {
  static QTemporaryDir dir;
  return dir;
}

// The folder of the second starts: vexo2 has scanned the music folder once and started once more.
const QString& secondStartRoot(std::string& failure) {
  static QString root;
  static std::string setupFailure;
  if (root.isEmpty() && setupFailure.empty()) {
    const QString candidate = work().filePath(QStringLiteral("second/"));
    const QString library = makeRoot(candidate, music().path, true);
    for (int i = 0; i < 2 && setupFailure.empty(); ++i)
      if (const Start s = startVexo(candidate, false); !s.ok) setupFailure = s.failure;
    if (setupFailure.empty() && rowCount(library) != kFiles) setupFailure = "the first scan did not add every file";
    if (setupFailure.empty()) root = candidate;
  }
  failure = setupFailure;
  return root;
}

// The tracks a memory start lists: all of the full library, none of the empty one.
int listedRows(bool full) { return full ? kLibraryRows : 0; }

// A start that did not list what it was to list measures something else.
std::string listingFailure(const Start& s, bool full) {
  if (s.listed == listedRows(full)) return {};
  return "vexo2 listed " + std::to_string(s.listed) + " of " + std::to_string(listedRows(full)) + " tracks";
}

// The folders of the memory starts: 100,000 generated rows (naming stand-in files in turn, which
// the list shows; nothing is scanned), or none; each started once already, so the user's
// statistics rows exist.
const QString& memoryRoot(bool full, std::string& failure) {
  static std::map<bool, QString> roots;
  static std::map<bool, std::string> setupFailures;
  if (!roots.count(full) && !setupFailures.count(full)) {
    const QString root = work().filePath(full ? QStringLiteral("full/") : QStringLiteral("empty/"));
    // A music folder named, as a user's later start finds it (a start with none asks for one).
    const QString music = root + QStringLiteral("music/");
    const QString library = makeRoot(root, music, false);
    if (!QDir().mkpath(music)) setupFailures[full] = "cannot make the music folder";
    if (full) {
      if (!bench::writeStandInFiles(music, kStandInFiles)) setupFailures[full] = "cannot write the stand-in files";
      const std::string folder = music.toStdString();
      sqlite3* h = nullptr;
      sqlite3_open(library.toUtf8().constData(), &h);
      bench::insertTracks(h, kLibraryRows,
                          [&](int i) { return folder + std::to_string(i % kStandInFiles) + " Some Title.mp3"; });
      sqlite3_close(h);
    }
    if (!setupFailures.count(full)) {
      const Start s = startVexo(root, false);
      if (!s.ok)
        setupFailures[full] = s.failure;
      else if (const std::string wrong = listingFailure(s, full); !wrong.empty())
        setupFailures[full] = wrong;
      else
        roots[full] = root;
    }
  }
  failure = setupFailures.count(full) ? setupFailures[full] : std::string();
  return roots[full];
}

bool haveMusic(benchmark::State& state) {
  if (!music().error.isEmpty()) state.SkipWithError(qPrintable(music().error));
  return music().error.isEmpty();
}

// The folder of the second starts, or empty with the benchmark marked failed.
QString secondStartRootFor(benchmark::State& state) {
  if (!haveMusic(state)) return {};
  std::string failure;
  const QString root = secondStartRoot(failure);
  if (root.isEmpty()) state.SkipWithError(failure.c_str());
  return root;
}

// One start of vexo2 as the iteration's time; false, with the benchmark marked failed, when it
// did not show its window with the library loaded.
bool timedStart(benchmark::State& state, const QString& root) {
  const Start s = startVexo(root, false);
  state.SetIterationTime(s.seconds);
  if (!s.ok) state.SkipWithError(s.failure.c_str());
  return s.ok;
}

// ---- the benchmarks ------------------------------------------------------------------------------

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TagLibLoop(benchmark::State& state) {
  if (!haveMusic(state)) return;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    size_t total = 0, read = 0;
    for (const std::string& f : music().files) {
      TagLib::FileRef ref(f.c_str(), true, TagLib::AudioProperties::Average);
      if (ref.isNull() || !ref.tag() || !ref.audioProperties()) continue;
      const TagLib::Tag* tag = ref.tag();
      total += tag->artist().size() + tag->title().size() + tag->album().size() + tag->year() + tag->genre().size() +
               tag->track() + ref.audioProperties()->lengthInMilliseconds() + ref.audioProperties()->bitrate();
      ++read;
    }
    state.SetIterationTime(secondsSince(t0));
    benchmark::DoNotOptimize(total);
    if (read != music().files.size()) state.SkipWithError("TagLib could not read every file");
  }
}

void BM_Vexo2FirstScan(benchmark::State& state) {
  if (!haveMusic(state)) return;
  const QString root = work().filePath(QStringLiteral("first/"));
  // One untimed scan first, so the program and its libraries are as warm as the files.
  static const bool warmedUp = !makeRoot(root, music().path, true).isEmpty() && startVexo(root, false).ok;
  if (!warmedUp) {
    state.SkipWithError("the untimed first scan failed");
    return;
  }
  for (auto _ : state) {
    const QString library = makeRoot(root, music().path, true);
    if (!timedStart(state, root)) break;
    if (rowCount(library) != kFiles) {
      state.SkipWithError("the first scan did not add every file");
      break;
    }
  }
}

// What the second start at least has to do: look at every file of the music folder (no stat,
// the walk's own entry types) and read every row of the all-tracks view.
void BM_WalkAndSelect(benchmark::State& state) {
  const QString root = secondStartRootFor(state);
  if (root.isEmpty()) return;
  const std::string library = (root + QStringLiteral("db/vexodb.mdb")).toStdString();
  const std::string folder = music().path.toStdString();
  std::vector<std::string> found;
  QVector<RecordInfo> records;
  QVector<QString> files;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bench::bareWalk(folder, found);
    sqlite3* h = nullptr;
    sqlite3_open_v2(library.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    const int rows = bench::bareSelect(h, kAllTracks, records, files, kFiles);
    sqlite3_close(h);
    state.SetIterationTime(secondsSince(t0));
    if (found.size() != size_t(kFiles) || rows != kFiles) {
      state.SkipWithError("the walk or the select missed files");
      break;
    }
  }
}

// The same work in a plain Qt program: its window shown with every row listed, after the walk.
void BM_BareWindowSecondStart(benchmark::State& state) {
  const QString root = secondStartRootFor(state);
  if (root.isEmpty()) return;
  const std::string library = (root + QStringLiteral("db/vexodb.mdb")).toStdString();
  for (auto _ : state) {
    const Start s = startProgram(root, false, {VEXO_BARE_WINDOW, library, music().path.toStdString(), std::to_string(kFiles)});
    state.SetIterationTime(s.seconds);
    if (!s.ok) {
      state.SkipWithError(s.failure.c_str());
      break;
    }
  }
}

void BM_Vexo2SecondStart(benchmark::State& state) {
  const QString root = secondStartRootFor(state);
  if (root.isEmpty()) return;
  for (auto _ : state)
    if (!timedStart(state, root)) break;
  if (rowCount(root + QStringLiteral("db/vexodb.mdb")) != kFiles) state.SkipWithError("the library changed");
}

void peakMemory(benchmark::State& state, bool full) {
  std::string failure;
  const QString root = memoryRoot(full, failure);
  if (root.isEmpty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    const Start s = startVexo(root, true);
    state.SetIterationTime(s.seconds);
    peak = s.peakKb;
    const std::string failure = !s.ok ? s.failure : peak == 0 ? "no VmHWM read at the exit" : listingFailure(s, full);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
  }
  state.counters["VmHWM_MB"] = peak / 1024.0;
}

void BM_Vexo2EmptyWindowMemory(benchmark::State& state) { peakMemory(state, false); }

// The baseline of a start on an empty library: a plain Qt program that shows an empty main
// window and exits.
void BM_BareEmptyWindow(benchmark::State& state) {
  const QString root = work().filePath(QStringLiteral("bare-empty/"));
  QDir().mkpath(root);
  for (auto _ : state) {
    const Start s = startProgram(root, false, {VEXO_BARE_WINDOW});
    state.SetIterationTime(s.seconds);
    if (!s.ok) {
      state.SkipWithError(s.failure.c_str());
      break;
    }
  }
}
void BM_Vexo2AllTracksMemory(benchmark::State& state) { peakMemory(state, true); }

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// How many whole runs a benchmark makes: one in a brief run.
int runsOf(int runs) { return bench_common::briefRun() ? 1 : runs; }

// Each repetition is one whole run; the median and the minimum are reported.
#define WHOLE_RUNS(name, runs)                                                                                  \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(runsOf(runs))-> \
      ComputeStatistics("min", minimum)

WHOLE_RUNS(BM_TagLibLoop, 5);
WHOLE_RUNS(BM_Vexo2FirstScan, 3);
WHOLE_RUNS(BM_WalkAndSelect, 5);
WHOLE_RUNS(BM_BareWindowSecondStart, 5);
WHOLE_RUNS(BM_Vexo2SecondStart, 5);
WHOLE_RUNS(BM_Vexo2EmptyWindowMemory, 5);
WHOLE_RUNS(BM_Vexo2AllTracksMemory, 3);
WHOLE_RUNS(BM_BareEmptyWindow, 5);

// Keeps the median and the minimum of each benchmark (milliseconds) and its peak memory for the
// side-by-side summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  struct Figures {
    double median = 0, min = 0, peakMb = 0;
  };
  std::map<std::string, Figures> figures;

  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      if (r.aggregate_name == "median") {
        figures[name].median = r.GetAdjustedRealTime();
        if (r.counters.count("VmHWM_MB")) figures[name].peakMb = r.counters.at("VmHWM_MB");
      }
      if (r.aggregate_name == "min") figures[name].min = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printSideBySide(const char* what, const std::string& program, const char* baselineName,
                       const std::string& baseline, double goal) {
    if (!figures.count(program) || !figures.count(baseline)) return;
    const Figures& p = figures[program];
    const Figures& b = figures[baseline];
    std::printf("%-32s vexo2 %9.1f ms (min %9.1f)   %-15s %8.1f ms (min %8.1f)   ratio %5.2f (goal at most %.1f)\n",
                what, p.median, p.min, baselineName, b.median, b.min, b.median > 0 ? p.median / b.median : 0.0, goal);
  }

  void printSummary() {
    std::printf("\nvexo2 whole starts under Xvfb beside bare baselines (medians; %d files, %d-row library)\n", kFiles,
                kLibraryRows);
    printSideBySide("first scan into an empty library", "BM_Vexo2FirstScan", "TagLib loop", "BM_TagLibLoop", 1.5);
    printSideBySide("second start, nothing changed", "BM_Vexo2SecondStart", "walk + select", "BM_WalkAndSelect", 1.5);
    printSideBySide("second start, nothing changed", "BM_Vexo2SecondStart", "bare Qt window", "BM_BareWindowSecondStart", 1.5);
    printSideBySide("start on an empty library", "BM_Vexo2EmptyWindowMemory", "empty Qt window", "BM_BareEmptyWindow", 1.5);
    const std::string empty = "BM_Vexo2EmptyWindowMemory", full = "BM_Vexo2AllTracksMemory";
    if (figures.count(empty) && figures.count(full)) {
      const double e = figures[empty].peakMb, f = figures[full].peakMb;
      std::printf("%-32s all %d tracks listed %.1f MB   empty window %.1f MB   %.1f MB more (goal at most 150 MB)\n",
                  "peak memory (VmHWM)", kLibraryRows, f, e, f - e);
      std::printf("%-32s all %d tracks listed %.1f ms   empty window %.1f ms\n", "their whole starts", kLibraryRows,
                  figures[full].median, figures[empty].median);
    }
  }

  double median(const std::string& name) { return figures.count(name) ? figures[name].median : 0; }

  void printGoals() {
    bench_common::printGoal("first scan end to end over a TagLib loop", median("BM_Vexo2FirstScan"),
                            median("BM_TagLibLoop"), 1.5);
    bench_common::printGoal("second start end to end over a bare Qt window", median("BM_Vexo2SecondStart"),
                            median("BM_BareWindowSecondStart"), 1.5);
    bench_common::printGoal("start with an empty library over an empty Qt window", median("BM_Vexo2EmptyWindowMemory"),
                            median("BM_BareEmptyWindow"), 1.5);
    const std::string empty = "BM_Vexo2EmptyWindowMemory", full = "BM_Vexo2AllTracksMemory";
    const bool both = figures.count(empty) && figures.count(full) && figures[empty].peakMb > 0 && figures[full].peakMb > 0;
    bench_common::printGoal("MB of peak memory over an empty window with all tracks listed",
                            both ? figures[full].peakMb - figures[empty].peakMb : 0.0, 150.0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench_common::InterleavedArgs args(argc, argv, 5);
  benchmark::Initialize(&args.argc, args.argv);
  if (benchmark::ReportUnrecognizedArguments(args.argc, args.argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  reporter.printGoals();
  return 0;
}

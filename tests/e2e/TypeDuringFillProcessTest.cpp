// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real keys and clicks
// (xdotool): in a library of 1,150 tracks, a key in the tree onto "All", then at once a click in
// the quick-search box, its text selected and replaced by a search typed, and Enter. Some tries
// start the whole library's view first for certain (Enter on "All", or the keys' rest that shows
// it), so what follows comes while it fills; others click while the view still waits; others go
// at their own pace, 0 to 300 ms between the steps or at a person's typing speed. Every try ends
// with exactly the search typed: the list shows its one file, the status bar agrees, and the
// tree's view shows only when it was asked for.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/FreePointer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Tracks in the library: "All" lists over 1,000 rows, a fill that lets window events run.
constexpr int kTracks = 1150;
constexpr int kTimeoutMs = 60000;
// The quick-search box in the window: at its left, below the menu bar and the toolbar.
constexpr int kSearchBoxX = 60;
constexpr int kSearchBoxY = 65;
// A person typing: the time between two keys.
constexpr int kHumanKeyMs = 150;
// vexo2 counts as done with what it was given once it has hardly worked for this long, well past
// the tree keys' rest (a quarter of a second), so a view left waiting would have shown by then.
constexpr int kQuietMs = 600;
// ... after a view shown at once, with nothing left waiting, this long.
constexpr int kSettledMs = 300;
// ... and as never going to show the result once it has hardly worked for this long.
constexpr int kGivenUpMs = 2000;
// Processor time vexo2 may take for one try before it counts as working without end (ticks).
constexpr qint64 kWorkTicks = 6000;

using testing_support::cpuTicks;
using testing_support::iniValue;

// Waits until done() holds, or vexo2 has hardly worked (under a twentieth of a processor) for a
// span of quietMs, or it has worked on for kWorkTicks; whether done() holds. A busy machine makes
// vexo2 slower, never quiet while it has work.
template <class Done>
bool waitUnlessQuiet(qint64 pid, Done done, int quietMs) {
  const qint64 first = cpuTicks(pid);
  qint64 spanStart = first;
  QElapsedTimer span;
  span.start();
  while (!done()) {
    QThread::msleep(10);
    const qint64 now = cpuTicks(pid);
    if (now < 0 || now - first > kWorkTicks) return done();
    if (span.elapsed() < quietMs) continue;
    if ((now - spanStart) * 10 * 20 < span.elapsed()) return done();
    spanStart = now;
    span.restart();
  }
  return true;
}

// Waits until vexo2 has hardly worked for quietMs: what it was given is done.
void waitQuiet(qint64 pid, int quietMs = kQuietMs) {
  waitUnlessQuiet(pid, [] { return false; }, quietMs);
}

// The state letter of the process in /proc ('T' while stopped).
char processState(qint64 pid) {
  const QByteArray line = testing_support::fileText(QStringLiteral("/proc/%1/stat").arg(pid)).toLatin1();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

// vexo2 held still (SIGSTOP) while it lives, as a busy machine may hold it: the keys and clicks
// made meanwhile wait in its queue and reach it together once it goes on, in the order made.
class Held {
public:
  explicit Held(qint64 pid) : pid_(pid) {
    ::kill(pid_, SIGSTOP);
    for (int i = 0; i < 5000 && processState(pid_) != 'T'; ++i) QThread::msleep(1);
  }
  ~Held() { ::kill(pid_, SIGCONT); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

private:
  qint64 pid_;
};

// The files named by the automatic playlists written under the data folder, by file name, each
// once: what the list shows.
QStringList listedFiles(const QString& data) {
  QStringList files;
  for (const QString& list : testing_support::autoPlaylists(data))
    for (const QString& line : testing_support::fileText(list).split(u'\n'))
      if (line.trimmed().endsWith(QLatin1String(".mp3"))) files << QFileInfo(line.trimmed()).fileName();
  files.removeDuplicates();
  return files;
}

void removePlaylists(const QString& data) {
  for (const QString& list : testing_support::autoPlaylists(data)) QFile::remove(list);
}

// The last text a status panel took in the log's lines; "(none)" when it took none.
QString lastPanelText(const QStringList& lines, int panel) {
  const QString lead = QString::number(panel) + QStringLiteral(": ");
  for (qsizetype i = lines.size() - 1; i >= 0; --i)
    if (lines[i].startsWith(lead)) return lines[i].mid(lead.size());
  return QStringLiteral("(none)");
}

// How a try goes after the key in the tree onto "All" (Down, with Enter the view at once).
enum class Pace {
  Held,       // vexo2 held while the keys and the click are made: it gets them all at once
  Free,       // the steps at their own pace, `delay` seconds apart
  AfterView,  // the click once the keys' rest has passed and the view has begun
};

struct Try {
  const char* name;
  Pace pace;
  bool enter;         // Enter after Down: "All" is shown at once
  const char* delay;  // seconds between the steps (Free)
  bool human;         // the search typed at a person's speed (after vexo2 goes on, when held)
  const char* view;   // the last view after the try: "All" when shown, "NewFiles" when dropped, "" either
};

}  // namespace

TEST(TypeDuringFillProcess, AKeyInTheTreeThenASearchTypedAtOnceShowsTheTypedSearchEveryTime) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  // What the list shows is saved as an automatic playlist, so the test can read it.
  testing_support::BigLibrary big;
  const QString failed = big.prepare(desktop, kTracks - 5,
                                     QStringLiteral("[options]\nAutoSavePlaylists=1\nplaynonratedsongs=0\n"), kTimeoutMs);
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  const QString& data = big.data;
  const QString& ini = big.ini;
  // Beside 2.mp3 and 3.mp3, files whose names hold the searches typed but their last key: a
  // search that lost its last keys lists them too.
  for (const char* decoy : {"2.mpx.mp3", "3.mpx.mp3"}) {
    const QString file = big.music + QString::fromLatin1(decoy);
    ASSERT_TRUE(QFile::copy(big.music + QStringLiteral("1.mp3"), file));
    ASSERT_TRUE(testing_support::addLibraryRows(big.library, file, 1));
  }
  ASSERT_EQ(testing_support::libraryCount(big.library), kTracks);
  const QString statusLog = big.temp.filePath(QStringLiteral("status.log"));

  QProcess vexo2;
  QProcessEnvironment env = big.environment(desktop);
  env.insert(QStringLiteral("VEXO_STATUS_LOG"), statusLog);
  testing_support::dieWithParent(vexo2);
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
  ASSERT_TRUE(vexo2.waitForStarted(10000));
  const qint64 pid = vexo2.processId();
  testing_support::MainWindowOnScreen mainWindow;
  ASSERT_TRUE(testing_support::waitFor([&] { return mainWindow.find(desktop, QString::number(pid)); }, kTimeoutMs))
      << "the main window did not come up\n" << vexo2.readAll().toStdString();
  waitQuiet(pid);
  const QString& window = mainWindow.id;
  testing_support::FreePointer pointer(desktop.display());
  const auto alive = [&] { return !vexo2.waitForFinished(0) && vexo2.state() == QProcess::Running; };
  const auto lastView = [&] { return iniValue(ini, QStringLiteral("lastview"), QStringLiteral("treeviewnode")); };
  const auto click = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                       QString::number(y), QStringLiteral("click"), QStringLiteral("1")};
  };
  // The tree's left column below its last root: a click there gives the tree the keyboard and
  // shows no view.
  const QStringList inTree = click(60, mainWindow.height * 55 / 100);

  const Try tries[] = {
      {"held: Down and Enter, the click and the search", Pace::Held, true, "0", false, "All"},
      {"held: Down, the click and the search", Pace::Held, false, "0", false, "NewFiles"},
      {"held: Down and the click, the search typed by a person", Pace::Held, false, "0", true, "NewFiles"},
      {"held: Down, Enter and the click, the search typed by a person", Pace::Held, true, "0", true, "All"},
      {"Down, then each step at once", Pace::Free, false, "0", false, ""},
      {"Down, then each step after 0.1 s", Pace::Free, false, "0.1", false, ""},
      {"Down, then each step after 0.2 s", Pace::Free, false, "0.2", false, ""},
      {"Down, then each step after 0.3 s", Pace::Free, false, "0.3", false, ""},
      {"Down and Enter, then each step at once", Pace::Free, true, "0", false, "All"},
      {"Down and Enter, then each step after 0.1 s", Pace::Free, true, "0.1", false, "All"},
      {"Down, the click at once, the search typed by a person", Pace::Free, false, "0", true, ""},
      {"Down, the click as the view begins", Pace::AfterView, false, "0", false, "All"},
  };
  int n = 0;
  for (const Try& t : tries) {
    const QString typed = QStringLiteral("%1.mp3").arg(++n % 2 ? 2 : 3);
    SCOPED_TRACE(std::string(t.name) + ", typed " + typed.toStdString());
    // The tree on its first root, whose view (none) is shown.
    desktop.xdotool(inTree);
    ASSERT_TRUE(pointer.waitFree()) << "the click never got through";
    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUnlessQuiet(pid, [&] { return lastView() == QLatin1String("NewFiles"); }, kGivenUpMs));
    waitQuiet(pid, kSettledMs);
    removePlaylists(data);
    const qsizetype statusBefore = testing_support::fileText(statusLog).size();

    QStringList toAll{QStringLiteral("key"), QStringLiteral("Down")};
    if (t.enter) toAll << QStringLiteral("Return");
    // The box's text selected and replaced by the search, and Enter.
    QStringList search{QStringLiteral("key")};
    if (t.human) search << QStringLiteral("--delay") << QString::number(kHumanKeyMs);
    search << QStringLiteral("ctrl+a");
    for (const QChar c : typed) search << (c == u'.' ? QStringLiteral("period") : QString(c));
    search << QStringLiteral("Return");
    switch (t.pace) {
      case Pace::Held: {
        {
          const Held held(pid);
          desktop.xdotool(toAll + click(kSearchBoxX, kSearchBoxY));
          ASSERT_TRUE(pointer.waitFree()) << "the click never got through";
          if (!t.human) desktop.xdotool(search);
        }
        if (t.human) desktop.xdotool(search);
        break;
      }
      case Pace::Free: {
        const QStringList pause{QStringLiteral("sleep"), QString::fromLatin1(t.delay)};
        desktop.xdotool(toAll + pause + click(kSearchBoxX, kSearchBoxY));
        ASSERT_TRUE(pointer.waitFree()) << "the click never got through";
        search.insert(search.size() - 1, QStringLiteral("sleep"));
        search.insert(search.size() - 1, QString::fromLatin1(t.delay));
        search.insert(search.size() - 1, QStringLiteral("key"));
        desktop.xdotool(pause + search);
        break;
      }
      case Pace::AfterView: {
        desktop.xdotool(toAll);
        ASSERT_TRUE(waitUnlessQuiet(pid, [&] { return lastView() == QLatin1String("All"); }, kGivenUpMs))
            << "the keys' rest passed and the view never began";
        desktop.xdotool(click(kSearchBoxX, kSearchBoxY));
        ASSERT_TRUE(pointer.waitFree()) << "the click never got through";
        desktop.xdotool(search);
        break;
      }
    }

    const bool shown = waitUnlessQuiet(pid, [&] { return !listedFiles(data).isEmpty() || !alive(); }, kGivenUpMs);
    ASSERT_TRUE(alive()) << "vexo2 died\n" << vexo2.readAll().toStdString();
    // Nothing that waited replaces the search afterwards.
    waitQuiet(pid);
    if (!shown) desktop.saveScreen(QStringLiteral("type-during-fill-%1").arg(n));  // with VEXO_SCREENSHOTS
    const QStringList status = testing_support::fileText(statusLog).mid(statusBefore).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(shown) << "the search never ran; the status bar says " << lastPanelText(status, 1).toStdString();
    EXPECT_EQ(listedFiles(data).join(u' ').toStdString(), typed.toStdString()) << "what the list shows";
    EXPECT_EQ(lastPanelText(status, 1).toStdString(), "Display File 1 of 1");
    EXPECT_EQ(lastPanelText(status, 4).toStdString(), "1 Files.");
    if (*t.view) EXPECT_EQ(lastView().toStdString(), t.view) << "the tree's last view";
  }

  vexo2.kill();
  vexo2.waitForFinished(5000);
}

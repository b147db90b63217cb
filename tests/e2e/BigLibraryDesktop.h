#pragma once
// vexo2 on a desktop of its own (Xvfb and openbox) over a data folder whose library holds three
// generated files and many thousand more tracks of the first: the setting of the process tests
// that drive long fills of the list with real keys and clicks.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace testing_support {

// Waits up to ms for the predicate to hold, looking every 50 ms; whether it holds.
template <class Predicate>
bool waitFor(Predicate predicate, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!predicate() && waited.elapsed() < ms) QThread::msleep(50);
  return predicate();
}

struct BigLibrary {
  QTemporaryDir temp;
  QString data = temp.filePath(QStringLiteral("data"));
  QString music = temp.filePath(QStringLiteral("music/"));
  QString ini = data + QStringLiteral("/vexo.ini");
  QString library = data + QStringLiteral("/db/vexodb.mdb");

  // The environment vexo2 runs in on the desktop, over this data folder.
  QProcessEnvironment environment(const Desktop& desktop) const {
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    return env;
  }

  // Starts vexo2 on the desktop over this data folder, its output read with its errors.
  bool start(QProcess& vexo2, const Desktop& desktop) const {
    dieWithParent(vexo2);
    vexo2.setProcessEnvironment(environment(desktop));
    vexo2.setProcessChannelMode(QProcess::MergedChannels);
    vexo2.start(QStringLiteral(VEXO2_PROGRAM), {});
    return vexo2.waitForStarted(10000);
  }

  // music/1.mp3 to 3.mp3 by "Band"; settings naming the music folder, the last view a root that
  // shows none, and the test's own lines (settings); a first run of vexo2 that builds the
  // library; then `rows` more tracks of 1.mp3. Empty when all is ready, else what failed.
  QString prepare(const Desktop& desktop, int rows, const QString& settings, int timeoutMs) {
    if (!temp.isValid() || !QDir().mkpath(data) || !QDir().mkpath(music)) return QStringLiteral("no temporary folder");
    for (int i = 1; i <= 3; ++i) {
      Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Band");
      QFile f(music + QStringLiteral("%1.mp3").arg(i));
      if (!f.open(QIODevice::WriteOnly) || f.write(makeMp3(tags)) <= 0) return QStringLiteral("no music file");
    }
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QStringLiteral("[Musicfolders]\nfolder 0=%1\n[lastview]\ntreeviewnode=NewFiles\n%2").arg(music, settings).toUtf8()) <= 0)
      return QStringLiteral("no settings file");
    f.close();
    QProcessEnvironment once = environment(desktop);
    once.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    const ProcessOutcome first = runToEnd(QStringLiteral(VEXO2_PROGRAM), {}, once, timeoutMs);
    if (!first.finished || first.exitCode != 0) return QStringLiteral("the first run failed\n") + first.output;
    if (!addLibraryRows(library, music + QStringLiteral("1.mp3"), rows))
      return QStringLiteral("no statistics table, or the rows could not be added");
    return QString();
  }
};

// The automatic playlists vexo2 wrote under the data folder (what its list showed, when the
// settings ask for them).
inline QStringList autoPlaylists(const QString& data) {
  QStringList found;
  for (QDirIterator it(data + QStringLiteral("/playlists"), {QStringLiteral("*.m3u")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    found << it.next();
  return found;
}

// vexo2's main window on the desktop: its title names the build, and it is taller than the
// splash before it. False while it is not up.
struct MainWindowOnScreen {
  QString id;
  int width = 0;
  int height = 0;
  bool find(const Desktop& desktop, const QString& pid) {
    id = desktop
             .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                       QStringLiteral("--name"), QStringLiteral("BUILD")})
             .split(u'\n', Qt::SkipEmptyParts)
             .value(0);
    if (id.isEmpty()) return false;
    for (const QString& line :
         desktop.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(u'\n')) {
      if (line.startsWith(QStringLiteral("HEIGHT="))) height = line.mid(7).toInt();
      if (line.startsWith(QStringLiteral("WIDTH="))) width = line.mid(6).toInt();
    }
    return height > 300;
  }
};

}  // namespace testing_support

#pragma once
// vexo2's start-up as the start-up benchmarks time it: a data folder whose settings name its
// library and a music folder, as a user's later start finds them, and walk no music folder; and one
// whole start on it, from creating the main window to its first paint, then unloaded.

#include "core/AppGlobals.h"
#include "mainwindow/frmMain.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "platform/ui/ReportListView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace bench {

// Makes root a data folder with a library of rows tracks (db/vexodb.mdb) that opens on the
// all-tracks view, and answers its path with a trailing "/"; empty when it could not be made. Its
// music folder is music/ (a start with none named would ask for one). The list shows only rows
// whose file is there: the rows name files stand-in files in music/, in turn.
inline QString makeStartFolder(QTemporaryDir*& root, int rows = 0, int files = 1) {
  root = new QTemporaryDir;
  const QString base = root->path() + u'/';
  QDir().mkpath(base + QStringLiteral("db/backup"));
  const QString db = base + QStringLiteral("db/vexodb.mdb");
  if (!copyTemplate(base + QStringLiteral("db/backup/vexonewdb.mdb")) || !copyTemplate(db)) return {};
  const QString music = base + QStringLiteral("music/");
  if (!QDir().mkpath(music)) return {};
  if (rows > 0) {
    if (!writeStandInFiles(music, files)) return {};
    sqlite3* h = nullptr;
    if (sqlite3_open(db.toUtf8().constData(), &h) != SQLITE_OK) return {};
    const std::string folder = music.toStdString();
    insertTracks(h, rows, [&](int i) { return folder + std::to_string(i % files) + " Some Title.mp3"; });
    sqlite3_close(h);
  }
  QFile ini(base + QStringLiteral("vexo.ini"));
  if (!ini.open(QIODevice::WriteOnly)) return {};
  ini.write(("[options]\r\ncheckfornewfiles=0\r\ndatabase=" + db + "\r\n[Musicfolders]\r\nfolder 0=" + music +
             "\r\n[lastview]\r\ntreeviewnode=All\r\n")
                .toUtf8());
  return base;
}

// A first start on base and its unloading: it makes the statistics tables and writes the settings
// a start writes, as a user's later starts find them.
inline void firstStart(const QString& base) {
  qputenv("VEXO_ROOT", base.toUtf8());
  frmMain window;
  window.CommandLineArguments = {QStringLiteral("bench")};
  window.Form_Load();
  window.Form_Unload();
}

// One whole start on the data folder base: created, loaded, shown and painted with its rows
// listed (rows of them, when given), then unloaded.
inline void startOnce(benchmark::State& state, const QString& base, int rows = -1) {
  qputenv("VEXO_ROOT", base.toUtf8());
  app::MainWindowLoaded = false;
  frmMain window;
  window.CommandLineArguments = {QStringLiteral("bench")};
  window.Form_Load();
  if (!app::MainWindowLoaded) state.SkipWithError("start-up did not finish");
  window.show();
  QCoreApplication::processEvents();  // the list shows the rows it was given
  window.repaint();
  if (rows >= 0 && window.ListView1->itemCount() != rows) state.SkipWithError("the start did not list the library");
  window.Form_Unload();
}

}  // namespace bench

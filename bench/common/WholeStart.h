#pragma once
// vexo2's start-up as the start-up benchmarks time it: a data folder whose settings name its
// library and walk no music folder, and one whole start on it, from creating the main window to
// its first paint, then unloaded.

#include "core/AppGlobals.h"
#include "mainwindow/frmMain.h"
#include "bench/common/GeneratedTracks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <string>

namespace bench {

// Makes root a data folder with a library of rows tracks (db/vexodb.mdb, the files named by
// fileOf) and answers its path with a trailing "/"; empty when it could not be made.
inline QString makeStartFolder(QTemporaryDir*& root, int rows = 0,
                               const std::function<std::string(int)>& fileOf = {}) {
  root = new QTemporaryDir;
  const QString base = root->path() + u'/';
  QDir().mkpath(base + QStringLiteral("db/backup"));
  const QString db = base + QStringLiteral("db/vexodb.mdb");
  if (!copyTemplate(base + QStringLiteral("db/backup/vexonewdb.mdb")) || !copyTemplate(db)) return {};
  if (rows > 0) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.toUtf8().constData(), &h) != SQLITE_OK) return {};
    insertTracks(h, rows, fileOf);
    sqlite3_close(h);
  }
  QFile ini(base + QStringLiteral("vexo.ini"));
  if (!ini.open(QIODevice::WriteOnly)) return {};
  ini.write(("[options]\r\ncheckfornewfiles=0\r\ndatabase=" + db + "\r\n").toUtf8());
  return base;
}

// One whole start on the data folder base: created, loaded, shown and painted, then unloaded.
inline void startOnce(benchmark::State& state, const QString& base) {
  qputenv("VEXO_ROOT", base.toUtf8());
  app::MainWindowLoaded = false;
  frmMain window;
  window.CommandLineArguments = {QStringLiteral("bench")};
  window.Form_Load();
  if (!app::MainWindowLoaded) state.SkipWithError("start-up did not finish");
  window.show();
  window.repaint();
  QCoreApplication::processEvents();
  window.Form_Unload();
}

}  // namespace bench

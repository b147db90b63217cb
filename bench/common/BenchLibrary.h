#pragma once
// The library and the music folder most benchmarks start from.

#include "bench/common/GeneratedTracks.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bench {

// count stand-in files "<n> Some Title.mp3" in folder (which ends in '/'), n bytes over 4 KB
// each, so every file has its own size.
inline bool writeStandInFiles(const QString& folder, int count) {
  for (int f = 0; f < count; ++f) {
    QFile file(folder + QStringLiteral("%1 Some Title.mp3").arg(f));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QByteArray(4096 + f, 'x'));
  }
  return true;
}

// The library template copied to path and opened for the user "bench", with that user's
// statistics table.
inline bool openBenchLibrary(const QString& path) {
  if (!copyTemplate(path)) return false;
  app::UserName = QStringLiteral("bench");
  return modDB::Open_Database(path) && modDB::Create_UserTable(app::UserName);
}

}  // namespace bench

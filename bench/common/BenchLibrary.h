#pragma once
// The library and the music folder most benchmarks start from.

#include "bench/common/GeneratedTracks.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"

#include <QString>

namespace bench {

// The library template copied to path and opened for the user "bench", with that user's
// statistics table.
inline bool openBenchLibrary(const QString& path) {
  if (!copyTemplate(path)) return false;
  app::UserName = QStringLiteral("bench");
  return modDB::Open_Database(path) && modDB::Create_UserTable(app::UserName);
}

}  // namespace bench

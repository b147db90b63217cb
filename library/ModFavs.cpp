#include "library/ModFavs.h"

#include "core/AppGlobals.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"

namespace ModFavs {

void Setup_FavoriteArtistAlbum(const QString& kind) {
  const bool artist = kind == QLatin1String("Artist");
  if (!artist && kind != QLatin1String("Album")) return;
  const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
  // Ordered, so the nodes come in the same order whatever the engine. A failing query gives
  // no rows and so no nodes.
  const QString sql = QStringLiteral("SELECT distinct mytable.") + kind + QStringLiteral(" FROM mytable INNER JOIN ") +
                      stats + QStringLiteral(" ON mytable.ID = ") + stats + QStringLiteral(".ID  WHERE ") + stats +
                      QStringLiteral(".fav = 1 ORDER BY mytable.") + kind;
  const int n = modDB::Get_SQLResults(sql);
  const QString parent = QStringLiteral("Favorites\\") + kind;
  for (int i = 1; i <= n; ++i) {
    const RecordInfo& r = modDB::ResultRecords[i];
    const QString value = artist ? r.artist : r.album;
    if (!value.isEmpty()) library::browserHooks().addTreeValue(parent, value, value, 4);
  }
}

}  // namespace ModFavs

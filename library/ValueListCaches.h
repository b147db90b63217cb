#pragma once
// The value-list cache files under "dat/": one name for each, in lower case, whatever case the
// caller writes the category in ("Artist" and "artist" are one file here as on Windows).

#include <QString>

namespace modDB {

// RootFolder + "dat/" + the name in lower case + ".dat": "Artist" gives ".../dat/artist.dat",
// "Favorite_artist" ".../dat/favorite_artist.dat".
QString valueListCacheFile(const QString& name);

}  // namespace modDB

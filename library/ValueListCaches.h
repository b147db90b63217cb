#pragma once
// The value-list cache files under "dat/": one name for each, in lower case, whatever case the
// caller writes the category in ("Artist" and "artist" are one file here as on Windows).

#include <QString>
#include <QStringList>

namespace modDB {

// RootFolder + "dat/" + the name in lower case + ".dat": "Artist" gives ".../dat/artist.dat",
// "Favorite_artist" ".../dat/favorite_artist.dat".
QString valueListCacheFile(const QString& name);

// The lines added to the end of the cache file in one write (the file is created when
// missing); a failed write is reported as AppendToFile's is.
void appendValueListLines(const QString& file, const QStringList& lines);

}  // namespace modDB

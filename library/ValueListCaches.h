#pragma once
// The value-list cache files under "dat/": one name for each, in lower case, whatever case the
// caller writes the category in ("Artist" and "artist" are one file here as on Windows).

#include <QString>
#include <QStringList>

namespace modDB {

// RootFolder + "dat/" + the name in lower case + ".dat": "Artist" gives ".../dat/artist.dat",
// "Favorite_artist" ".../dat/favorite_artist.dat".
QString valueListCacheFile(const QString& name);

// Adds to the end of the cache file the lines it does not hold yet, each once, so a list
// appended to at every start (the tree adds a branch's values each time it is opened) holds
// every value once. The file is created when missing and written whole beside the old one and
// renamed over it; a failed read or write is reported as AppendToFile's is and loses nothing.
void appendValueListLines(const QString& file, const QStringList& lines);

// The lines, in their order, of the values that the lines held do not hold yet, each once. A
// value with a line break in it gives one line for each of its parts, as it would read back.
QStringList valuesNotHeld(const QStringList& held, const QStringList& values);

}  // namespace modDB

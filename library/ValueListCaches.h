#pragma once
// The value-list cache files under "dat/": one name for each, in lower case, whatever case the
// caller writes the category in ("Artist" and "artist" are one file here as on Windows).

#include <QString>
#include <QStringList>

struct RecordInfo;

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

// A value just stored in the library's rows joins the value list of its category ("Artist",
// "Track", "Album", "Year", "genre") when the list does not hold it yet, so the lists and what
// is made from them (the HTML site, the count pages, the random picker) know it before the next
// rebuild. A list that is missing or empty is left for that rebuild.
void Add_ToValueList(const QString& name, const QString& value);
// The artist, title, album, year and genre of the record, each into its list.
void Add_ToValueLists(const RecordInfo& fields);

}  // namespace modDB

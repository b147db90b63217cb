/*
 * Translates between genre numbers and names in two spellings. Two lists come from kNames, one of
 * them patched by kDisplay, and buildLookup keys both spellings by their normal form, so ToGenreID
 * needs a single hash lookup. The lists and the lookup are function-local statics, built on first
 * use and shared afterwards, so the returned references stay valid. The position in either list is
 * the genre number.
 */
#include "tags/GenreTable.h"

#include <QHash>

namespace genres {

namespace {

// The index is the number stored in tags, so inserting or moving a name would give existing
// numbers another meaning.
const char* const kNames[GenreCount] = {
  "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
  "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
  "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
  "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
  "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
  "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
  "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
  "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
  "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
  "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
  "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
  "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
  "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humor",
  "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
  "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
  "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A Cappella",
  "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
  "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
  "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
  "Thrash Metal", "Anime", "JPop", "Synthpop"};

// The display spelling differs from the tag spelling in these places.
struct Respelling {
  int id;
  const char* name;
};
// Each id indexes the name list unchecked, so it must lie in 0..147. Some entries matter only for
// display ("Trip Hop" and "Trip-Hop" both normalise to "triphop"); others, such as "Alt. Rock",
// need a lookup key of their own.
const Respelling kDisplay[] = {
  {27, "Trip Hop"}, {40, "Alt. Rock"}, {59, "Gangsta Rap"}, {62, "Pop/Punk"},
  {67, "Phychedelic"}, {81, "Folk/Rock"}, {84, "Fast-Fusion"}, {89, "Blue Grass"},
  {90, "Avantegarde"}, {100, "Humour"}, {117, "power Ballad"}, {123, "A Capella"},
  {131, "indie"}, {132, "Brit Pop"}, {140, "Comteporary Christian"}, {144, "Trash Metal"},
  {147, "Synth Pop"}};

// Normal form -> number, in the order the lookup tries them: -2, -1, 0..147, 255, then the
// display spellings (first one wins).
QHash<QString, int> buildLookup() {
  QHash<QString, int> lookup;
  auto add = [&lookup](const QString& name, int id) {
    const QString key = normalGenreName(name);
    if (!key.isEmpty() && !lookup.contains(key)) lookup.insert(key, id);
  };
  add(GenreName(GenreCover), GenreCover);
  add(GenreName(GenreRemix), GenreRemix);
  for (int id = 0; id < GenreCount; ++id) add(GenreName(id), id);
  add(GenreName(GenreUnknown), GenreUnknown);
  // Splitting gives back one name per number only while no name contains "|".
  const QStringList display = GenreList().split(QLatin1Char('|'));
  for (int id = 0; id < display.size(); ++id) add(display[id], id);
  return lookup;
}

}  // namespace

const QStringList& ID3GenreNames() {
  static const QStringList names = [] {
    QStringList list;
    list.reserve(GenreCount);
    for (const char* name : kNames) list << QString::fromLatin1(name);
    return list;
  }();
  return names;
}

const QString& GenreList() {
  static const QString text = [] {
    // This is a copy, so the respellings leave the tag spelling untouched.
    QStringList list = ID3GenreNames();
    for (const Respelling& r : kDisplay) list[r.id] = QString::fromLatin1(r.name);
    return list.join(QLatin1Char('|'));
  }();
  return text;
}

QString GenreName(int id) {
  if (id >= 0 && id < GenreCount) return ID3GenreNames().at(id);
  switch (id) {
    case GenreUnknown: return QStringLiteral("Unknown");
    case GenreCover: return QStringLiteral("Cover");
    case GenreRemix: return QStringLiteral("Remix");
    default: return QString();
  }
}

QString normalGenreName(const QString& name) {
  QString text = name;
  text.remove(QLatin1Char('/'));
  // This must run before the blanks are removed, since it matches them too: "Drum and Bass" and
  // "Drum & Bass" both end as "drumbass".
  text.remove(QLatin1String(" and "));
  text.remove(QLatin1Char('&'));
  text.remove(QLatin1Char('-'));
  text.remove(QLatin1Char('+'));
  text.remove(QLatin1Char(' '));
  return text.toLower();
}

int ToGenreID(const QString& name) {
  if (name.count(QLatin1Char(' ')) == name.size()) return GenreUnknown;  // empty or only blanks
  static const QHash<QString, int> lookup = buildLookup();
  // A name of separators alone, such as "-", passes the blank test but normalises to an empty
  // text, which is never a key, so it gives 12.
  return lookup.value(normalGenreName(name), GenreOther);
}

}  // namespace genres

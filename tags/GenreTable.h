#pragma once
// The numbered genre names of ID3v1 and their second, display spelling.
//
// Genres travel as a number (the ID3v1 genre byte, the code in brackets of a "TCON" text) and as a
// name. ID3GenreNames is the spelling written into tags and the library; GenreList is the spelling
// of the genre boxes. ToGenreID accepts both, so a name picked in a box comes back as its number.

#include <QString>
#include <QStringList>

namespace genres {

constexpr int GenreCount = 148;     // numbers 0 to 147
constexpr int GenreUnknown = 255;   // no genre
constexpr int GenreOther = 12;
constexpr int GenreCover = -2;      // "(CR)"
constexpr int GenreRemix = -1;      // "(RX)"

// The 148 names, position = number.
const QStringList& ID3GenreNames();
// The display spelling, one text with the names joined by "|".
const QString& GenreList();

// The name of a number: 0..147, 255 "Unknown", -2 "Cover", -1 "Remix"; "" for any other number.
QString GenreName(int id);
// The number of a name (either spelling), compared in normal form; 255 for a blank name, 12 when
// nothing matches.
int ToGenreID(const QString& name);

// The normal form both sides of a comparison take: "/", " and ", "&", "-", "+" and blanks
// removed, then lower case.
QString normalGenreName(const QString& name);

}  // namespace genres

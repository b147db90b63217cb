#pragma once
// Rebuilding the value-list caches under "dat/" (every artist, title, album, year and genre of
// the library, one a line) and the user's favourite lists.

namespace modDB {

// Appends the distinct values of artist, track, album and year to their cache files, then the
// distinct genres (trimmed, empty ones left out) to "genre.dat", then rewrites the favourite
// lists. Expects the caller to have deleted the cache files. The view on display is not touched.
// A failure ends the rebuild and is reported; an empty library writes no cache file.
void Get_TreeviewData();

// Rewrites "Favorite_artist", "_genre", "_album" and "_year" with the distinct values of the
// user's favourite tracks (Null and empty values left out). Failures are silent.
void Get_FavoriteArtists();

}  // namespace modDB

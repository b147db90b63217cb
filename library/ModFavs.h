#pragma once
// The favourite artists and albums under the tree's "Favorites" branch.

#include <QString>

namespace ModFavs {

// kind "Artist" or "Album" (exact): one node under "Favorites\" & kind for every distinct
// artist or album that has a track the current user marked as favourite, in alphabetical
// order; the query goes through the common query (and so into the view history). Other kinds
// and failures add nothing, silently.
void Setup_FavoriteArtistAlbum(const QString& kind);

}  // namespace ModFavs

#pragma once
// Playlists the library writes without the user choosing tracks one by one: the automatic
// playlist of a list fill, one playlist per artist, album, year and genre, and random picks.

#include "platform/base/Progress.h"

#include <QString>
#include <functional>

namespace modDB {

// With "AutoSavePlaylists" on, writes the listed files (modListview::DisplayedFiles) to
// UserPlaylistFolder + "auto/" + one folder per ancestor of the tree's selected node + the
// node's text + ".m3u" (Artist\H\Hip-Hop gives auto/Artist/H/Hip-Hop.m3u). Each node text
// becomes a name through safeName, so no text leaves the folder. Nothing without a selected node.
void AutoCreatePlayLists();

// What Create_CategoryPlayLists did.
struct CategoryPlaylistsRun {
  int written = 0;
  bool stopped = false;
};

// One playlist per value of the value-list caches "dat/artist.dat", "album.dat", "year.dat" and
// "genre.dat", in their order, under folder (ending with "/"): artist and album in
// cat/<first character>/<name>.m3u, year and genre in cat/<name>.m3u; name is the value with
// "\" and "/" turned into "-" and "." removed. A value with no track, "<Unknown>" and empty
// values are skipped. Each category's rows come from one private query: the view on display,
// its result and the view history stay as they were. bar shows the progress; stop, asked after
// each playlist, ends the run early (the files written stay).
CategoryPlaylistsRun Create_CategoryPlayLists(const QString& folder, ui::ProgressTarget* bar = nullptr,
                                              const std::function<bool()>& stop = {});

// Writes n distinct random rows of the result on display (all rows in their order when n is at
// least their number) to a new RootFolder + "temp/" playlist, one path a line in the order
// drawn, and answers its name. With display, the picks are listed instead of the result
// (which stays as it was); listing a track is no play of it. Empty (reported) for a result never filled
// or a negative n.
QString Get_RandomTracks(int n, bool display = false);

}  // namespace modDB

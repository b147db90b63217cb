#pragma once
// The writer of automatic playlists that a list fill asking for one calls at its end. The
// playlists live above the browser, so the program installs the writer when it starts.

namespace modListview {

// nullptr for none (the fill then writes nothing).
void setAutoPlaylistWriter(void (*writer)());

}  // namespace modListview

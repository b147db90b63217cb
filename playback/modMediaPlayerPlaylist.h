#pragma once
// What the embedded player was last given: the one file, or the playable entries of a playlist.

#include <QString>
#include <QStringList>

namespace modMediaPlayerPlaylist {

// Entries 1 to n (slot 0 stays empty).
extern QStringList NowPlayingFiles;

// Refills NowPlayingFiles with the playable entries of the playlist (the player's own reader:
// comment and empty lines, and entries naming a missing or empty file, are left out). False
// when the file cannot be read; NowPlayingFiles is then empty.
bool Load_PlayList(const QString& file);

}  // namespace modMediaPlayerPlaylist

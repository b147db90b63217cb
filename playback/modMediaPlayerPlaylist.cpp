/*
 * Turns a playlist file into the list of its playable entries and tells whether it was readable.
 */
#include "playback/modMediaPlayerPlaylist.h"

#include "platform/media/Player.h"

namespace modMediaPlayerPlaylist {

QStringList NowPlayingFiles{QString()};

bool Load_PlayList(const QString& file) {
  bool ok = false;
  NowPlayingFiles = QStringList{QString()} + media::readPlaylist(file, &ok);
  return ok;
}

}  // namespace modMediaPlayerPlaylist

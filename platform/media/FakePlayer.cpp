/*
 * Keeps the pretend source as plain state that starting sets and clearing empties.
 */
#include "platform/media/FakePlayer.h"

namespace media {

bool FakePlayer::startSource(const QString& path, QString& error) {
  // A refusal leaves the previous source, position and playing flag untouched.
  if (refused_.contains(path)) {
    error = QStringLiteral("the file cannot be played");
    return false;
  }
  source_ = path;
  position_ = 0;
  playing_ = true;
  return true;
}

void FakePlayer::clearSource() {
  source_.clear();
  position_ = 0;
  playing_ = false;
}

}  // namespace media

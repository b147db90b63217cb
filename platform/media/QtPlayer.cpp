#include "platform/media/QtPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <utility>

namespace media {

QtPlayer::QtPlayer(QObject* parent) : Player(parent) {}

QMediaPlayer* QtPlayer::mediaPlayer() {
  // Made at the first play: a program that never plays never opens the sound system.
  if (!player_) player_ = makeBackend();
  return player_;
}

QMediaPlayer* QtPlayer::makeBackend() {
  auto* player = new QMediaPlayer(this);
  player->setAudioOutput(new QAudioOutput(player));
  failed_ = false;
  const int backend = ++backends_;
  connect(player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
    if (ms > 0) sourceHeard();
  });
  connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
    if (status != QMediaPlayer::EndOfMedia || failed_) return;
    // A short track may end before its position was first told.
    if (player->position() > 0 || player->duration() > 0) sourceHeard();
    sourceFinished();
  });
  connect(player, &QMediaPlayer::errorOccurred, this, [this, backend](QMediaPlayer::Error error, const QString& text) {
    if (error == QMediaPlayer::NoError || failed_) return;
    // The first error names the cause ("Could not determine type of stream."); those after it
    // only that the stream stopped. The next item starts once the backend has returned.
    failed_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, backend, text] {
          if (player_ && backend == backends_) sourceFailed(text);
        },
        Qt::QueuedConnection);
  });
  return player;
}

void QtPlayer::dropBackend() {
  if (!player_) return;
  QMediaPlayer* old = std::exchange(player_, nullptr);
  old->disconnect(this);
  old->stop();
  old->deleteLater();
}

qint64 QtPlayer::position() const { return player_ ? player_->position() : 0; }

qint64 QtPlayer::duration() const { return player_ ? player_->duration() : 0; }

bool QtPlayer::startSource(const QString& path, QString& error) {
  if (!QFileInfo(path).isReadable()) {
    error = QStringLiteral("the file is missing or cannot be read");
    return false;
  }
  dropBackend();
  mediaPlayer()->setSource(QUrl::fromLocalFile(path));
  player_->play();
  return true;
}

void QtPlayer::pauseSource() {
  if (player_) player_->pause();
}

void QtPlayer::resumeSource() {
  if (player_) player_->play();
}

void QtPlayer::seekSource(qint64 ms) {
  if (player_) player_->setPosition(ms);
}

void QtPlayer::clearSource() { dropBackend(); }

}  // namespace media

#include "platform/media/QtPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace media {

QtPlayer::QtPlayer(QObject* parent) : Player(parent) {}

QMediaPlayer* QtPlayer::mediaPlayer() {
  // Made at the first play: a program that never plays never opens the sound system.
  if (player_) return player_;
  player_ = new QMediaPlayer(this);
  output_ = new QAudioOutput(this);
  player_->setAudioOutput(output_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) sourceFinished();
  });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
    if (error != QMediaPlayer::NoError) sourceFailed(text.isEmpty() ? QStringLiteral("The file cannot be played") : text);
  });
  return player_;
}

qint64 QtPlayer::position() const { return player_ ? player_->position() : 0; }

qint64 QtPlayer::duration() const { return player_ ? player_->duration() : 0; }

bool QtPlayer::startSource(const QString& path, QString& error) {
  if (!QFileInfo(path).isReadable()) {
    error = QStringLiteral("File not found: ") + path;
    return false;
  }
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

void QtPlayer::clearSource() {
  if (!player_) return;
  player_->stop();
  player_->setSource(QUrl());
}

}  // namespace media

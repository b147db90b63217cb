#include "platform/media/QtPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace media {

QtPlayer::QtPlayer(QObject* parent)
    : Player(parent), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
  player_->setAudioOutput(output_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) sourceFinished();
  });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
    if (error != QMediaPlayer::NoError) sourceFailed(text.isEmpty() ? QStringLiteral("The file cannot be played") : text);
  });
}

qint64 QtPlayer::position() const { return player_->position(); }

qint64 QtPlayer::duration() const { return player_->duration(); }

bool QtPlayer::startSource(const QString& path, QString& error) {
  if (!QFileInfo(path).isReadable()) {
    error = QStringLiteral("File not found: ") + path;
    return false;
  }
  player_->setSource(QUrl::fromLocalFile(path));
  player_->play();
  return true;
}

void QtPlayer::pauseSource() { player_->pause(); }

void QtPlayer::resumeSource() { player_->play(); }

void QtPlayer::seekSource(qint64 ms) { player_->setPosition(ms); }

void QtPlayer::clearSource() {
  player_->stop();
  player_->setSource(QUrl());
}

}  // namespace media

/*
 * Puts buttons, a slider and a time label over a player it does not own. Clicks go straight to the
 * player, and the display follows from the player's state signal instead of from the click itself.
 * While playing, a timer repeats refresh() four times a second. The slider works in milliseconds,
 * while the public position is in seconds.
 */
#include "playback/MediaPlayerControl.h"

#include "core/modGeneral.h"
#include "platform/media/Player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>

namespace playback {

MediaPlayerControl::MediaPlayerControl(media::Player* player, QWidget* parent)
    : QWidget(parent), player_(player), refreshTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("MediaPlayer1"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  cmdPlayPause = new QPushButton(this);
  cmdPlayPause->setObjectName(QStringLiteral("cmdPlayPause"));
  cmdPlayPause->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  cmdPlayPause->setToolTip(QStringLiteral("Play / Pause"));
  cmdStop = new QPushButton(this);
  cmdStop->setObjectName(QStringLiteral("cmdStop"));
  cmdStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  cmdStop->setToolTip(QStringLiteral("Stop"));
  sldPosition = new QSlider(Qt::Horizontal, this);
  sldPosition->setObjectName(QStringLiteral("sldPosition"));
  // An empty range leaves the handle nowhere to go until refresh() learns a duration.
  sldPosition->setRange(0, 0);
  lblTime = new QLabel(QStringLiteral("00:00 / 00:00"), this);
  lblTime->setObjectName(QStringLiteral("lblTime"));
  row->addWidget(cmdPlayPause);
  row->addWidget(cmdStop);
  row->addWidget(sldPosition, 1);
  row->addWidget(lblTime);

  connect(cmdPlayPause, &QPushButton::clicked, this, [this] {
    if (player_->state() == media::Player::State::Playing)
      player_->pause();
    else
      player_->play();
  });
  connect(cmdStop, &QPushButton::clicked, this, [this] { stop(); });
  // While the handle is held, refresh() leaves the slider alone; otherwise the next tick would
  // pull it back from under the mouse.
  connect(sldPosition, &QSlider::sliderPressed, this, [this] { sliderHeld_ = true; });
  connect(sldPosition, &QSlider::sliderReleased, this, [this] {
    // Following resumes with the release, and the player is asked to seek only here, not at every
    // step of the drag.
    sliderHeld_ = false;
    player_->seek(sldPosition->value());
  });
  connect(player_, &media::Player::itemStarted, this, [this](int, const QString& path) { Q_EMIT MediaChange(path); });
  // The timer runs in the Playing state alone. The refresh after it is stopped shows where
  // playback came to rest, as no further tick will.
  connect(player_, &media::Player::stateChanged, this, [this](media::Player::State state) {
    cmdPlayPause->setIcon(style()->standardIcon(state == media::Player::State::Playing ? QStyle::SP_MediaPause
                                                                                        : QStyle::SP_MediaPlay));
    if (state == media::Player::State::Playing)
      refreshTimer_->start();
    else
      refreshTimer_->stop();
    refresh();
    Q_EMIT OpenStateChange(int(state));
  });
  connect(player_, &media::Player::endOfStream, this, [this] { Q_EMIT EndOfStream(0); });
  connect(player_, &media::Player::errorOccurred, this, &MediaPlayerControl::errorOccurred);
  refreshTimer_->setInterval(250);
  connect(refreshTimer_, &QTimer::timeout, this, &MediaPlayerControl::refresh);
}

bool MediaPlayerControl::setURL(const QString& url) {
  url_ = url;
  return player_->open(url);
}

QString MediaPlayerControl::errorText() const { return player_->errorText(); }

double MediaPlayerControl::currentPosition() const { return double(player_->position()) / 1000.0; }

// Fractions of a millisecond are dropped: 12.3456 seconds seeks to 12345.
void MediaPlayerControl::setCurrentPosition(double seconds) { player_->seek(qint64(seconds * 1000.0)); }

int MediaPlayerControl::currentPlaylistCount() const { return int(player_->items().size()); }

QString MediaPlayerControl::currentPlaylistItemName(int index) const { return player_->itemName(index); }

bool MediaPlayerControl::playItem(int index) { return player_->playItem(index); }

QString MediaPlayerControl::currentMediaSourceURL() const { return player_->currentItem(); }

void MediaPlayerControl::stop() {
  player_->stop();
  // Updates the display directly, without relying on a state change being signalled.
  refresh();
}

void MediaPlayerControl::refresh() {
  const qint64 position = player_->position();
  const qint64 duration = player_->duration();
  if (!sliderHeld_) {
    // The range is set before the value because a slider clamps its value to the current range. A
    // negative duration counts as 0, and the int holds about 24 days of milliseconds.
    sldPosition->setRange(0, int(qMax<qint64>(duration, 0)));
    sldPosition->setValue(int(position));
  }
  // The time text is updated even during a drag, so it shows the playing position, not the
  // handle's. Whole seconds are passed on: 83500 ms becomes 83.
  lblTime->setText(modGeneral::Get_TimeString(position / 1000) + QStringLiteral(" / ") +
                   modGeneral::Get_TimeString(duration / 1000));
}

}  // namespace playback

#pragma once
// The embedded player of the main window's footer: play/pause, stop and a position slider over
// the suite's audio player, with the operations the playback code asks of it (the address it
// plays, the position in seconds, the items of its current list, the current media) and its
// events (a new current media, a change of state, the end of the list, an error).

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace media {
class Player;
}

namespace playback {

class MediaPlayerControl : public QWidget {
  Q_OBJECT
public:
  // The player is the caller's and outlives the control.
  explicit MediaPlayerControl(media::Player* player, QWidget* parent = nullptr);

  media::Player* player() const { return player_; }

  // Plays the file or playlist at once (the control always starts on its own). False, with the
  // reason in errorText(), when there is nothing to play; the address is kept all the same.
  bool setURL(const QString& url);
  const QString& URL() const { return url_; }
  QString errorText() const;

  // The position of the current media in seconds.
  double currentPosition() const;
  void setCurrentPosition(double seconds);

  int currentPlaylistCount() const;
  QString currentPlaylistItemName(int index) const;
  bool playItem(int index);
  QString currentMediaSourceURL() const;
  void stop();

  QPushButton* cmdPlayPause;
  QPushButton* cmdStop;
  QSlider* sldPosition;
  QLabel* lblTime;

Q_SIGNALS:
  void MediaChange(const QString& sourceUrl);
  void OpenStateChange(int state);
  void EndOfStream(int result);
  void errorOccurred(const QString& description);

private:
  void refresh();

  media::Player* player_;
  QString url_;
  QTimer* refreshTimer_;
  bool sliderHeld_ = false;
};

}  // namespace playback

#pragma once
// The player on QMediaPlayer with a QAudioOutput attached.

#include "platform/media/Player.h"

class QMediaPlayer;

namespace media {

class QtPlayer : public Player {
  Q_OBJECT
public:
  explicit QtPlayer(QObject* parent = nullptr);

  qint64 position() const override;
  qint64 duration() const override;
  // The backend of the item now current, made on first use.
  QMediaPlayer* mediaPlayer();

protected:
  bool startSource(const QString& path, QString& error) override;
  void pauseSource() override;
  void resumeSource() override;
  void clearSource() override;
  void seekSource(qint64 ms) override;

private:
  // Each item plays on a backend of its own: what the backend of an item already left still
  // reports (a file's failure comes as several errors in a row) cannot reach the next item.
  QMediaPlayer* makeBackend();
  void dropBackend();

  QMediaPlayer* player_ = nullptr;
  int backends_ = 0;     // counts the backends made
  bool failed_ = false;  // the current item's failure has been taken up
};

}  // namespace media

#pragma once
// The player on QMediaPlayer with a QAudioOutput attached.

#include "platform/media/Player.h"

class QMediaPlayer;
class QAudioOutput;

namespace media {

class QtPlayer : public Player {
  Q_OBJECT
public:
  explicit QtPlayer(QObject* parent = nullptr);

  qint64 position() const override;
  qint64 duration() const override;
  QMediaPlayer* mediaPlayer() const { return player_; }

protected:
  bool startSource(const QString& path, QString& error) override;
  void pauseSource() override;
  void resumeSource() override;
  void clearSource() override;
  void seekSource(qint64 ms) override;

private:
  QMediaPlayer* player_;
  QAudioOutput* output_;
};

}  // namespace media

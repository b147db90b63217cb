#pragma once
// The player for tests: no sound, a clock the test sets, and files it can be told to refuse or
// to keep unheard. An item is heard as soon as it starts unless the test holds it back.

#include "platform/media/Player.h"

#include <QSet>

namespace media {

class FakePlayer : public Player {
  Q_OBJECT
public:
  explicit FakePlayer(QObject* parent = nullptr) : Player(parent) {}

  void setPosition(qint64 ms) { position_ = ms; }
  void setDuration(qint64 ms) { duration_ = ms; }
  // Starting this file fails as an undecodable file would.
  void refuse(const QString& path) { refused_.insert(path); }
  // Starting this file succeeds, but nothing of it is heard until hearItem.
  void holdBack(const QString& path) { heldBack_.insert(path); }
  // The current item's audio begins.
  void hearItem() { sourceHeard(); }
  // The current item plays to its end.
  void finishItem() { sourceFinished(); }
  // The current item fails while it plays, as a damaged file does.
  void failItem(const QString& description) { sourceFailed(description); }

  bool playing() const { return playing_; }
  const QString& source() const { return source_; }

  qint64 position() const override { return source_.isEmpty() ? 0 : position_; }
  qint64 duration() const override { return source_.isEmpty() ? 0 : duration_; }

protected:
  bool startSource(const QString& path, QString& error) override;
  void pauseSource() override { playing_ = false; }
  void resumeSource() override { playing_ = !source_.isEmpty(); }
  void clearSource() override;
  void seekSource(qint64 ms) override { position_ = ms; }
  void sourceStarted() override {
    if (!heldBack_.contains(source_)) sourceHeard();
  }

private:
  QSet<QString> refused_;
  QSet<QString> heldBack_;
  QString source_;
  qint64 position_ = 0;
  qint64 duration_ = 0;
  bool playing_ = false;
};

}  // namespace media

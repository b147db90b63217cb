#pragma once
// The suite's audio player. It plays one item of its own list at a time: open takes a track or
// an M3U playlist, replaces whatever plays and starts the first item; when an item ends the
// next one starts, and after the last the player reports the end of the stream. A backend
// (QMediaPlayer, or the fake of the tests) only starts, pauses and clears a source and tells
// the position.

#include <QObject>
#include <QString>
#include <QStringList>

namespace media {

// The playable entries of an M3U file in file order: "#" lines and empty lines skipped, a
// relative entry taken against the playlist's folder, entries naming no file or an empty file
// left out. Empty when the file cannot be read; ok (when given) tells that case apart.
QStringList readM3u(const QString& playlistPath, bool* ok = nullptr);
// The same for a PLS file: its "FileN=" entries in file order.
QStringList readPls(const QString& playlistPath, bool* ok = nullptr);
// True for the names the player reads as playlists (".m3u", ".pls", any case).
bool isPlaylist(const QString& path);
// readM3u or readPls by the file's extension.
QStringList readPlaylist(const QString& playlistPath, bool* ok = nullptr);
// An item's name as lists show it: the file name without its extension.
QString itemName(const QString& path);

class Player : public QObject {
  Q_OBJECT
public:
  enum class State { Stopped, Playing, Paused };

  explicit Player(QObject* parent = nullptr);

  // Replaces the list with the track, or with the items of a playlist (".m3u" or ".pls", any
  // case), and plays its first item. False, with errorText() set, when there is nothing to play.
  bool open(const QString& path);
  // Plays item index (0-based) of the list; false when there is no such item.
  bool playItem(int index);
  void play();   // resumes after pause
  void pause();
  // Stops and clears the source: the position goes back to 0.
  void stop();
  bool next();
  bool previous();
  // Moves the current item to ms from its start.
  void seek(qint64 ms);

  State state() const { return state_; }
  const QStringList& items() const { return items_; }
  int currentIndex() const { return current_; }
  QString currentItem() const;
  QString itemName(int index) const;
  QString errorText() const { return errorText_; }

  virtual qint64 position() const = 0;  // ms
  virtual qint64 duration() const = 0;  // ms, 0 when unknown

Q_SIGNALS:
  void itemStarted(int index, const QString& path);
  void stateChanged(media::Player::State state);
  void endOfStream();
  void errorOccurred(const QString& description);

protected:
  // Backends: start the file from its beginning; false (and a description) when it is refused.
  virtual bool startSource(const QString& path, QString& error) = 0;
  virtual void pauseSource() = 0;
  virtual void resumeSource() = 0;
  virtual void clearSource() = 0;
  virtual void seekSource(qint64 ms) = 0;
  // Backends call these when the item has played to its end, or failed while playing.
  void sourceFinished();
  void sourceFailed(const QString& description);

private:
  void setState(State state);

  QStringList items_;
  int current_ = -1;
  QString errorText_;
  State state_ = State::Stopped;
};

}  // namespace media

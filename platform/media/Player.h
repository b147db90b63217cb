#pragma once
// The suite's audio player. It plays one item of its own list at a time: open takes a track or
// an M3U playlist, replaces whatever plays and starts the first item; when an item ends the
// next one starts, and after the last the player reports the end of the stream. An item it
// cannot play (refused at its start, failing while it plays, or ending before any of it was
// heard) is named in errorOccurred and passed over for the next; a list none of whose items
// could be played stops, and says so. A backend (QMediaPlayer, or the fake of the tests) only
// starts, pauses and clears a source, tells the position, and reports what became of it.

#include <QObject>
#include <QString>
#include <QStringList>

namespace media {

// The playable entries of an M3U file in file order: "#" lines and empty lines skipped, a
// relative entry taken against the playlist's folder, entries naming no file or an empty file
// left out (their paths go to leftOut when given). Empty when the file cannot be read; ok (when
// given) tells that case apart.
QStringList readM3u(const QString& playlistPath, bool* ok = nullptr, QStringList* leftOut = nullptr);
// The same for a PLS file: its "FileN=" entries in file order.
QStringList readPls(const QString& playlistPath, bool* ok = nullptr, QStringList* leftOut = nullptr);
// True for the names the player reads as playlists (".m3u", ".pls", any case).
bool isPlaylist(const QString& path);
// readM3u or readPls by the file's extension.
QStringList readPlaylist(const QString& playlistPath, bool* ok = nullptr, QStringList* leftOut = nullptr);
// An item's name as lists show it: the file name without its extension.
QString itemName(const QString& path);

class Player : public QObject {
  Q_OBJECT
public:
  enum class State { Stopped, Playing, Paused };

  explicit Player(QObject* parent = nullptr);

  // Replaces the list with the track, or with the items of a playlist (".m3u" or ".pls", any
  // case), and plays its first item that starts. False, with errorText() set, when there is
  // nothing to play or none of it starts. Entries of the playlist left out as missing or empty
  // are named in errorOccurred.
  bool open(const QString& path);
  // Plays item index (0-based) of the list, or the first after it that starts; false when there
  // is no such item or none starts.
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
  // Whether the current item has been heard: its audio has begun to play.
  bool heard() const { return heard_; }

  virtual qint64 position() const = 0;  // ms
  virtual qint64 duration() const = 0;  // ms, 0 when unknown

Q_SIGNALS:
  void itemStarted(int index, const QString& path);
  // The item's audio has begun to play: a play of it counts from here. Once per start.
  void itemHeard(int index, const QString& path);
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
  // Backends call these when the item's audio is heard, when it has played to its end, or when
  // it failed while playing (description: the backend's reason).
  void sourceHeard();
  void sourceFinished();
  void sourceFailed(const QString& description);
  // Runs after an item has started (the fake hears its items at once).
  virtual void sourceStarted() {}

private:
  void setState(State state);
  // Starts item index, or the first after it (before it, for step -1) that starts, naming each
  // one passed over when announce is set. None: stopped, false.
  bool startFrom(int index, int step, bool announce);
  // The item cannot be played: its source cleared and the reason given, naming it.
  void reportUnplayable(const QString& reason);
  // The list ran out: stopped, the end of the stream, and a word when nothing of it played.
  void endOfList();

  QStringList items_;
  int current_ = -1;
  QString errorText_;
  QString opened_;         // the track or playlist last opened
  int generation_ = 0;     // counts the opens
  bool heard_ = false;     // the current item's audio has begun
  bool anyHeard_ = false;  // some item of the list has been heard since it was opened
  State state_ = State::Stopped;
};

}  // namespace media

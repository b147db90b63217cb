#include "platform/media/Player.h"

#include "platform/base/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace media {

namespace {

// A playlist's entry as a path: relative entries count from the playlist's folder. Empty when
// it names no file with content.
QString playableEntry(const QDir& folder, const QString& entry) {
  if (entry.isEmpty()) return {};
  const QString path = QDir::isAbsolutePath(entry) ? entry : folder.filePath(entry);
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0 ? QDir::cleanPath(path) : QString();
}

}  // namespace

namespace {

// The playable entries of a playlist file: entryOf turns a trimmed line into its entry text,
// or an empty text for a line that names no entry.
template <class EntryOf>
QStringList readEntries(const QString& playlistPath, bool* ok, QStringList* leftOut, EntryOf entryOf) {
  QStringList lines;
  const bool read = textfile::readLines(playlistPath, lines);
  if (ok) *ok = read;
  if (!read) return {};
  const QDir folder = QFileInfo(playlistPath).absoluteDir();
  QStringList items;
  for (const QString& raw : std::as_const(lines)) {
    const QString entry = entryOf(raw.trimmed());
    const QString path = playableEntry(folder, entry);
    if (!path.isEmpty()) items.append(path);
    else if (leftOut && !entry.isEmpty())
      leftOut->append(QDir::cleanPath(QDir::isAbsolutePath(entry) ? entry : folder.filePath(entry)));
  }
  return items;
}

// "Cannot play <file>: <reason>." as the status bar and the error boxes show it.
QString unplayableText(const QString& path, const QString& reason) {
  QString text = QStringLiteral("Cannot play ") + path + QStringLiteral(": ") + reason.trimmed();
  if (!text.endsWith(u'.')) text += u'.';
  return text;
}

// The entries of a playlist left out as missing or empty, named (the first few of many).
QString leftOutText(const QString& playlist, const QStringList& leftOut) {
  if (leftOut.size() == 1) return unplayableText(leftOut.first(), QStringLiteral("the file is missing or empty"));
  constexpr int kNamed = 3;
  QString names = leftOut.mid(0, kNamed).join(QStringLiteral(", "));
  if (leftOut.size() > kNamed) names += QStringLiteral(", ...");
  return QStringLiteral("Cannot play %1 files of %2, missing or empty: %3").arg(leftOut.size()).arg(playlist, names);
}

// What a list of several items none of which could be played says.
QString nothingPlayedText(const QString& playlist) {
  return QStringLiteral("None of the files of ") + playlist + QStringLiteral(" could be played.");
}

}  // namespace

QStringList readM3u(const QString& playlistPath, bool* ok, QStringList* leftOut) {
  return readEntries(playlistPath, ok, leftOut,
                     [](const QString& line) { return line.startsWith(u'#') ? QString() : line; });
}

QStringList readPls(const QString& playlistPath, bool* ok, QStringList* leftOut) {
  return readEntries(playlistPath, ok, leftOut, [](const QString& line) {
    if (!line.startsWith(QLatin1String("File"), Qt::CaseInsensitive)) return QString();
    const qsizetype eq = line.indexOf(u'=');
    bool numbered = false;
    if (eq > 4) line.mid(4, eq - 4).toInt(&numbered);
    return numbered ? line.mid(eq + 1) : QString();
  });
}

bool isPlaylist(const QString& path) {
  return path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".pls"), Qt::CaseInsensitive);
}

QStringList readPlaylist(const QString& playlistPath, bool* ok, QStringList* leftOut) {
  return playlistPath.endsWith(QLatin1String(".pls"), Qt::CaseInsensitive) ? readPls(playlistPath, ok, leftOut)
                                                                          : readM3u(playlistPath, ok, leftOut);
}

QString itemName(const QString& path) { return QFileInfo(path).completeBaseName(); }

Player::Player(QObject* parent) : QObject(parent) {}

bool Player::open(const QString& path) {
  const bool playlist = isPlaylist(path);
  QStringList items, leftOut;
  if (playlist) {
    items = readPlaylist(path, nullptr, &leftOut);
  } else if (QFileInfo(path).isFile()) {
    items.append(path);
  }
  stop();
  ++generation_;
  items_ = items;
  current_ = -1;
  opened_ = path;
  heard_ = anyHeard_ = false;
  if (items_.isEmpty()) {
    errorText_ = playlist ? QStringLiteral("The playlist holds no file to play: ") + path
                          : QStringLiteral("File not found: ") + path;
    return false;
  }
  // A list's entries left out, and its items passed over, are named as they are met; one track
  // that cannot start, or a list of none, is the caller's to report.
  if (!leftOut.isEmpty()) Q_EMIT errorOccurred(leftOutText(path, leftOut));
  const bool several = items_.size() > 1;
  if (startFrom(0, 1, several)) return true;
  if (several) errorText_ = nothingPlayedText(path);
  return false;
}

bool Player::playItem(int index) {
  if (index < 0 || index >= items_.size()) return false;
  return startFrom(index, 1, true);
}

bool Player::startFrom(int index, int step, bool announce) {
  for (int i = index; i >= 0 && i < items_.size(); i += step) {
    current_ = i;
    heard_ = false;
    QString reason;
    if (startSource(items_.at(i), reason)) {
      errorText_.clear();
      setState(State::Playing);
      Q_EMIT itemStarted(i, items_.at(i));
      sourceStarted();
      return true;
    }
    clearSource();
    errorText_ = unplayableText(items_.at(i), reason);
    if (announce) Q_EMIT errorOccurred(errorText_);
  }
  setState(State::Stopped);
  return false;
}

void Player::play() {
  if (current_ < 0) return;
  if (state_ == State::Stopped) {
    playItem(current_);
    return;
  }
  resumeSource();
  setState(State::Playing);
}

void Player::pause() {
  if (state_ != State::Playing) return;
  pauseSource();
  setState(State::Paused);
}

void Player::stop() {
  clearSource();
  setState(State::Stopped);
}

bool Player::next() { return playItem(current_ + 1); }

bool Player::previous() { return current_ >= 1 && startFrom(current_ - 1, -1, true); }

void Player::seek(qint64 ms) {
  if (state_ != State::Stopped) seekSource(qMax<qint64>(0, ms));
}

QString Player::currentItem() const {
  return current_ >= 0 && current_ < items_.size() ? items_.at(current_) : QString();
}

QString Player::itemName(int index) const {
  return index >= 0 && index < items_.size() ? media::itemName(items_.at(index)) : QString();
}

void Player::setState(State state) {
  if (state == state_) return;
  state_ = state;
  Q_EMIT stateChanged(state);
}

void Player::sourceHeard() {
  if (heard_ || current_ < 0) return;
  heard_ = anyHeard_ = true;
  Q_EMIT itemHeard(current_, currentItem());
}

void Player::sourceFinished() {
  // An item that ends before any of it was heard is a file with no audio in it.
  if (!heard_) {
    reportUnplayable(QStringLiteral("it holds no audio"));
    return;
  }
  if (current_ + 1 < items_.size() && startFrom(current_ + 1, 1, true)) return;
  endOfList();
}

void Player::sourceFailed(const QString& description) {
  reportUnplayable(description.trimmed().isEmpty() ? QStringLiteral("the file cannot be played") : description);
}

void Player::reportUnplayable(const QString& reason) {
  if (current_ < 0) return;
  const int generation = generation_, index = current_;
  clearSource();
  errorText_ = unplayableText(currentItem(), reason);
  Q_EMIT errorOccurred(errorText_);
  // Whoever heard of the failure may have started something else meanwhile.
  if (generation != generation_ || index != current_) return;
  if (current_ + 1 < items_.size() && startFrom(current_ + 1, 1, true)) return;
  endOfList();
}

void Player::endOfList() {
  clearSource();
  setState(State::Stopped);
  Q_EMIT endOfStream();
  // Each item was named as it failed; a list of several also says that nothing of it played.
  if (anyHeard_ || items_.size() < 2) return;
  errorText_ = nothingPlayedText(opened_);
  Q_EMIT errorOccurred(errorText_);
}

}  // namespace media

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

QStringList readM3u(const QString& playlistPath, bool* ok) {
  QStringList lines;
  const bool read = textfile::readLines(playlistPath, lines);
  if (ok) *ok = read;
  if (!read) return {};
  const QDir folder = QFileInfo(playlistPath).absoluteDir();
  QStringList items;
  for (const QString& raw : std::as_const(lines)) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'#')) continue;
    const QString path = playableEntry(folder, line);
    if (!path.isEmpty()) items.append(path);
  }
  return items;
}

QStringList readPls(const QString& playlistPath, bool* ok) {
  QStringList lines;
  const bool read = textfile::readLines(playlistPath, lines);
  if (ok) *ok = read;
  if (!read) return {};
  const QDir folder = QFileInfo(playlistPath).absoluteDir();
  QStringList items;
  for (const QString& raw : std::as_const(lines)) {
    const QString line = raw.trimmed();
    if (!line.startsWith(QLatin1String("File"), Qt::CaseInsensitive)) continue;
    const qsizetype eq = line.indexOf(u'=');
    bool numbered = false;
    if (eq > 4) line.mid(4, eq - 4).toInt(&numbered);
    if (!numbered) continue;
    const QString path = playableEntry(folder, line.mid(eq + 1));
    if (!path.isEmpty()) items.append(path);
  }
  return items;
}

bool isPlaylist(const QString& path) {
  return path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".pls"), Qt::CaseInsensitive);
}

QStringList readPlaylist(const QString& playlistPath, bool* ok) {
  return playlistPath.endsWith(QLatin1String(".pls"), Qt::CaseInsensitive) ? readPls(playlistPath, ok)
                                                                          : readM3u(playlistPath, ok);
}

QString itemName(const QString& path) { return QFileInfo(path).completeBaseName(); }

Player::Player(QObject* parent) : QObject(parent) {}

bool Player::open(const QString& path) {
  const bool playlist = isPlaylist(path);
  QStringList items;
  if (playlist) {
    items = readPlaylist(path);
  } else if (QFileInfo(path).isFile()) {
    items.append(path);
  }
  stop();
  items_ = items;
  current_ = -1;
  if (items_.isEmpty()) {
    errorText_ = playlist ? QStringLiteral("The playlist holds no file to play: ") + path
                          : QStringLiteral("File not found: ") + path;
    return false;
  }
  return playItem(0);
}

bool Player::playItem(int index) {
  if (index < 0 || index >= items_.size()) return false;
  current_ = index;
  QString error;
  if (!startSource(items_.at(index), error)) {
    errorText_ = error;
    clearSource();
    setState(State::Stopped);
    return false;
  }
  errorText_.clear();
  setState(State::Playing);
  Q_EMIT itemStarted(index, items_.at(index));
  return true;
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

bool Player::previous() { return playItem(current_ - 1); }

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

void Player::sourceFinished() {
  if (current_ + 1 < items_.size()) {
    next();
    return;
  }
  clearSource();
  setState(State::Stopped);
  Q_EMIT endOfStream();
}

void Player::sourceFailed(const QString& description) {
  errorText_ = description;
  Q_EMIT errorOccurred(description);
}

}  // namespace media

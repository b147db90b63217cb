#include "platform/media/Player.h"

#include "platform/base/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace media {

QStringList readM3u(const QString& playlistPath) {
  QStringList lines;
  if (!textfile::readLines(playlistPath, lines)) return {};
  const QDir folder = QFileInfo(playlistPath).absoluteDir();
  QStringList items;
  for (const QString& raw : std::as_const(lines)) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QString path = QDir::isAbsolutePath(line) ? line : folder.filePath(line);
    if (QFileInfo(path).isFile()) items.append(QDir::cleanPath(path));
  }
  return items;
}

Player::Player(QObject* parent) : QObject(parent) {}

bool Player::open(const QString& path) {
  const bool playlist = path.endsWith(QStringLiteral(".m3u"), Qt::CaseInsensitive);
  QStringList items;
  if (playlist) {
    items = readM3u(path);
  } else if (QFileInfo(path).isFile()) {
    items.append(path);
  }
  stop();
  items_ = items;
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
    return false;
  }
  errorText_.clear();
  Q_EMIT itemStarted(index, items_.at(index));
  return true;
}

void Player::play() {
  if (current_ >= 0) resumeSource();
}

void Player::pause() { pauseSource(); }

void Player::stop() {
  clearSource();
}

bool Player::next() { return playItem(current_ + 1); }

bool Player::previous() { return playItem(current_ - 1); }

QString Player::currentItem() const {
  return current_ >= 0 && current_ < items_.size() ? items_.at(current_) : QString();
}

void Player::sourceFinished() {
  if (current_ + 1 < items_.size()) {
    next();
    return;
  }
  Q_EMIT endOfStream();
}

void Player::sourceFailed(const QString& description) {
  errorText_ = description;
  Q_EMIT errorOccurred(description);
}

}  // namespace media

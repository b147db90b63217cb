#pragma once
// What the writer's tests add to the tag fixtures: audio whose bytes all differ (so a moved or
// lost byte shows), short forms of the frame builders by version, and a folder of files.

#include "TagFixtures.h"
#include "tags/clsID3.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace writer_fixtures {

// n MPEG 1 Layer III frames, 128 kbit/s, 44100 Hz (417 bytes each), bodies counting up.
inline QByteArray mpegAudio(int frames) {
  QByteArray audio;
  for (int i = 0; i < frames; ++i) {
    QByteArray frame = fx::mpeg1Header();
    for (int k = 4; k < 417; ++k) frame.append(char((i * 7 + k) % 251));
    audio += frame;
  }
  return audio;
}

// A literal with its NUL bytes.
template <size_t N>
QByteArray bytes(const char (&literal)[N]) {
  return QByteArray(literal, N - 1);
}

// One frame of the given major version.
inline QByteArray frame(int major, const QByteArray& id, const QByteArray& body, quint8 status = 0,
                        quint8 format = 0) {
  if (major < 3) return fx::frame22(id.constData(), body);
  if (major == 3) return fx::frame23(id.constData(), body, status, format);
  return fx::frame24(id.constData(), body, status, format);
}

// A single-byte text frame.
inline QByteArray text(int major, const QByteArray& id, const QByteArray& value) {
  return frame(major, id, QByteArray(1, '\0') + value);
}

inline QByteArray tag(int major, const QByteArray& frames, int padding, quint8 flags = 0) {
  return fx::tag(major, frames, flags, padding);
}

// The ID3v2 tag at the start of the bytes (header included).
inline QByteArray tagOf(const QByteArray& file) {
  if (!file.startsWith("ID3")) return QByteArray();
  quint32 size = 0;
  for (int i = 6; i < 10; ++i) size = size * 128 + quint8(file[i]);
  return file.left(10 + size);
}

inline QByteArray v1tag(const QByteArray& title, int genre = 255) { return fx::id3v1(title, "", "", "", "", -1, genre); }

// A folder of files for one test.
class Folder {
public:
  Folder() : path_(QDir(dir_.path()).absolutePath() + u'/') {}
  const QString& path() const { return path_; }
  QString write(const QString& name, const QByteArray& content) const {
    QFile f(path_ + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << name.toStdString();
    f.write(content);
    return path_ + name;
  }
  QByteArray read(const QString& name) const {
    QFile f(name.startsWith(u'/') ? name : path_ + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The names in the folder, hidden ones included.
  QStringList entries() const {
    return QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

private:
  QTemporaryDir dir_;
  QString path_;
};

// Reads the file into a new tag object, lets the test change it, writes it back; the file's
// bytes afterwards.
template <class Change>
QByteArray save(const QString& path, Change change) {
  clsID3 tag;
  tag.FileName(path);
  change(tag);
  tag.UpdateID3Tags();
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace writer_fixtures

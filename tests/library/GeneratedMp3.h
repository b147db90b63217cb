#pragma once
// MP3 files built byte by byte for the scan tests and benchmarks: an ID3v2.3 tag with text
// frames (Latin-1, or UTF-16 for text outside it), an optional ID3v1.1 tag, and a few silent
// MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>

namespace testing_support {

struct Mp3Tags {
  QString title, artist, album, year, genre, track, comment;
  bool withV1 = false;
  int frames = 3;
};

namespace detail {

inline void putBigEndian(QByteArray& out, quint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

inline bool isLatin1(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

// Encoding byte and the text in it (UTF-16 little endian with its BOM where Latin-1 will not do).
inline QByteArray encodedText(const QString& text, bool terminate) {
  QByteArray out;
  if (isLatin1(text)) {
    out.append(char(0));
    out.append(text.toLatin1());
    if (terminate) out.append(char(0));
  } else {
    out.append(char(1));
    out.append("\xFF\xFE", 2);
    for (QChar c : text) {
      out.append(char(c.unicode() & 0xFF));
      out.append(char(c.unicode() >> 8));
    }
    if (terminate) out.append("\0\0", 2);
  }
  return out;
}

inline void putFrame(QByteArray& tag, const char* id, const QByteArray& body) {
  tag.append(id, 4);
  putBigEndian(tag, static_cast<quint32>(body.size()));
  tag.append("\0\0", 2);
  tag.append(body);
}

inline QByteArray fixedLatin1(const QString& text, int size) {
  QByteArray out = text.toLatin1().left(size);
  out.append(QByteArray(size - out.size(), '\0'));
  return out;
}

}  // namespace detail

inline QByteArray makeMp3(const Mp3Tags& t) {
  using namespace detail;
  QByteArray frames;
  auto text = [&](const char* id, const QString& value) {
    if (!value.isEmpty()) putFrame(frames, id, encodedText(value, false));
  };
  text("TIT2", t.title);
  text("TPE1", t.artist);
  text("TALB", t.album);
  text("TYER", t.year);
  text("TCON", t.genre);
  text("TRCK", t.track);
  if (!t.comment.isEmpty()) {
    QByteArray body = encodedText(QString(), true);  // encoding and empty description
    body = body.left(1) + QByteArray("eng") + body.mid(1) + encodedText(t.comment, false).mid(1);
    putFrame(frames, "COMM", body);
  }
  frames.append(QByteArray(64, '\0'));  // padding

  QByteArray file("ID3\x03\x00\x00", 6);
  const quint32 size = static_cast<quint32>(frames.size());
  for (int shift = 21; shift >= 0; shift -= 7) file.append(char((size >> shift) & 0x7F));
  file.append(frames);

  QByteArray audio(417, '\0');
  audio[0] = char(0xFF);
  audio[1] = char(0xFB);
  audio[2] = char(0x90);
  audio[3] = char(0x64);
  for (int i = 0; i < t.frames; ++i) file.append(audio);

  if (t.withV1) {
    QByteArray v1("TAG");
    v1 += fixedLatin1(t.title, 30) + fixedLatin1(t.artist, 30) + fixedLatin1(t.album, 30) + fixedLatin1(t.year, 4);
    v1 += fixedLatin1(t.comment, 28);
    v1.append(char(0));
    v1.append(char(t.track.toInt()));
    v1.append(char(0xFF));
    file.append(v1);
  }
  return file;
}

// Bytes that never decode as audio: seeded noise of the given size.
inline QByteArray noiseBytes(qint64 size, quint32 seed) {
  QByteArray noise(int(size), Qt::Uninitialized);
  QRandomGenerator source(seed);
  for (char& byte : noise) byte = char(source.bounded(256));
  return noise;
}

inline bool writeMp3(const QString& path, const Mp3Tags& tags) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = makeMp3(tags);
  return f.write(bytes) == bytes.size();
}

}  // namespace testing_support

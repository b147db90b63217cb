#pragma once
// A music folder of generated MP3 files for the scan benchmarks: 400 artists, 900 albums, 50
// years, 80 genre numbers, half the files with an ID3v1 tag too, in folders two deep.

#include "tests/library/GeneratedMp3.h"

#include <QString>
#include <QStringList>

namespace bench {

// Writes count files under music (a path ending with "/"); their paths, or an empty list when
// one could not be written.
inline QStringList writeGeneratedMusic(const QString& music, int count) {
  QStringList files;
  for (int i = 0; i < count; ++i) {
    testing_support::Mp3Tags t;
    t.title = QStringLiteral("Title %1").arg(i);
    t.artist = QStringLiteral("Artist %1").arg(i % 400);
    t.album = QStringLiteral("Album %1").arg(i % 900);
    t.year = QString::number(1970 + i % 50);
    t.genre = QStringLiteral("(%1)").arg(i % 80);
    t.track = QString::number(i % 20 + 1);
    t.comment = QStringLiteral("generated");
    t.withV1 = i % 2 == 0;
    const QString path = music + QStringLiteral("g%1/a%2/track %3.mp3").arg(i % 10).arg(i % 400).arg(i);
    if (!testing_support::writeMp3(path, t)) return {};
    files << path;
  }
  return files;
}

}  // namespace bench

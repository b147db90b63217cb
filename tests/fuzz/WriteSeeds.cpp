// Writes the fuzz seed corpus (files built by the fixture builders, and copies with a damaged
// frame size) into a folder.

#include "TagFixtures.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  int n = 0;
  // Each seed, and each with one damaged size byte at each of its frames.
  for (const QByteArray& seed : fx::seedFiles()) {
    QVector<QByteArray> files{seed};
    files += fx::damagedSizes(seed);
    for (const QByteArray& bytes : files) {
      QFile file(QStringLiteral("%1/seed-%2.mp3").arg(folder).arg(++n, 4, 10, QLatin1Char('0')));
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    }
  }
  std::printf("%d seeds written to %s\n", n, argv[1]);
  return 0;
}

// Writes the fuzz seed corpus (files built by the fixture builders) into a folder.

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
  for (const QByteArray& seed : fx::seedFiles()) {
    QFile file(QStringLiteral("%1/seed-%2.mp3").arg(folder).arg(++n, 2, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size()) return 1;
  }
  std::printf("%d seeds written to %s\n", n, argv[1]);
  return 0;
}

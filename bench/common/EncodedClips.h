#pragma once
// Real MPEG audio for the benchmarks' generated files: a tone encoded once with lame.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace bench {

// seconds of a 440 Hz tone as a WAV file, 16-bit stereo at 44100 Hz.
inline QByteArray toneWav(int seconds) {
  const int rate = 44100, samples = rate * seconds;
  QByteArray pcm;
  pcm.reserve(samples * 4);
  for (int i = 0; i < samples; ++i) {
    const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    for (int ch = 0; ch < 2; ++ch) pcm += char(v & 0xFF), pcm += char((v >> 8) & 0xFF);
  }
  auto le = [](quint32 n, int bytes) {
    QByteArray b;
    for (int i = 0; i < bytes; ++i) b += char((n >> (8 * i)) & 0xFF);
    return b;
  };
  auto le32 = [&le](quint32 n) { return le(n, 4); };
  auto le16 = [&le](quint32 n) { return le(n, 2); };
  return "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(rate) + le32(rate * 4) +
         le16(4) + le16(16) + "data" + le32(pcm.size()) + pcm;
}

// The MP3 that lame makes of wav with options (no tag of its own); empty, with a message, when
// lame fails or is missing.
inline QByteArray encodeWithLame(const QString& wav, const QStringList& options, const QString& out) {
  QProcess lame;
  lame.start(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + options + QStringList{wav, out});
  if (!lame.waitForFinished(60000) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0) {
    std::fprintf(stderr, "lame failed: %s\n", lame.readAllStandardError().constData());
    return {};
  }
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace bench

#include "tags/modMp3Info.h"

#include "core/modGeneral.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "tags/ByteSource.h"
#include "tags/Id3v2Reader.h"

#include <QFileInfo>

namespace modMp3Info {

namespace {

// MPEG 1 and 2 in every layer, and MPEG 2.5 (half MPEG 2's sample rates) in Layer III.
bool isSyncSecond(quint8 b) { return (b >= 0xF2 && b <= 0xF7) || b >= 0xFA || b == 0xE2 || b == 0xE3; }

// Bit rate in kbit/s by the Layer III rules, whatever the layer.
int layer3BitRate(bool mpeg1, int m) {
  if (mpeg1) {
    if (m <= 5) return 8 * m + 24;
    if (m <= 9) return 16 * m - 16;
    if (m <= 13) return 32 * m - 160;
    return 320;
  }
  return m <= 7 ? 8 * m : 16 * m - 64;
}

// VB's integer division: both operands rounded half to even first.
qint64 intDiv(double a, double b) {
  const qint64 divisor = qint64(vb::roundHalfEven(b));
  if (divisor == 0) vb::raise(vb::ErrDivisionByZero);
  return qint64(vb::roundHalfEven(a)) / divisor;
}

}  // namespace

void Get_VBRInfo(qint64 fileLength, qint32 frames, Mp3HeaderInfo& info) {
  qint64 a = qint64(frames) - 57;
  qint64 count = 0;
  while (a > 0) {
    ++count;
    a -= 38;
    if (count % 3 == 0) a -= 1;
  }
  info.Length = modGeneral::Get_TimeString(count);
  // A file too short to fill one of those seconds (57 frames or fewer) still has a play time:
  // its frames at the same pace, 115 every 3 seconds. A header that counts no frame has none,
  // and no average rate.
  const double seconds = count > 0 ? double(count) : double(frames) * 3 / 115;
  if (seconds <= 0) return;
  const double rate = double(fileLength) * 8 / (seconds * 1000);
  info.BitRate = QString::number(qint64(rate)) + QStringLiteral(" Kbit (VBR)");
}

void Get_VBRInfo(const QString& file, qint32 frames, Mp3HeaderInfo& info) {
  Get_VBRInfo(QFileInfo(file).size(), frames, info);
}

void Get_Mp3Info(const QString& file, Mp3HeaderInfo& info) {
  FileSource source;
  if (!source.open(file)) vb::raise(vb::ErrFileNotFound, QString(), file);
  Get_Mp3Info(source, info);
}

void Get_Mp3Info(ByteSource& source, Mp3HeaderInfo& info) { Get_Mp3Info(source, id3v2::readTag(source), info); }

void Get_Mp3Info(ByteSource& source, const id3v2::Tag& tag, Mp3HeaderInfo& info) {
  const qint64 fileLength = source.size();

  // A picture inside the ID3v2 tag is not an audio header: the scan starts after the tag.
  const qint64 start = tag.present ? std::min(tag.audioStart, fileLength) : 0;
  const QByteArray bytes = source.read(start, 4096);
  const auto at = [&](qsizetype i) -> quint8 { return i < bytes.size() ? quint8(bytes[i]) : 0; };

  qsizetype i = -1;
  for (qsizetype k = 0; k < 4092 && k + 1 < bytes.size(); ++k) {
    if (quint8(bytes[k]) == 0xFF && isSyncSecond(quint8(bytes[k + 1]))) {
      i = k;
      break;
    }
  }
  if (i >= 0) {
    const quint8 b1 = at(i + 1), b2 = at(i + 2), b3 = at(i + 3);
    info.CRC = (b1 & 1) ? QStringLiteral("No") : QStringLiteral("Yes");
    const bool mpeg25 = b1 == 0xE2 || b1 == 0xE3;
    const bool mpeg2 = (b1 >= 0xF2 && b1 <= 0xF7) || mpeg25;
    // The sample rates of MPEG 1 are twice MPEG 2's, those of MPEG 2.5 half of them.
    const float factor = mpeg25 ? 0.5f : (mpeg2 ? 1.0f : 2.0f);
    info.Version = mpeg25 ? QStringLiteral("MPEG 2.5") : mpeg2 ? QStringLiteral("MPEG 2.0") : QStringLiteral("MPEG 1.0");
    switch (b1) {
      case 0xFA: case 0xFB: case 0xF2: case 0xF3: case 0xE2: case 0xE3: info.Layer = QStringLiteral("layer 3"); break;
      case 0xFC: case 0xFD: case 0xF4: case 0xF5: info.Layer = QStringLiteral("layer 2"); break;
      default: info.Layer = QStringLiteral("layer 1"); break;
    }
    const int low = b2 & 0x0F;
    const float base = low <= 3 ? 22.05f : (low <= 7 ? 24.0f : 16.0f);
    const float frequency = factor * base * 1000.0f;
    info.Frequency = QString::number(double(frequency), 'g', 7) + QStringLiteral(" Hz");
    const int bitRate = layer3BitRate(!mpeg2, b2 >> 4);

    if (bytes.mid(i + 36, 4) == "Xing") {
      const qint32 frames = (qint32(at(i + 45)) << 16) | (qint32(at(i + 46)) << 8) | at(i + 47);
      Get_VBRInfo(fileLength, frames, info);
    } else if (bitRate > 0) {
      info.BitRate = QString::number(bitRate) + QStringLiteral("Kbit");
      info.Length = QString::number(intDiv(double(intDiv(double(fileLength), bitRate / 8.0)), 1000));
    }
    // A header of no bit rate (the "free" format of MPEG 2) gives neither a rate nor a play time:
    // both stay unknown, and the file's other details are shown.

    info.Copyright = (b3 & 0x08) ? QStringLiteral(" Yes") : QStringLiteral(" No");
    info.Original = (b3 & 0x04) ? QStringLiteral(" Yes") : QStringLiteral(" No");
    static const char* const emphasis[4] = {" None", " 50/15 microsec", " invalid", " CITT j. 17"};
    info.Emphasis = QString::fromLatin1(emphasis[b3 & 3]);
    static const char* const modes[4] = {"Stereo", "Joint Stereo", "2 Channel", "Mono"};
    info.Mode = QString::fromLatin1(modes[b3 >> 6]);
  }
  info.FileSize = QString::number(fileLength) + QStringLiteral(" bytes");
}

}  // namespace modMp3Info

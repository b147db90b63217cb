/*
 * Locates the first MPEG frame header in a byte range and derives bit rate, frame size and playing
 * time from it. scan walks the source through a movable buffer, tests candidates with acceptable
 * and fills an AudioInfo, which readVbrHeaders completes from the same frame. The AudioInfo
 * methods compute from those stored fields alone and do not touch the source. holdsStream calls
 * scan and then follows frame lengths from header to header, so that a chance match is not taken
 * for a stream. Version and layer codes are raw header bits: 3 means MPEG 1 and Layer I.
 */
#include "tags/MpegAudio.h"

#include "tags/TagText.h"

#include <algorithm>
#include <cstring>

namespace mpeg {

namespace {

// Rates in kbit/s. Layer rows run opposite to the raw layer bits, hence the 3 - layer in
// tableBitRate: bits 3 (Layer I) pick row 0, bits 1 (Layer III) row 2. For MPEG 1 Layer III with
// h[1] = 0x90, column 9 gives 128.
constexpr int kBitRates[2][3][16] = {
  // MPEG 1: Layer I, II, III
  {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
   {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
   {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}},
  // MPEG 2 and 2.5: Layer I, II/III
  {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
   {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
   {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}}};

int versionBits(const std::array<quint8, 3>& h) { return (h[0] >> 3) & 3; }
int layerBits(const std::array<quint8, 3>& h) { return (h[0] >> 1) & 3; }

int sampleRate(const std::array<quint8, 3>& h) {
  const int version = versionBits(h), index = (h[1] >> 2) & 3;
  if (version == 1 || index == 3) return -1;
  static const int base[3] = {44100, 48000, 32000};
  // Index 0 gives 44100 Hz for MPEG 1, 22050 for MPEG 2 and 11025 for MPEG 2.5.
  return version == 3 ? base[index] : version == 2 ? base[index] / 2 : base[index] / 4;
}

// The table bit rate in bit/s: 0 for free format or a reserved version/layer, -1000 for index 15.
double tableBitRate(const std::array<quint8, 3>& h) {
  const int version = versionBits(h), layer = layerBits(h);
  if (version == 1 || layer == 0) return 0;
  return kBitRates[version == 3 ? 0 : 1][3 - layer][h[1] >> 4] * 1000.0;
}

int sideInfoLength(const std::array<quint8, 3>& h) {
  const bool mono = (h[2] >> 6) == 3;
  if (versionBits(h) == 3) return mono ? 17 : 32;
  return mono ? 9 : 17;
}

bool idIs(const QByteArray& bytes, qsizetype at, const char* lower) {
  if (at < 0 || at + 4 > bytes.size()) return false;
  return qstrnicmp(bytes.constData() + at, lower, 4) == 0;
}

// Xing/Info and VBRI headers in the bytes after the sync byte (index 0 = frame start + 1).
void readVbrHeaders(AudioInfo& info, const QByteArray& after) {
  // Three more header bytes and the side information precede the id: 3 + 32 = 35 for MPEG 1
  // stereo, 3 + 9 = 12 for MPEG 2 mono.
  const qsizetype xing = 3 + sideInfoLength(info.header);
  const bool isXing = idIs(after, xing, "xing");
  if (isXing || idIs(after, xing, "info")) {
    const int flags = after.size() > xing + 7 ? quint8(after[xing + 7]) & 0x0F : 0;
    // The optional fields are packed in this order, and an absent one takes no room, so the tests
    // below must keep their sequence. With all four flags set the header spans 8 + 4 + 4 + 100 + 4
    // = 120 bytes, which come off audioBytes.
    qsizetype at = xing + 8;
    if (flags & 1) {
      info.vbrFrames = tagtext::signed32(after, at);
      at += 4;
    }
    if (flags & 2) {
      info.vbrBytes = tagtext::signed32(after, at);
      at += 4;
    }
    if (flags & 4) {
      info.toc = after.mid(at, 100);
      at += 100;
    }
    if (flags & 8) {
      info.quality = tagtext::signed32(after, at);
      at += 4;
    }
    info.audioBytes -= at - xing;
    // An Info header leaves vbr false: its counts are stored, but the properties still come from
    // the table bit rate.
    if (isXing) info.vbr = true;
  }
  const qsizetype vbri = 35;
  if (idIs(after, vbri, "vbri")) {
    info.vbr = true;
    info.quality = tagtext::unsigned16(after, vbri + 8);
    info.vbrBytes = tagtext::signed32(after, vbri + 10);
    info.vbrFrames = tagtext::signed32(after, vbri + 14);
    info.vbriEntries = tagtext::unsigned16(after, vbri + 18);
    info.vbriEntryBytes = tagtext::unsigned16(after, vbri + 22);
    // Widened to 64 bits before multiplying, as two 16-bit values can give a product beyond int.
    info.audioBytes -= 26 + qint64(info.vbriEntries) * info.vbriEntryBytes;
  }
  if (info.audioBytes < 0) info.audioBytes = 0;
}

}  // namespace

// The sync bits in h[0] are not tested here, so callers check for 0xE0 or above first. Free format
// is refused as well, since its rate of 0 gives no frame length.
bool acceptable(const std::array<quint8, 3>& h) {
  if (versionBits(h) == 1 || layerBits(h) == 0) return false;
  if (sampleRate(h) == -1) return false;
  const double rate = tableBitRate(h);
  return rate != 0 && rate != -1000 && (h[2] & 3) != 2;
}

AudioInfo scan(ByteSource& source, qint64 searchStart, qint64 audioEnd) {
  AudioInfo info;
  constexpr qint64 kNeed = 157;  // the sync byte and the up to 156 bytes read after it
  qint64 window = 4096;          // the first frame is nearly always at the start
  QByteArray buf;
  qint64 bufStart = 0;
  qint64 refilledAt = -1;
  // Moves the buffer to a new position. Reads grow fourfold from 4096 bytes up to 256 KiB, so a
  // frame near the start costs one small read and a long search needs fewer. An empty read returns
  // false and ends the search.
  const auto refill = [&](qint64 at) {
    bufStart = at;
    refilledAt = at;
    buf = source.read(at, std::min(window, audioEnd - at));
    window = std::min<qint64>(window * 4, 256 * 1024);
    return !buf.isEmpty();
  };
  qint64 pos = searchStart;
  while (pos < audioEnd) {
    if ((pos < bufStart || pos >= bufStart + buf.size()) && !refill(pos)) break;
    const qint64 bufEnd = bufStart + buf.size();
    const char* data = buf.constData();
    const void* hit = memchr(data + (pos - bufStart), 0xFF, size_t(bufEnd - pos));
    if (!hit) {
      pos = bufEnd;
      continue;
    }
    const qint64 p = bufStart + (static_cast<const char*>(hit) - data);
    // The candidate's bytes must be in the buffer (unless the source ends first).
    if (p + kNeed > bufEnd && bufEnd < audioEnd && refilledAt != p) {
      if (!refill(p)) break;
      pos = p;
      continue;
    }
    const qint64 afterLen = std::min<qint64>({156, audioEnd - (p + 1), bufEnd - (p + 1)});
    const char* after = data + (p - bufStart) + 1;
    std::array<quint8, 3> header{};
    for (int i = 0; i < 3 && i < afterLen; ++i) header[i] = quint8(after[i]);
    if (header[0] < 0xE0) {
      pos = p + 1;
      continue;
    }
    if (!acceptable(header)) {
      pos = p + 4;
      continue;
    }
    info.found = true;
    info.header = header;
    info.audioStart = p + 5;  // 1-based position after the header at 1-based p + 1
    // Must be set before readVbrHeaders, which subtracts the size of the header it finds.
    info.audioBytes = std::max<qint64>(0, audioEnd - info.audioStart);
    readVbrHeaders(info, QByteArray(after, afterLen));
    return info;
  }
  // Nothing accepted: no audio properties, and the whole range counts as audio bytes.
  info.audioBytes = std::max<qint64>(0, audioEnd);
  return info;
}

namespace {

// The length in bytes of the frame that starts with the header (padding included).
qint64 frameLength(const std::array<quint8, 3>& header) {
  // vbr stays false, so FrameSize uses this header's own bit rate and not a stream average. MPEG 1
  // Layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417.96, cut to 417, or 418
  // with padding.
  AudioInfo frame;
  frame.found = true;
  frame.header = header;
  return qint64(frame.FrameSize());
}

// Whether two headers belong to one stream: version, layer and sample rate agree.
bool sameStream(const std::array<quint8, 3>& a, const std::array<quint8, 3>& b) {
  // The masks leave out the protection bit, bit rate and padding, which may differ between frames
  // of one stream.
  return (a[0] & 0xFE) == (b[0] & 0xFE) && (a[1] & 0x0C) == (b[1] & 0x0C);
}

}  // namespace

bool holdsStream(ByteSource& source, qint64 searchStart, qint64 audioEnd, int frames) {
  // A stream starts near the beginning of its range; a header met further on that starts no
  // stream is not looked past for ever.
  constexpr qint64 kLookAhead = 1 << 20;
  const qint64 searchEnd = std::min(audioEnd, searchStart + kLookAhead);
  qint64 from = searchStart;
  while (from < searchEnd) {
    const AudioInfo first = scan(source, from, searchEnd);
    if (!first.found) return false;
    const qint64 start = first.audioStart - 5;  // 0-based position of the sync byte
    qint64 at = start;
    std::array<quint8, 3> header = first.header;
    int chained = 1;
    while (chained < frames) {
      const qint64 length = frameLength(header);
      if (length < 4) break;
      at += length;
      const QByteArray next = source.read(at, 4);
      if (next.size() < 4 || quint8(next[0]) != 0xFF || quint8(next[1]) < 0xE0) break;
      const std::array<quint8, 3> following{quint8(next[1]), quint8(next[2]), quint8(next[3])};
      if (!acceptable(following) || !sameStream(header, following)) break;
      header = following;
      ++chained;
    }
    if (chained >= frames) return true;
    // Restarting one byte on lets a real header inside the wrongly assumed frame still be found.
    from = start + 1;
  }
  return false;
}

int AudioInfo::Layer() const { return found ? layerBits(header) : 0; }

int AudioInfo::Padding() const {
  if (!found || !(header[1] & 0x02)) return 0;
  return layerBits(header) == 3 ? 4 : 1;
}

int AudioInfo::MPEGVersion() const {
  if (!found) return 0;
  static const int map[4] = {0, 1, 3, 2};
  return map[versionBits(header)];
}

int AudioInfo::ChannelMode() const { return found ? header[2] >> 6 : 0; }

int AudioInfo::SamplingRateFrequency() const { return found ? sampleRate(header) : 0; }

int AudioInfo::FrameSamples() const {
  if (!found) return 0;
  switch (layerBits(header)) {
    case 3: return 384;
    case 2: return 1152;
    case 1: return versionBits(header) == 3 ? 1152 : 576;
    default: return 0;
  }
}

// FrameSize and BitRate call each other, but on opposite sides of vbr: this one needs BitRate only
// when vbr is false, BitRate needs this one only when it is true. Changing either test can cause
// endless recursion.
double AudioInfo::FrameSize() const {
  if (!found) return 0;
  if (vbr) return vbrFrames == 0 ? 0 : double(vbrBytes) / vbrFrames;
  const int rate = SamplingRateFrequency();
  if (rate <= 0) return 0;
  return FrameSamples() / 8.0 * BitRate() / rate + Padding();
}

double AudioInfo::length() const {
  if (!found) return 0;
  if (vbr) {
    const int rate = SamplingRateFrequency();
    if (vbrFrames <= 0 || rate <= 0) return 0;
    // 1000 frames of 1152 samples at 44100 Hz last about 26.1 seconds.
    return double(vbrFrames) * FrameSamples() / rate;
  }
  const double rate = BitRate();
  return rate > 0 ? double(audioBytes) / rate * 8 : 0;
}

double AudioInfo::BitRate() const {
  if (!found) return 0;
  if (!vbr) return tableBitRate(header);
  const double size = FrameSize();
  const double seconds = length();
  if (size != 0 || !(seconds > 0)) {
    const int samples = FrameSamples();
    // Average frame bits times frames per second: 500 bytes at 44100 Hz and 1152 samples give
    // 153125 bit/s.
    return samples > 0 ? size * SamplingRateFrequency() * 8 / samples : 0;
  }
  // Reached when the header gave a frame count but no byte count; the audio range then stands in
  // for the missing size.
  return double(audioBytes) / seconds * 8;
}

}  // namespace mpeg

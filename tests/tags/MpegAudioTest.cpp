// The MPEG frame search, the Xing/Info/VBRI headers and the computed audio properties.

#include "TagFixtures.h"
#include "tags/ByteSource.h"
#include "tags/clsID3.h"

#include <gtest/gtest.h>

using namespace fx;

namespace {

TEST(MpegAudio, PropertiesOfAnMpeg1Layer3Header) {
  clsID3 t = readBytes(frames(mpeg1Header(), 3, 417));
  EXPECT_EQ(t.MPEGVersion(), 2);
  EXPECT_EQ(t.Layer(), 1);
  EXPECT_EQ(t.BitRate(), 128000);
  EXPECT_EQ(t.SamplingRateFrequency(), 44100);
  EXPECT_EQ(t.FrameSamples(), 1152);
  // 1152 / 8 * 128000 / 44100 = 417.959: the fraction is kept, not cut to whole bytes.
  EXPECT_NEAR(t.FrameSize(), 417.959, 0.001);
  EXPECT_EQ(t.Padding(), 0);
  EXPECT_EQ(t.ChannelMode(), 1);
  EXPECT_EQ(t.Encoding(), 0);
  // Positions count from 1: the header takes bytes 1 to 4, so the audio starts at 5.
  EXPECT_EQ(t.Audio().audioStart, 5);
}

TEST(MpegAudio, HeaderTablesForEachVersionAndLayer) {
  const struct {
    const char* name;
    QByteArray header;
    int version, layer, rate, samples, padding, mode;
    double bitRate;
  } rows[] = {
    {"MPEG 2 L3 64k 22050 mono", QByteArray("\xFF\xF3\x80\xC4", 4), 3, 1, 22050, 576, 0, 3, 64000},
    {"MPEG 2.5 L3 8k 11025", QByteArray("\xFF\xE3\x10\x00", 4), 0, 1, 11025, 576, 0, 0, 8000},
    {"MPEG 1 L2 192k 48000 padded", QByteArray("\xFF\xFD\xA6\x80", 4), 2, 2, 48000, 1152, 1, 2, 192000},
    {"MPEG 1 L1 448k 32000 padded", QByteArray("\xFF\xFF\xEA\x00", 4), 2, 3, 32000, 384, 4, 0, 448000},
  };
  for (const auto& row : rows) {
    clsID3 t = readBytes(frames(row.header, 3, 400));
    EXPECT_EQ(t.MPEGVersion(), row.version) << row.name;
    EXPECT_EQ(t.Layer(), row.layer) << row.name;
    EXPECT_EQ(t.SamplingRateFrequency(), row.rate) << row.name;
    EXPECT_EQ(t.FrameSamples(), row.samples) << row.name;
    EXPECT_EQ(t.Padding(), row.padding) << row.name;
    EXPECT_EQ(t.ChannelMode(), row.mode) << row.name;
    EXPECT_EQ(t.BitRate(), row.bitRate) << row.name;
  }
}

TEST(MpegAudio, SearchSkipsRejectedCandidates) {
  const QByteArray audio = frames(mpeg1Header(), 3, 417);
  const struct {
    const char* name;
    QByteArray junk;
  } rows[] = {
    {"FF FF FF FF: bit-rate index 15", QByteArray("\xFF\xFF\xFF\xFF", 4)},
    {"FF 12: not a candidate", QByteArray("\x00\xFF\x12\x00", 4)},
    {"free format", QByteArray("\xFF\xFB\x04\x00", 4)},
    {"sample-rate index 3", QByteArray("\xFF\xFB\x9C\x00", 4)},
    {"reserved version", QByteArray("\xFF\xEB\x90\x00", 4)},
    {"reserved layer", QByteArray("\xFF\xF9\x90\x00", 4)},
    {"emphasis 2", QByteArray("\xFF\xFB\x90\x02", 4)},
  };
  for (const auto& row : rows) {
    // The junk touches the real header, so candidates that straddle both must fail too. After four
    // FF bytes, the one starting at the last FF takes its third byte from the header's second,
    // whose high bits 1111 are again bit-rate index 15.
    clsID3 t = readBytes(row.junk + audio);
    EXPECT_EQ(t.Audio().audioStart, row.junk.size() + 5) << row.name;
    EXPECT_EQ(t.BitRate(), 128000) << row.name;
  }
  // A header far into the file (past several read windows) is still found.
  clsID3 far = readBytes(QByteArray(300000, '\x01') + audio);
  EXPECT_EQ(far.Audio().audioStart, 300000 + 5);
}

TEST(MpegAudio, XingInfoAndVbriHeaders) {
  const QByteArray tail = frames(mpeg1Header(), 10, 417);
  clsID3 xing = readBytes(xingFrame(mpeg1Header(), "Xing", 0x0F, 1000, 400000) + tail);
  EXPECT_EQ(xing.Encoding(), 1);
  EXPECT_NEAR(xing.length(), 26.1224, 0.001);
  // 400000 bytes / 1000 frames = 400, and 400 * 44100 * 8 / 1152 gives the 122500 below.
  EXPECT_EQ(xing.FrameSize(), 400);
  EXPECT_EQ(xing.BitRate(), 122500);
  EXPECT_EQ(xing.Audio().toc.size(), 100);
  EXPECT_EQ(xing.Audio().quality, 57);

  clsID3 info = readBytes(xingFrame(mpeg1Header(), "Info", 0x0F, 1000, 400000) + tail);
  clsID3 plain = readBytes(frames(mpeg1Header(), 1, 417) + tail);
  EXPECT_EQ(info.Encoding(), 0);
  // Info marks a constant bit rate: the counts that gave 122500 under Xing are passed over and the
  // frame header's rate stands.
  EXPECT_EQ(info.BitRate(), 128000);
  // The Info header is taken off the audio count: identifier, flags, frame count and byte count of
  // 4 bytes each, a 100-byte table and 4 bytes of quality make 120.
  EXPECT_EQ(plain.Audio().audioBytes - info.Audio().audioBytes, 120);
  EXPECT_NEAR(info.length(), info.Audio().audioBytes / 128000.0 * 8, 1e-9);

  // Lower-case identifier; only some fields present.
  clsID3 partial = readBytes(xingFrame(mpeg1Header(), "xing", 0x01, 500, 0) + tail);
  EXPECT_EQ(partial.Encoding(), 1);
  EXPECT_EQ(plain.Audio().audioBytes - partial.Audio().audioBytes, 12);

  // MPEG 2 Layer III mono: the Xing header sits 9 bytes after the frame header.
  const QByteArray mono2("\xFF\xF3\x80\xC4", 4);
  clsID3 m = readBytes(xingFrame(mono2, "Xing", 0x03, 100, 20000, 9) + frames(mono2, 5, 208));
  EXPECT_EQ(m.Encoding(), 1);
  EXPECT_NEAR(m.length(), 100 * 576 / 22050.0, 1e-9);
  // VBR bit rate uses the frame's own sample count: 200 bytes a frame of 576 samples at 22050 Hz.
  EXPECT_NEAR(m.BitRate(), 200 * 22050 * 8 / 576.0, 1e-6);

  clsID3 vbri = readBytes(vbriFrame(mpeg1Header(), 500000, 1200, 4, 2) + tail);
  EXPECT_EQ(vbri.Encoding(), 1);
  EXPECT_EQ(vbri.Audio().vbrFrames, 1200);
  EXPECT_EQ(vbri.Audio().vbrBytes, 500000);
  EXPECT_EQ(vbri.Audio().quality, 75);
  // 26 bytes of fixed VBRI fields, then a table of 4 entries of 2 bytes.
  EXPECT_EQ(plain.Audio().audioBytes - vbri.Audio().audioBytes, 26 + 8);
  EXPECT_NEAR(vbri.length(), 1200 * 1152 / 44100.0, 1e-9);
}

TEST(MpegAudio, LengthsAndFailures) {
  // 1,000,000 audio bytes at 128 kbit/s: 62.5 seconds.
  clsID3 cbr = readBytes(mpeg1Header() + QByteArray(1000000 + 1, '\0'));
  // The input has 4 + 1000001 bytes and the count is file size less audioStart: 1000005 - 5. One
  // header with no second frame behind it is enough.
  EXPECT_EQ(cbr.Audio().audioBytes, 1000000);
  EXPECT_DOUBLE_EQ(cbr.length(), 62.5);

  // A Xing header with frame count 0: length 0, no failure anywhere.
  clsID3 zero = readBytes(xingFrame(mpeg1Header(), "Xing", 0x03, 0, 1000) + frames(mpeg1Header(), 3, 417));
  EXPECT_EQ(zero.Encoding(), 1);
  EXPECT_EQ(zero.length(), 0);
  // The average would be 1000 / 0 here; it reads 0 instead, and so does the bit rate.
  EXPECT_EQ(zero.FrameSize(), 0);
  EXPECT_EQ(zero.BitRate(), 0);

  // No acceptable header: every audio property is 0, even after stray sync-like bytes.
  for (const QByteArray& bytes : {QByteArray("\xFF\xFB\x90\x02 not audio \xFF\xE0", 18), QByteArray(5000, '\x55'), QByteArray()}) {
    // The first input fails on emphasis 2, and its closing FF E0 has one byte behind it, too few
    // for a four-byte header.
    clsID3 none = readBytes(bytes);
    EXPECT_EQ(none.Layer(), 0);
    EXPECT_EQ(none.MPEGVersion(), 0);
    EXPECT_EQ(none.SamplingRateFrequency(), 0);
    EXPECT_EQ(none.BitRate(), 0);
    EXPECT_EQ(none.FrameSize(), 0);
    EXPECT_EQ(none.FrameSamples(), 0);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.Audio().audioStart, 0);
    EXPECT_EQ(none.Audio().audioBytes, bytes.size());
  }
}

TEST(MpegAudio, PictureInsideTheTagIsNotAudio) {
  // The tag holds a frame-sync pattern; the search starts after the tag.
  const QByteArray pic = QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray("\xFF\xFB\x50\x00", 4) + QByteArray(40, '\0');
  clsID3 t = readBytes(tag(3, frame23("APIC", pic)) + frames(mpeg1Header(), 3, 417));
  // FF FB 50 00 in the picture would itself pass as a 64 kbit/s header, so 128000 shows that it
  // was skipped.
  EXPECT_EQ(t.BitRate(), 128000);
  EXPECT_EQ(t.Audio().audioStart, t.ID3v2Tag().audioStart + 5);
}

}  // namespace

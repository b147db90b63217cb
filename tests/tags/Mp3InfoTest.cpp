// The quick MP3 scan of the detail panel.

#include "TagFixtures.h"
#include "platform/base/VbError.h"
#include "tags/modMp3Info.h"
#include "tests/support/TempRoot.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>

using namespace fx;

namespace {

using Mp3Info = testing_support::RootTest;

QByteArray padTo(QByteArray bytes, qint64 size) { return bytes + QByteArray(size - bytes.size(), '\0'); }

TEST_F(Mp3Info, ConstantBitRateHeaders) {
  const struct {
    const char* name;
    QByteArray start;
    qint64 size;
    Mp3HeaderInfo expected;
  } rows[] = {
    {"MPEG 1 layer 3 128k", mpeg1Header(), 4000000,
     {"128Kbit", "Joint Stereo", " No", "No", " None", "44100 Hz", "layer 3", "250", "MPEG 1.0", " Yes", "4000000 bytes"}},
    {"CRC present", QByteArray("\xFF\xFA\x90\x64", 4), 4000000,
     {"128Kbit", "Joint Stereo", " No", "Yes", " None", "44100 Hz", "layer 3", "250", "MPEG 1.0", " Yes", "4000000 bytes"}},
    {"MPEG 2 64k", QByteArray("\xFF\xF3\x80\xCB", 4), 800000,
     {"64Kbit", "Mono", " Yes", "No", " CITT j. 17", "22050 Hz", "layer 3", "100", "MPEG 2.0", " No", "800000 bytes"}},
    {"layer 2 48 kHz emphasis 1", QByteArray("\xFF\xFD\x94\x81", 4), 100000,
     {"128Kbit", "2 Channel", " No", "No", " 50/15 microsec", "48000 Hz", "layer 2", "6", "MPEG 1.0", " No", "100000 bytes"}},
    {"layer 1 32 kHz", QByteArray("\xFF\xFF\x98\x02", 4), 100000,
     {"128Kbit", "Stereo", " No", "No", " invalid", "32000 Hz", "layer 1", "6", "MPEG 1.0", " No", "100000 bytes"}},
    // MPEG 2.5: half MPEG 2's sample rates, its bit rates.
    {"MPEG 2.5 8k 8 kHz", QByteArray("\xFF\xE3\x18\xC4", 4), 120000,
     {"8Kbit", "Mono", " No", "No", " None", "8000 Hz", "layer 3", "120", "MPEG 2.5", " Yes", "120000 bytes"}},
    {"MPEG 2.5 CRC 32k 11.025 kHz", QByteArray("\xFF\xE2\x40\x00", 4), 40000,
     {"32Kbit", "Stereo", " No", "Yes", " None", "11025 Hz", "layer 3", "10", "MPEG 2.5", " No", "40000 bytes"}},
    {"MPEG 2.5 80k 12 kHz", QByteArray("\xFF\xE3\x94\x48", 4), 100000,
     {"80Kbit", "Joint Stereo", " Yes", "No", " None", "12000 Hz", "layer 3", "10", "MPEG 2.5", " No", "100000 bytes"}},
    // MPEG 2.5 has no other layer, and E0/E1 no layer at all: the scan goes on to the real header.
    {"MPEG 2.5 layer 2 and a reserved layer skipped", QByteArray("\xFF\xE5\x90\x64\xFF\xE1\x90\x64", 8) + mpeg1Header(), 4000000,
     {"128Kbit", "Joint Stereo", " No", "No", " None", "44100 Hz", "layer 3", "250", "MPEG 1.0", " Yes", "4000000 bytes"}},
  };
  for (const auto& row : rows) {
    Mp3HeaderInfo info;
    modMp3Info::Get_Mp3Info(root.write("a.mp3", padTo(row.start, row.size)), info);
    const Mp3HeaderInfo& e = row.expected;
    EXPECT_EQ(info.BitRate, e.BitRate) << row.name;
    EXPECT_EQ(info.Mode, e.Mode) << row.name;
    EXPECT_EQ(info.Copyright, e.Copyright) << row.name;
    EXPECT_EQ(info.CRC, e.CRC) << row.name;
    EXPECT_EQ(info.Emphasis, e.Emphasis) << row.name;
    EXPECT_EQ(info.Frequency, e.Frequency) << row.name;
    EXPECT_EQ(info.Layer, e.Layer) << row.name;
    EXPECT_EQ(info.Length, e.Length) << row.name;
    EXPECT_EQ(info.Version, e.Version) << row.name;
    EXPECT_EQ(info.Original, e.Original) << row.name;
    EXPECT_EQ(info.FileSize, e.FileSize) << row.name;
  }
}

// A real MPEG 2.5 file, as lame makes it from a 10-second WAV at 8 kbit/s and 8,000 Hz.
TEST_F(Mp3Info, AnMpeg25FileMadeByLame) {
  if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) GTEST_SKIP() << "lame is not installed";
  constexpr int kRate = 8000, kSeconds = 10;
  QByteArray samples;
  for (int i = 0; i < kRate * kSeconds; ++i) {
    const qint16 v = qint16(8000 * std::sin(i * 0.3));
    samples.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
  }
  QByteArray wav("RIFF");
  const auto le32 = [](quint32 v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
  };
  const auto le16 = [](quint16 v) {
    const char b[2] = {char(v), char(v >> 8)};
    return QByteArray(b, 2);
  };
  wav += le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) + le32(kRate * 2) + le16(2) +
         le16(16) + "data" + le32(samples.size()) + samples;
  const QString in = root.write("tone.wav", wav);
  const QString out = root.file("tone.mp3");
  QProcess lame;
  lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("8"),
                                      QStringLiteral("--resample"), QStringLiteral("8"), in, out});
  ASSERT_TRUE(lame.waitForFinished(60000) && lame.exitCode() == 0) << lame.readAllStandardError().toStdString();
  Mp3HeaderInfo info;
  modMp3Info::Get_Mp3Info(out, info);
  EXPECT_EQ(info.Version, "MPEG 2.5");
  EXPECT_EQ(info.Layer, "layer 3");
  EXPECT_EQ(info.BitRate, "8Kbit");
  EXPECT_EQ(info.Frequency, "8000 Hz");
  // Whole seconds from the size at 8 kbit/s: the tone's 10, with lame's own first frame and padding.
  EXPECT_EQ(info.Length, QString::number(kSeconds));
  EXPECT_EQ(info.Mode, "Mono");
}

TEST_F(Mp3Info, XingFrameCounts) {
  const struct {
    qint32 frames;
    qint64 size;
    const char* length;
    const char* bitRate;
  } rows[] = {{95, 8000, "00:01", "64 Kbit (VBR)"}, {96, 8000, "00:02", "32 Kbit (VBR)"}, {11557, 7200000, "05:00", "192 Kbit (VBR)"},
              // Shorter than a second after the first 57 frames: the rate over the frames' own time
              // (57 frames are 57 * 3 / 115 s), not a failed division; no frame counted, no rate.
              {57, 1000, "00:00", "5 Kbit (VBR)"}, {6, 2869, "00:00", "146 Kbit (VBR)"}, {0, 1000, "00:00", ""}};
  for (const auto& row : rows) {
    Mp3HeaderInfo info;
    modMp3Info::Get_Mp3Info(root.write("x.mp3", padTo(xingFrame(mpeg1Header(), "Xing", 0x0F, row.frames, 1), row.size)), info);
    EXPECT_EQ(info.Length, row.length) << row.frames;
    EXPECT_EQ(info.BitRate, row.bitRate) << row.frames;
  }
  // "Info" (or any other case) is not taken as a Xing header here.
  Mp3HeaderInfo info;
  modMp3Info::Get_Mp3Info(root.write("i.mp3", padTo(xingFrame(mpeg1Header(), "Info", 0x0F, 95, 1), 8000)), info);
  EXPECT_EQ(info.BitRate, "128Kbit");
}

TEST_F(Mp3Info, NoHeaderOnlySizeAndTheTagIsSkipped) {
  Mp3HeaderInfo info;
  info.Mode = "kept";
  modMp3Info::Get_Mp3Info(root.write("n.mp3", QByteArray(5000, '\x01')), info);
  EXPECT_EQ(info.FileSize, "5000 bytes");
  EXPECT_EQ(info.Mode, "kept");
  EXPECT_EQ(info.BitRate, "");

  // A sync pattern inside the ID3v2 tag is not the audio header.
  const QByteArray tagged = tag(3, frame23("APIC", QByteArray("\0x\0\0\xFF\xF3\x10\x00", 9))) + mpeg1Header();
  Mp3HeaderInfo t;
  modMp3Info::Get_Mp3Info(root.write("t.mp3", padTo(tagged, 160000)), t);
  EXPECT_EQ(t.BitRate, "128Kbit");
  EXPECT_EQ(t.Version, "MPEG 1.0");
}

// A header of bit-rate index 0 (MPEG 2's free format) has no rate to divide by: the rate and the
// play time stay unknown, the other details are shown, and nothing fails. A missing file fails.
TEST_F(Mp3Info, AHeaderWithoutABitRateLeavesRateAndTimeUnknownAndMissingFilesFail) {
  Mp3HeaderInfo info;
  EXPECT_NO_THROW(modMp3Info::Get_Mp3Info(root.write("z.mp3", padTo(QByteArray("\xFF\xF3\x00\x00", 4), 1000)), info));
  EXPECT_EQ(info.Version, "MPEG 2.0");
  EXPECT_EQ(info.BitRate, "");
  EXPECT_EQ(info.Length, "");
  EXPECT_EQ(info.FileSize, "1000 bytes");
  Mp3HeaderInfo missing;
  EXPECT_THROW(modMp3Info::Get_Mp3Info(root.file("missing.mp3"), missing), vb::VbError);
}

}  // namespace

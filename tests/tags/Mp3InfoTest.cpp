// The quick MP3 scan of the detail panel.

#include "TagFixtures.h"
#include "platform/base/VbError.h"
#include "tags/modMp3Info.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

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

TEST_F(Mp3Info, XingFrameCounts) {
  const struct {
    qint32 frames;
    qint64 size;
    const char* length;
    const char* bitRate;
  } rows[] = {{95, 8000, "00:01", "64 Kbit (VBR)"}, {96, 8000, "00:02", "32 Kbit (VBR)"}, {11557, 7200000, "05:00", "192 Kbit (VBR)"}};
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

TEST_F(Mp3Info, DivisionsByZeroAndMissingFilesAreReportedFailures) {
  const struct {
    const char* name;
    QByteArray bytes;
    int error;
  } rows[] = {
    {"MPEG 2 bit-rate index 0", padTo(QByteArray("\xFF\xF3\x00\x00", 4), 1000), vb::ErrDivisionByZero},
    {"Xing count of 57", padTo(xingFrame(mpeg1Header(), "Xing", 1, 57, 0), 1000), vb::ErrDivisionByZero},
  };
  for (const auto& row : rows) {
    Mp3HeaderInfo info;
    try {
      modMp3Info::Get_Mp3Info(root.write("z.mp3", row.bytes), info);
      ADD_FAILURE() << row.name;
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), row.error) << row.name;
    }
    EXPECT_EQ(info.Version.isEmpty(), false) << row.name;  // set before the failure
    EXPECT_EQ(info.FileSize, "") << row.name;
  }
  Mp3HeaderInfo info;
  EXPECT_THROW(modMp3Info::Get_Mp3Info(root.file("missing.mp3"), info), vb::VbError);
}

}  // namespace

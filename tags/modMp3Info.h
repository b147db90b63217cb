#pragma once
// A quick description of an MP3 file for the detail panel: the first frame header found in the
// first 4096 bytes after the ID3v2 tag, decoded with fixed rules (bit rate by the Layer III table),
// and an average bit rate and length when a Xing header follows it.
//
// Failures (a file that cannot be opened, a bit rate of 0) are raised as vb::VbError for the
// caller's failure block; the fields set before the failure keep their values.

#include <QString>

class ByteSource;
namespace id3v2 {
struct Tag;
}

struct Mp3HeaderInfo {
  QString BitRate;    // "128Kbit", or "192 Kbit (VBR)" with a Xing header
  QString Mode;       // "Stereo", "Joint Stereo", "2 Channel", "Mono"
  QString Copyright;  // " Yes" / " No"
  QString CRC;        // "Yes" / "No"
  QString Emphasis;   // " None", " 50/15 microsec", " invalid", " CITT j. 17"
  QString Frequency;  // "44100 Hz"
  QString Layer;      // "layer 1".."layer 3"
  QString Length;     // whole seconds, or "mm:ss" with a Xing header
  QString Version;    // "MPEG 1.0" / "MPEG 2.0" / "MPEG 2.5"
  QString Original;   // " Yes" / " No"
  QString FileSize;   // "4000000 bytes"
};

namespace modMp3Info {

// Fills info in place from the file; fields the scan does not reach keep their values.
void Get_Mp3Info(const QString& file, Mp3HeaderInfo& info);
// The same on bytes already open (tests, the fuzz target).
void Get_Mp3Info(ByteSource& source, Mp3HeaderInfo& info);
// The same with the source's ID3v2 tag already read (the tag panel has read it for its boxes).
void Get_Mp3Info(ByteSource& source, const id3v2::Tag& tag, Mp3HeaderInfo& info);
// Sets Length and BitRate from a Xing frame count (38, 38, 39 frames a second after the first 57).
// A count of 57 or fewer gives the length 00:00 and the average rate over the frames' own play
// time at that pace; a count of 0 gives no rate (BitRate is left as it was).
void Get_VBRInfo(const QString& file, qint32 frames, Mp3HeaderInfo& info);
// The same with the file length already known.
void Get_VBRInfo(qint64 fileLength, qint32 frames, Mp3HeaderInfo& info);

// Cuts an ID3v1 tag off the end of the file (a file without one is left alone); false after a
// reported failure.
bool Remove_ID3Tag(const QString& path);

}  // namespace modMp3Info

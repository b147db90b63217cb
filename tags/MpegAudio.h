#pragma once
// The MPEG audio codec: finds the first acceptable frame header in the audio range, reads a
// Xing/Info or VBRI header from that first frame, and computes the audio properties from them.
// Positions follow the tag object's numbering: audioStart is the 1-based position just after the
// accepted 4-byte header, audioBytes the audio end minus that.

#include "tags/ByteSource.h"

#include <QByteArray>
#include <array>

namespace mpeg {

struct AudioInfo {
  bool found = false;                  // a header passed the acceptance test
  std::array<quint8, 3> header{};      // the three bytes after the sync byte
  qint64 audioStart = 0;
  qint64 audioBytes = 0;
  bool vbr = false;                    // a Xing or VBRI header
  qint32 vbrFrames = 0;
  qint32 vbrBytes = 0;
  QByteArray toc;                      // the Xing table of contents (100 bytes) when present
  qint32 quality = 0;
  int vbriEntries = 0;
  int vbriEntryBytes = 0;

  // The properties; all 0 while no header was accepted.
  int Layer() const;                   // 1 Layer III, 2 Layer II, 3 Layer I
  int Padding() const;                 // 4 (Layer I) or 1 when the padding bit is set
  int MPEGVersion() const;             // 0 MPEG 2.5, 2 MPEG 1, 3 MPEG 2
  int ChannelMode() const;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int Encoding() const { return vbr ? 1 : 0; }
  int SamplingRateFrequency() const;   // Hz; -1 for a reserved index
  double BitRate() const;              // bit/s
  double FrameSize() const;            // bytes
  int FrameSamples() const;
  double length() const;               // seconds
};

// Whether three header bytes pass the acceptance test (known version, layer, sample rate and bit
// rate; emphasis not the reserved 2).
bool acceptable(const std::array<quint8, 3>& header);

// Searches [searchStart, audioEnd) (0-based, exclusive end) for the first frame header.
AudioInfo scan(ByteSource& source, qint64 searchStart, qint64 audioEnd);

// Whether an MPEG audio stream lies in [searchStart, audioEnd): a frame header with `frames`
// frames of the same stream following one another, each header where the frame before it ends.
// Bytes that only happen to hold a header here and there (noise, another format) hold none.
bool holdsStream(ByteSource& source, qint64 searchStart, qint64 audioEnd, int frames = 3);

}  // namespace mpeg

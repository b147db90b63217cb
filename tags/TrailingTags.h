#pragma once
// The codecs of the blocks at the end of a file: the 128-byte ID3v1/ID3v1.1 tag and, right before
// it (or at the very end), a Lyrics3 block of version 2 or 1. They fill only the values the ID3v2
// tag left empty (ID3v2, then Lyrics3, then ID3v1), and fix where the audio ends.

#include "tags/ByteSource.h"
#include "tags/TagFields.h"

namespace trailing {

struct Blocks {
  bool id3v1 = false;
  bool lyrics3v1 = false;
  bool lyrics3v2 = false;
  bool timeStamps = false;  // the IND field of a version 2 block says the lyrics carry stamps
  qint64 audioEnd = 0;      // 0-based end (exclusive) of the audio: before ID3v1 and a Lyrics3 v2 block
};

// Reads the tail of the source (one read for ordinary files) and fills the values.
Blocks read(ByteSource& source, TagValues& values);

// Removes "[m:s]" stamps whose two numbers are whole and not negative; other brackets stay.
QString removeTimeStamps(const QString& lyrics);

}  // namespace trailing

#pragma once
// The Lyrics3 codec, writing side, and where the old trailing blocks of a file begin.
//
// A version 2 block is written only when the title, artist or album is longer than the 30
// characters an ID3v1 field holds; it then carries the long values ("ETT", "EAR", "EAL") and keeps
// the other fields of an old block. It is also written to keep old lyrics or author the new ID3v2
// tag does not carry. Values are ISO-8859-1 with line breaks written as markers.

#include "tags/ByteSource.h"
#include "tags/TagFields.h"

#include <QByteArray>
#include <QSet>

namespace lyrics3 {

// The blocks at the end of a file as the writer replaces them.
struct OldTrailing {
  qint64 audioEnd = 0;  // 0-based end (exclusive) of the audio: before ID3v1 and a Lyrics3 block
  // The last old block, from "LYRICSBEGIN": a version 2 block whose start marker is in place, or
  // the lyrics of a version 1 block as the one field of such a block.
  QByteArray v2Block;
};

// Finds the ID3v1 tag and the Lyrics3 blocks before it: version 2 (its start marker where its
// size puts it) or version 1 (the last start marker within 5,120 bytes of its end), as many as
// stand one before the other.
OldTrailing locate(ByteSource& source);

// The new version 2 block, or nothing when no field needs it. The fields of the old block named in
// keep ("LYR", "AUT") stay as they are, with the old indications when the lyrics stay. Raises
// vb::VbError 5 when the block would not fit its 6-digit size.
QByteArray writeBlock(const QByteArray& oldBlock, const TagValues& values, const QSet<QByteArray>& keep = {});

}  // namespace lyrics3

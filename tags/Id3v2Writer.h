#pragma once
// The ID3v2 codec, writing side: the new tag for a file, built from the tag found in it.
//
// The old frames are walked in their order. A managed frame is rewritten in its place with the
// value it stands for (an empty value removes it); a frame the object does not manage is kept
// byte for byte (a 2.4 frame flagged unsynchronised loses that, unless the whole tag was and so
// stays unsynchronised, its new frames unsynchronised too), and so is a managed frame whose
// value did not change, or that the reader cannot decode (encrypted, not inflating) while its value
// did not change (it then stands for its field: no frame of its kind is added beside it); the
// managed frames that were not met follow the old ones. Where the old tag had bytes that could
// not be parsed, they follow every frame unchanged and the new frames go before the old ones (new
// items of a list after its old ones), so the old frames keep their distance to those bytes; the
// bytes are left out only where the reader would take the new tag's sizes as plain numbers, or
// other readers would show a field the save changed other than as saved. The padding is reused,
// or 2048 bytes when the old tag had none (and none after unparsed bytes); where a walk by plain
// sizes would get through the new frames and that padding, the padding is cut short of where that
// walk lands (or the new frames go the other way round), so the reader reads the tag as written. The
// version found in the file is kept (2.3 for a file without a tag); the header carries no flags
// but the unsynchronisation of a 2.4 tag that had it.
//
// Text that ISO-8859-1 cannot hold is written as UTF-16 with a byte-order mark (2.2, 2.3) or as
// UTF-8 (2.4); everything else keeps the single-byte encoding.

#include "tags/Id3v2Reader.h"
#include "tags/TagFields.h"

#include <QByteArray>

namespace id3v2 {

// The largest tag size the header can carry (28 bits).
constexpr qint64 MaxTagSize = 0x0FFFFFFF;

// The whole new tag, header included. onDisk are the values the file holds now (what a read of
// it gives): the frames of a value that did not change stay byte for byte. Raises vb::VbError 5
// when the tag or one of its frames is larger than the format allows (nothing is written then).
QByteArray writeTag(const Tag& old, const TagValues& values, const TagValues& onDisk);

// The bytes of the old tag that the walk could not parse as the new tag carries them.
QByteArray unparsedToWrite(const Tag& old);

// The major version a tag found in the file is written with: the header's byte, 3 without a tag.
inline int versionToWrite(const Tag& old) { return old.present ? old.majorVersion : 3; }

}  // namespace id3v2

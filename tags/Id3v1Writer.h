#pragma once
// The ID3v1 codec, writing side: the 128-byte tag at the end of a file. An ID3v1.1 tag (comment
// of 28 bytes, a 0 byte and the track byte) when the track number is a number from 1 to 255.
// Text is ISO-8859-1, cut to its field and filled up with NUL bytes.

#include "tags/TagFields.h"

#include <QByteArray>

namespace id3v1 {

// The genre byte the values give: the genre number, or the number of the genre text when the
// number is Other or Unknown but the text says something else; Cover and Remix become Other.
int genreByte(const TagValues& values);

// The tag, or nothing when no main field is set and the genre is Other or Unknown.
QByteArray writeTag(const TagValues& values);

}  // namespace id3v1

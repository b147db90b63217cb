#pragma once
// The ID3v2 codec, reading side: the tag at the start of a file, versions 2.2, 2.3 and 2.4.
//
// Frame model (shared with the writer): readTag() keeps every frame of the tag as it stands -
// its ID, its two flag bytes and its raw body bytes - in the order of the tag, together with the
// size of the padding that followed the last frame. "Raw" means the body exactly as stored, except
// that a 2.2/2.3 tag unsynchronised as a whole has had that undone (it applies to the tag body, not
// to single frames). A frame the object does not manage (TXXX, PRIV, an encrypted frame...) can
// therefore be written back byte for byte from Frame::raw with its flags. framePayload() turns a
// raw body into the bytes a frame's content starts with: group byte, data-length indicator and the
// 2.3 decompressed-size field skipped, 2.4 unsynchronisation undone (frame flag or tag flag),
// zlib compression undone; encrypted frames and frames that do not decompress have no payload.

#include "tags/ByteSource.h"
#include "tags/TagFields.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <optional>

namespace id3v2 {

struct Frame {
  QByteArray id;            // 3 characters in 2.2, 4 otherwise, as stored
  quint8 statusFlags = 0;   // 2.3/2.4 only
  quint8 formatFlags = 0;   // 2.3/2.4 only
  qint32 size = 0;          // the size field, as the walk took it
  QByteArray sizeField;     // its bytes as stored (2.3/2.4)
  // A 2.4 size field that is not the standard's bytes for the size taken, and that a reader
  // reading sizes some way (a plain number, the top bits cleared, a set top bit counting) reads
  // otherwise than it would read the standard's bytes, leading it to a frame the walk taken does
  // not meet so, or that lies inside a frame such a reader meets: written anew, that reader would
  // lose it.
  bool otherReadingMeetsFrame = false;
  qsizetype offset = 0;     // of the frame header within the tag body (extended header removed)
  QByteArray raw;           // the body, cut at the end of the tag body when the size points past it
  bool truncated = false;   // the size pointed past the end of the tag body (always the last frame)
};

}  // namespace id3v2
// Moved in memory as it is: a long walk grows its list of frames without copying each one.
Q_DECLARE_TYPEINFO(id3v2::Frame, Q_RELOCATABLE_TYPE);
namespace id3v2 {

struct Tag {
  bool present = false;         // a valid header was found
  int majorVersion = 3;         // ID3RevisionV2: the header's byte, 3 without a tag
  int revision = 0;
  quint8 flags = 0;
  bool unsynchronised = false;  // the whole tag (flag 0x80)
  bool extendedHeader = false;  // 2.3/2.4
  bool footer = false;          // 2.4
  bool compressed22 = false;    // a 2.2 tag flagged compressed: no frames are read
  qint32 size = 0;              // the header's tag size
  QVector<Frame> frames;
  qsizetype paddingSize = 0;    // bytes after the last frame up to the end of the body
  // Where the walk met bytes it could not take as frames (a last frame that runs past the end, a
  // header cut short, non-NUL bytes after padding): those bytes up to the end of the body. The
  // writer keeps them; paddingSize is then 0.
  QByteArray unparsed;
  bool plainSizes = false;      // a 2.4 tag whose frame sizes had to be read as plain numbers
  qint64 audioStart = 0;        // 0-based offset of the first byte after the tag (footer included)
};

// The managed frame IDs of versions 2.3/2.4 (38) and 2.2 (33), in the writer's order.
const QStringList& FrameIDs23();
const QStringList& FrameIDs22();
// The 2.3/2.4 ID a 2.2 ID stands for; empty when it has none.
QByteArray longId(const QByteArray& id22);

// Reads the header and the tag body (one read) and walks the frames.
Tag readTag(ByteSource& source);
// Walks the frames of a tag body (unsynchronisation and extended header already removed), each
// frame by its size whatever its ID. Sizes of 2.4 frames are syncsafe; but some taggers write
// them as plain numbers, so when that walk runs into bytes it cannot parse or into frame IDs that
// are not A-Z/0-9, and a walk with plain sizes gets through with better IDs, the plain one is
// taken.
void walkFrames(Tag& tag, const QByteArray& body);
// The same walk, giving each frame its ID, flags, size and place but neither its size bytes nor
// its body, and no frame otherReadingMeetsFrame: for a writer judging where walks go.
void walkFrameHeaders(Tag& tag, const QByteArray& body);
// What walkFrames adds to that walk of the same body: each frame's size bytes and body, and the
// frames whose stored size bytes other readers need.
void completeFrames(Tag& tag, const QByteArray& body);
// A frame ID as the standard spells it: 3 (2.2) or 4 characters, each A-Z or 0-9.
bool isValidFrameId(const QByteArray& id);
// Whether other readers take a 2.4 tag body's frame sizes as plain numbers: a walk by plain sizes
// meets more of the frames they know than one by syncsafe sizes, or as many, ending inside the
// body where the other runs past its end.
bool othersTakePlain(const QByteArray& body);
// True when the body at pos shows the padding junk some taggers leave ("MP3ext V..(unicode)").
bool isJunk(const QByteArray& body, qsizetype pos);

// A frame's raw body as a tag that is not unsynchronised carries it: in 2.4 (frame flag or tag
// flag) the inserted bytes after its group byte and data-length indicator are removed, as the
// reader removes them; the raw body otherwise.
QByteArray plainRaw(const Tag& tag, const Frame& frame);

// The content bytes of a frame (see the header comment); empty when the frame cannot be read.
std::optional<QByteArray> framePayload(const Tag& tag, const Frame& frame);

// Fills the tag values from the frames: last one wins, then the genre and track/disc rules.
void applyTag(const Tag& tag, TagValues& values);

// The work reads and saves did on this thread, counted for tests that bound it by its amount
// rather than by its time: frame headers the walks examined, and tags the writer built.
struct WorkCounts {
  qint64 framesExamined = 0;
  qint64 builds = 0;
  // Bytes the padding-junk check read on through long runs (of digits, of closing brackets) from
  // the places walks landed on, past the first few bytes of each.
  qint64 runBytesRead = 0;
};
WorkCounts& workCounts();

}  // namespace id3v2

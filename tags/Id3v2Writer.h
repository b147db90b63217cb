#pragma once
// The ID3v2 codec, writing side: the new tag for a file, built from the tag found in it. What a
// save promises, and how it picks the layout that keeps the promise, all in this one place; the
// code follows it (Id3v2Writer.cpp: TagBuilder::build tries the orders, buildTag the builds).
//
// WHAT A SAVE KEEPS
// - The version found in the file (2.3 for a file without a tag). The header carries no flags but
//   the unsynchronisation of a 2.4 tag that had it; such a tag stays unsynchronised as a whole,
//   its new frames too.
// - Every frame the writer does not manage, and every managed frame whose value the save does not
//   change, byte for byte, in its order: no new encoding, and a frame of several values keeps
//   them all. So is a managed frame the reader cannot decode (encrypted, not inflating) while its
//   value does not change: it stands for its field, and no frame of its kind is added beside it.
//   A kept frame is written with the standard's size bytes, and a 2.4 frame flagged
//   unsynchronised is written plain (unless the tag stays unsynchronised as a whole) - except
//   where the stored size bytes read as one of the ways readers read sizes (the top bits cleared,
//   a plain number, syncsafe with a set top bit counting) and another of those readings leads to
//   a frame another walk meets (Frame::otherReadingMeetsFrame): then bytes, flags and body stay
//   as stored, so every walk goes on from it to where it went before (the builds below).
// - The bytes the reader could not parse, unchanged, after every frame; left out only where no
//   order below lets every walk read them as before (W1-W4), and then a value the reader took from
//   the frame cut short that began them gets a frame of its own.
// - The padding (2048 bytes where the old tag had none, none where the unparsed bytes stay),
//   cut short where its zeros would change a walk (W6).
// - The audio, byte for byte.
//
// WHAT A SAVE CHANGES
// - A single-value field the save changes: its first frame takes the value saved in its place,
//   later frames of it go (the reader takes the last); an emptied value removes them all. A date
//   in the other spelling (TDRC in 2.3, TYER in 2.4) follows the value saved. A 2.2 ID ended by a
//   NUL ("TT2\0") that other readers take for a field the save changes goes.
// - A list (pictures, commercial and artist URLs): item k takes the place of the old frame k
//   (one that already holds it stays byte for byte), extra old frames go, new items follow.
// - A field with a value and no frame gets a new frame, in the order of managedIds (the new ones).
//
// HOW A LAYOUT IS JUDGED: the walks, and what each must still meet
// W1 Our reader (walkFrames) reads the tag as written: syncsafe sizes, never plain ones; the kept
//    unparsed bytes as unparsed (staysUnread); with stored size bytes kept, the whole tag parsed.
// W2 Our reader and the walk by the top bits cleared meet the same frames of the fields the
//    save changes, each holding the value saved, and one of every field written (othersShowSaved).
//    Where stored size bytes stay and other readers take plain sizes, the top-bits walk need only
//    meet those fields it met in the old tag.
// W3 The walk by plain sizes meets those same frames, unless other readers do not take plain
//    sizes for this tag (othersTakePlain); with stored size bytes kept, a saved frame it meets as
//    a byte-for-byte copy of ours counts as ours.
// W4 With stored size bytes kept, the walk that lets a set top bit count meets only frames ours
//    meets, and one of every field ours meets.
// W5 Every frame a walk by any of those sizes found well-formed in the old tag is there after the
//    save, where that walk meets it, unless the save set its field: this is what stored size bytes
//    are kept for.
// W6 The padding's zeros make whole no frame of a field that the top-bits walk began in the
//    frames, unless that walk met that very frame whole in the old tag and the save keeps its
//    field; finish no header a plain walk began; and tip neither our reader nor other readers
//    from one reading of the sizes to the other (paddingToWrite).
// W7 Saved again with the same values, the tag is written again byte for byte.
// W2-W4 are judged on the frames of fields the save changes only: the other fields' frames stay
// where they were, and what walks took from them they still take.
//
// THE ORDERS TRIED, first that passes (TagBuilder::build)
// With unparsed bytes kept (they end the tag; W1-W4 judged):
//   a. new items of a list right after its old ones, the other new frames first;
//   b. the new frames first (so the old frames keep their distances to the kept bytes);
//   c. the same, with frames of changed fields that a walk meets inside the kept bytes given the
//      value saved;
//   d. the old frames first; e. the frames rewritten in place moved first with the new ones;
//   f. the new frames between two old frames (below); g. the rewritten frames both first and in
//      place (stored sizes only); h. the new frames first, then the old ones first, with the value
//      the reader took from the frame cut short that begins the kept bytes in a frame of its own.
//   None passes: the bytes are left out, and the orders below are tried.
// With padding:
//   1. the old frames first, the new ones after; the new first where only that passes W2-W3, and
//      where unparsed bytes were left out, unless only the old first passes;
//   2. when neither of those passes W2-W3 (2.4): the rewritten frames moved first; the new frames
//      between two old frames (f), at the first place each walk by another reading steps over
//      (new frames where every walk lands are met as the new frames first are): first those of
//      the places that move no landing of a stored size, then those that do - at most six
//      places, whatever the frames; the rewritten frames both first and in place;
//   3. else the order of 1, then the other one, whichever padding passes W6 and W1 - a fresh build
//      is written even where W2-W3 cannot pass (readers that walk otherwise meet what they can);
//   none: the save refuses, nothing is written.
//
// THE BUILDS (buildTag), each a fixed number of walks of the tag
// 1 with the standard's size bytes (fresh). Where no frame needs its stored size bytes, it is
//   written.
// Up to 4 keeping the stored size bytes of the frames that need them, each round keeping those that
//   the previous round's tag still needs; one is written when our reader reads it as written, it
//   meets the fields the fresh build meets, keeps the unparsed bytes the fresh one keeps, and the
//   next round would keep the same.
// When a round cannot be written: one keeping every stored size that reads, then (where at most 4
//   frames needed theirs) one leaving out each of those in turn; one is written only where saving
//   it again writes it again (W7), which costs at most 10 builds more.
// Else the fresh build. At most 1 + 4 + 5 x 11 = 60 builds; a tag needs more than one only where
// stored size bytes must stay.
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

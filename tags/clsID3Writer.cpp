// Writing and removing the tags of the file the tag object names.

#include "tags/clsID3.h"

#include "tags/ByteSource.h"
#include "tags/Id3v1Writer.h"
#include "tags/Id3v2Writer.h"
#include "tags/Lyrics3Writer.h"
#include "tags/SafeRewrite.h"
#include "tags/TagText.h"
#include "tags/TrailingTags.h"

#include <QSet>

namespace {

// Where the audio of the old file starts: after the tag and its footer. A compressed 2.2 tag is
// not read, but its size still says where it ends.
qint64 oldAudioStart(const id3v2::Tag& old, ByteSource& source) {
  if (!old.present) return 0;
  if (old.compressed22) return 10 + tagtext::bigEndian(source.read(0, 10), 6, 4, true).value_or(0);
  return old.audioStart;
}

// The Lyrics3 fields of the old block to keep: lyrics and author that the new ID3v2 tag does not
// carry although the user did not change them (a frame of theirs that cannot be decoded stays and
// no other is written beside it), so the value the file showed still comes from the block.
QSet<QByteArray> lyrics3ToKeep(const QByteArray& newTag, const TagValues& values, const TagValues& onDisk) {
  MemorySource source(newTag);
  TagValues written;
  written.newLists();
  id3v2::applyTag(id3v2::readTag(source), written);
  QSet<QByteArray> keep;
  const auto check = [&](TagField field, const char* id) {
    if (values[field] == onDisk[field] && written[field] != values[field]) keep << id;
  };
  check(TagField::Lyrics, "LYR");
  check(TagField::Lyricist, "AUT");
  return keep;
}

}  // namespace

tagfile::Layout clsID3::UpdateLayout(ByteSource& source, int* version) const {
  const id3v2::Tag old = id3v2::readTag(source);
  // What a read of the file gives now: the frames of values that did not change stay as they are.
  TagValues onDisk;
  onDisk.newLists();
  onDisk.GenreID = genres::GenreUnknown;
  id3v2::applyTag(old, onDisk);
  trailing::read(source, onDisk);

  const lyrics3::OldTrailing trailing = lyrics3::locate(source);
  tagfile::Layout layout;
  layout.head = id3v2::writeTag(old, values_, onDisk);
  layout.from = oldAudioStart(old, source);
  layout.to = trailing.audioEnd;
  const QSet<QByteArray> keep =
    trailing.v2Block.isEmpty() ? QSet<QByteArray>() : lyrics3ToKeep(layout.head, values_, onDisk);
  layout.tail = lyrics3::writeBlock(trailing.v2Block, values_, keep) + id3v1::writeTag(values_);
  if (version) *version = id3v2::versionToWrite(old);
  return layout;
}

void clsID3::UpdateID3Tags() {
  int version = 3;
  tagfile::rewrite(fileName_, [&](ByteSource& source) { return UpdateLayout(source, &version); });
  revision_ = quint8(version);
  id3v2_.unsynchronised = version > 3 && id3v2_.unsynchronised;  // a 2.4 tag stays unsynchronised
}

void clsID3::DeleteID3Tags() {
  const mpeg::AudioInfo audio = audio_;
  reset();
  audio_ = audio;
  tagfile::rewrite(fileName_, [&](ByteSource& source) {
    const id3v2::Tag old = id3v2::readTag(source);
    if (old.present) {
      revision_ = quint8(old.majorVersion);
      id3v2_.unsynchronised = old.unsynchronised;
    }
    tagfile::Layout layout;
    layout.from = oldAudioStart(old, source);
    layout.to = lyrics3::locate(source).audioEnd;
    return layout;
  });
}

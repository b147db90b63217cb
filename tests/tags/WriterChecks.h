#pragma once
// What a save must leave alone, as the writer's tests and its fuzz target compare it: the frames
// the writer does not manage and the audio range.

#include "tags/ByteSource.h"
#include "tags/Id3v2Reader.h"
#include "tags/Id3v2Writer.h"
#include "tags/clsID3.h"

#include <QByteArray>
#include <QSet>
#include <QVector>

namespace writer_checks {

// The IDs the writer rewrites in a tag of this version, with the other spelling of the dates,
// which follow the managed year.
inline QSet<QByteArray> managedIds(int major) {
  QSet<QByteArray> ids;
  for (const QString& id : (major < 3 ? id3v2::FrameIDs22() : id3v2::FrameIDs23())) ids << id.toLatin1();
  if (major >= 3) ids << "TDRC" << "TDOR";
  return ids;
}

// A frame as a save writes it back when it keeps it: ID, flags and content; a 2.4 frame with its
// unsynchronisation undone.
inline QByteArray keptForm(const id3v2::Tag& tag, const id3v2::Frame& f) {
  quint8 format = f.formatFlags;
  if (tag.majorVersion > 3 && ((format & 0x02) || tag.unsynchronised)) format &= ~0x02;
  return f.id + char(f.statusFlags) + char(format) + id3v2::plainRaw(tag, f);
}

// The frames the writer does not manage, as ID, flags and content, in their order.
inline QVector<QByteArray> unmanagedFrames(const id3v2::Tag& tag) {
  const QSet<QByteArray> ids = managedIds(tag.majorVersion);
  QVector<QByteArray> frames;
  for (const id3v2::Frame& f : tag.frames)
    if (!ids.contains(f.id)) frames << keptForm(tag, f);
  return frames;
}

// The frames a save keeps byte for byte: those the writer does not manage, and the managed ones
// the reader cannot decode (encrypted, compressed data that does not inflate) unless their ID
// (2.3/2.4 spelling) is among those the save's values may change.
inline QVector<QByteArray> keptFrames(const id3v2::Tag& tag, const QSet<QByteArray>& mayChange) {
  const QSet<QByteArray> ids = managedIds(tag.majorVersion);
  QVector<QByteArray> frames;
  for (const id3v2::Frame& f : tag.frames) {
    const QByteArray id = tag.majorVersion < 3 ? id3v2::longId(f.id) : f.id;
    if (!ids.contains(f.id) || (!id3v2::framePayload(tag, f) && !mayChange.contains(id))) frames << keptForm(tag, f);
  }
  return frames;
}

// True when these bytes, kept after the frames of the saved tag, would make the reader take its
// sizes as plain numbers: the writer leaves them out then.
inline bool unparsedWouldBeRead(const QByteArray& saved, const id3v2::Tag& savedTag, const QByteArray& unparsed) {
  if (savedTag.majorVersion < 4) return false;
  const QByteArray body = saved.mid(10, savedTag.size);
  id3v2::Tag probe;
  probe.majorVersion = savedTag.majorVersion;
  id3v2::walkFrames(probe, body.left(body.size() - savedTag.paddingSize) + unparsed);
  return probe.plainSizes;
}

// The tag's bytes that the walk could not parse, as a save must keep them; empty when there are
// none, or when they begin with a managed frame cut short by the end of the tag (a new value
// replaces it).
inline QByteArray keptUnparsed(const id3v2::Tag& tag) {
  if (!tag.frames.isEmpty() && tag.frames.last().truncated &&
      managedIds(tag.majorVersion).contains(tag.frames.last().id))
    return QByteArray();
  return id3v2::unparsedToWrite(tag);
}

// The audio bytes of a file as a save copies them.
inline QByteArray audioOf(const QByteArray& file) {
  MemorySource source(file);
  clsID3 tag;
  const tagfile::Layout layout = tag.UpdateLayout(source);
  const qint64 from = std::clamp<qint64>(layout.from, 0, file.size());
  const qint64 to = std::clamp<qint64>(layout.to, from, file.size());
  return file.mid(from, to - from);
}

}  // namespace writer_checks

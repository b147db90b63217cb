#pragma once
// What a save must leave alone, as the writer's tests and its fuzz target compare it: the frames
// the writer does not manage and the audio range.

#include "tags/ByteSource.h"
#include "tags/Id3v2Reader.h"
#include "tags/Id3v2Writer.h"
#include "tags/Lyrics3Writer.h"
#include "tags/TagText.h"
#include "tags/clsID3.h"

#include <QByteArray>
#include <algorithm>
#include <QSet>
#include <QVector>

namespace writer_checks {

// The IDs the writer rewrites in a tag of this version, with the other spelling of the dates,
// which follow the managed year.
inline const QSet<QByteArray>& managedIds(int major) {
  const auto of = [](bool v22) {
    QSet<QByteArray> ids;
    for (const QString& id : (v22 ? id3v2::FrameIDs22() : id3v2::FrameIDs23())) ids << id.toLatin1();
    if (!v22) ids << "TDRC" << "TDOR";
    return ids;
  };
  static const QSet<QByteArray> ids22 = of(true), ids = of(false);
  return major < 3 ? ids22 : ids;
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
  const QSet<QByteArray>& ids = managedIds(tag.majorVersion);
  QVector<QByteArray> frames;
  for (const id3v2::Frame& f : tag.frames)
    if (!ids.contains(f.id)) frames << keptForm(tag, f);
  return frames;
}

// A frame met by a walk: where its header begins in the tag body, and its ID.
struct Walked {
  qsizetype offset;
  QByteArray id;
  qint64 end = -1;  // where the frame ends by the sizes of that walk; -1 where it does not count
  bool operator==(const Walked&) const = default;
};

// A walk of a tag body apart from the reader's, the way other readers walk it: frame after frame
// by the sizes alone, until a header is cut short or its ID is all NUL; a frame that runs past the
// end is taken as far as it goes. A 2.4 size is read as the standard has it, the low seven bits
// of each byte (a set top bit dropped), or as a plain number when plain is true.
inline QVector<Walked> secondWalk(const QByteArray& body, int major, bool plain = false) {
  const int idLength = major < 3 ? 3 : 4;
  const int headerLength = major < 3 ? 6 : 10;
  const bool syncsafe = major > 3 && !plain;
  QVector<Walked> frames;
  qint64 pos = 0;
  while (body.size() - pos >= headerLength) {
    const QByteArray id = body.mid(pos, idLength);
    if (id.count('\0') == idLength) break;
    quint64 size = 0;
    for (int i = idLength; i < idLength + (major < 3 ? 3 : 4); ++i) {
      const quint8 b = quint8(body[pos + i]);
      size = syncsafe ? size * 128 + (b & 0x7F) : size * 256 + b;
    }
    frames.append({qsizetype(pos), id});
    pos += headerLength + qint64(size);
    frames.last().end = pos;
  }
  return frames;
}

// Whether a frame of this ID gives a field's value, to the reader, or to a reader that takes a 2.2
// ID ended by a NUL ("TT2\0") for the frame it stands for.
inline bool givesField(const QByteArray& id, int major) {
  if (managedIds(major).contains(id)) return true;
  return id.size() == 4 && id[3] == '\0' && id3v2::FrameIDs22().contains(QString::fromLatin1(id.left(3)));
}

// The field a frame ID gives, by 2.3/2.4 ID with a date in either spelling as "TYER"; a 2.2 ID
// (or one ended by a NUL) by the ID it stands for.
inline QByteArray fieldKey(const QByteArray& id, int major) {
  QByteArray key = id.size() == 4 && id[3] == '\0' ? id3v2::longId(id.left(3)) : major < 3 ? id3v2::longId(id) : id;
  return key == "TDRC" ? QByteArray("TYER") : key == "TDOR" ? QByteArray("TORY") : key;
}

// The frames a save keeps byte for byte: those the writer does not manage, and the managed ones
// the reader cannot decode (encrypted, compressed data that does not inflate) unless their ID
// (2.3/2.4 spelling) is among those the save's values may change. A 2.2 ID ended by a NUL
// ("TT2\0") is a frame of the field it stands for to other readers: one of a field the save may
// change may go, as a second frame of that field does.
inline QVector<QByteArray> keptFrames(const id3v2::Tag& tag, const QSet<QByteArray>& mayChange) {
  const QSet<QByteArray>& ids = managedIds(tag.majorVersion);
  QVector<QByteArray> frames;
  for (const id3v2::Frame& f : tag.frames) {
    const QByteArray id = tag.majorVersion < 3 ? id3v2::longId(f.id) : f.id;
    const bool standsForSaved = !ids.contains(f.id) && givesField(f.id, tag.majorVersion) &&
                                mayChange.contains(fieldKey(f.id, tag.majorVersion));
    if (standsForSaved) continue;
    if (!ids.contains(f.id) || (!id3v2::framePayload(tag, f) && !mayChange.contains(id))) frames << keptForm(tag, f);
  }
  return frames;
}

// True when other readers take the values of this tag body from the frames the reader walked
// (ours): the walk by the standard's sizes meets each of them, and no frame beyond them that gives
// a field's value; in 2.4 a walk by plain sizes does the same, or meets fewer frames of valid IDs
// (no more of them), so that a reader weighing the two keeps the standard's sizes. Judging bytes
// kept after the frames, stricter: a frame of ours that the reader takes no value from must give
// none to others either, and plain sizes that meet as many frames may sway a reader. With changed
// (the fields a save changed, as fieldKey names them), only the frames of those fields count: the
// walks must meet ours of them where they are and no other. With plainChanged, so must a walk by
// plain sizes that meets other frames: frames kept byte for byte may show others under plain
// sizes, as they did before the save, but what the save changed reads as saved there too; of
// those fields it may meet no more frames besides ours than plainOthersBefore (the same walk met
// that many in the tag before the save).
inline bool othersReadAlike(const QByteArray& body, const id3v2::Tag& ours, bool judgingKept = false,
                            const QSet<QByteArray>* changed = nullptr,
                            const QSet<QByteArray>* plainChanged = nullptr, int plainOthersBefore = 0) {
  const int major = ours.majorVersion;
  // Whether the walk meets ours of these fields (of every field when none are named) where they
  // are and as long as they are, and no other frame of them.
  const auto sameFieldFrames = [&](const QVector<Walked>& theirs, const QSet<QByteArray>* fields, int othersAllowed = 0) {
    const auto counts = [&](const QByteArray& id) {
      return givesField(id, major) && (!fields || fields->contains(fieldKey(id, major)));
    };
    QVector<Walked> mine, met;
    for (const id3v2::Frame& f : ours.frames)
      if (!f.truncated && counts(f.id)) mine.append({f.offset, f.id, f.offset + (major < 3 ? 6 : 10) + qint64(f.size)});
    for (const Walked& w : theirs)
      if (counts(w.id)) met.append(w);
    if (othersAllowed == 0) return mine == met;
    for (const Walked& w : mine)
      if (!met.contains(w)) return false;
    return met.size() - mine.size() <= othersAllowed;
  };
  const auto alike = [&](const QVector<Walked>& theirs) {
    if (changed) return sameFieldFrames(theirs, changed);
    if (theirs.size() < ours.frames.size()) return false;
    for (qsizetype i = 0; i < theirs.size(); ++i) {
      const bool oursToo = i < ours.frames.size();
      if (oursToo && (theirs[i].offset != ours.frames[i].offset || theirs[i].id != ours.frames[i].id)) return false;
      if (oursToo && !judgingKept) continue;
      if (givesField(theirs[i].id, major) && !(oursToo && managedIds(major).contains(theirs[i].id))) return false;
    }
    return true;
  };
  const QVector<Walked> standard = secondWalk(body, major);
  if (!alike(standard)) return false;
  if (major < 4) return true;
  const QVector<Walked> plain = secondWalk(body, major, true);
  // Frames of valid IDs. Of a tag as written, only whole ones: a frame that runs past its end is
  // no frame to any reader. Bytes kept weigh as the writer weighs them, every frame met counting.
  const auto valid = [&](const QVector<Walked>& frames) {
    return std::count_if(frames.begin(), frames.end(), [&](const Walked& w) {
      return id3v2::isValidFrameId(w.id) && (judgingKept || w.end <= body.size());
    });
  };
  // A reader swayed to plain sizes shows what ours shows when that walk meets our frames of
  // fields, where they are and as long as they are, and no other: frames kept byte for byte may
  // hold frames under plain sizes that give no field, as they did before the save.
  return alike(plain) || valid(plain) < valid(standard) + (judgingKept ? 0 : 1) ||
         sameFieldFrames(plain, plainChanged, plainChanged ? plainOthersBefore : 0);
}

// Frames of these fields that a walk by plain sizes meets in a 2.4 tag body besides the reader's
// own frames (ours).
inline int othersUnderPlainSizes(const QByteArray& body, const id3v2::Tag& ours, const QSet<QByteArray>& fields) {
  if (ours.majorVersion < 4) return 0;
  int n = 0;
  for (const Walked& w : secondWalk(body, ours.majorVersion, true)) {
    if (!givesField(w.id, ours.majorVersion) || !fields.contains(fieldKey(w.id, ours.majorVersion))) continue;
    const bool reader = std::any_of(ours.frames.begin(), ours.frames.end(),
                                    [&](const id3v2::Frame& f) { return f.offset == w.offset && f.id == w.id; });
    if (!reader) ++n;
  }
  return n;
}

// True when these bytes, kept after the frames of the saved tag, would make the reader take its
// sizes as plain numbers, or other readers show a field the save changed (of changed) other than
// as saved: the writer leaves them out then.
inline bool unparsedWouldBeRead(const QByteArray& saved, const id3v2::Tag& savedTag, const QByteArray& unparsed,
                                const QSet<QByteArray>& changed) {
  const QByteArray body = saved.mid(10, savedTag.size);
  const QByteArray withUnparsed = body.left(body.size() - savedTag.paddingSize) + unparsed;
  id3v2::Tag probe;
  probe.majorVersion = savedTag.majorVersion;
  id3v2::walkFrames(probe, withUnparsed);
  if (probe.plainSizes) return true;
  // Ours are the frames written: not a frame the walk meets among the kept bytes.
  const qsizetype keptFrom = withUnparsed.size() - unparsed.size();
  probe.frames.erase(std::remove_if(probe.frames.begin(), probe.frames.end(),
                                    [&](const id3v2::Frame& f) { return f.offset >= keptFrom; }),
                     probe.frames.end());
  return !othersReadAlike(withUnparsed, probe, true, &changed);
}

// The tag's bytes that the walk could not parse, as a save must keep them; empty when there are
// none, or when they begin with a managed frame cut short by the end of the tag that a save may
// replace: an item of a list, or a frame of a field among saved (2.3/2.4 IDs; a new value
// replaces it).
inline QByteArray keptUnparsed(const id3v2::Tag& tag, const QSet<QByteArray>& saved) {
  if (!tag.frames.isEmpty() && tag.frames.last().truncated) {
    const QByteArray id = tag.frames.last().id;
    const QByteArray key = tag.majorVersion < 3 ? id3v2::longId(id) : id;
    if (managedIds(tag.majorVersion).contains(id) &&
        (key == "APIC" || key == "WCOM" || key == "WOAR" || saved.contains(key)))
      return QByteArray();
    // A 2.2 ID ended by a NUL ("TP1\0") in a later tag: mutagen takes it, cut short as it is, for
    // another value of the field it stands for, so a save of that field takes it out with them.
    if (tag.majorVersion >= 3 && id.size() == 4 && id[3] == '\0' && saved.contains(id3v2::longId(id.left(3))))
      return QByteArray();
  }
  return id3v2::unparsedToWrite(tag);
}

// The audio bytes of a file as a save copies them: from the end of the ID3v2 tag (its footer
// included; a compressed 2.2 tag, which is not read, ends where its size says) to the start of the
// trailing blocks (Lyrics3, ID3v1). Found without building a tag: a file whose tag a save would
// refuse to write has its audio bytes all the same.
inline QByteArray audioOf(const QByteArray& file) {
  MemorySource source(file);
  const id3v2::Tag tag = id3v2::readTag(source);
  qint64 from = 0;
  if (tag.present) from = tag.compressed22 ? 10 + tagtext::bigEndian(file, 6, 4, true).value_or(0) : tag.audioStart;
  from = std::clamp<qint64>(from, 0, file.size());
  const qint64 to = std::clamp<qint64>(lyrics3::locate(source).audioEnd, from, file.size());
  return file.mid(from, to - from);
}

}  // namespace writer_checks

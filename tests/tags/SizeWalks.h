#pragma once
// Walks of an ID3v2 tag that share none of our reader's choices, as other readers walk it: frame
// after frame by the sizes alone, a 2.4 size read as syncsafe (a set top bit counting, as the
// standard's arithmetic has it), with the top bit of each byte cleared (as mutagen reads it), or as
// a plain number (as some taggers wrote it). A save is judged by them, not by our reader: every
// frame a walk finds well-formed before a save is there after it, byte for byte, unless it is a
// frame of a field the save sets, and a saved field reads back as saved to every walk that meets it.

#include "tags/ByteSource.h"
#include "tags/Id3v2Reader.h"
#include "tags/TagText.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>

namespace size_walks {

enum class Sizes { Syncsafe, TopBitCleared, Plain };

struct Walked {
  qsizetype offset = 0;  // of the header in the tag body
  QByteArray id;
  quint8 status = 0, format = 0;
  qint64 end = 0;        // by this walk's sizes
  QByteArray raw;        // the body, cut at the end of the tag body
  bool runsPast = false;
  bool wellFormed = false;  // a valid ID, inside the body, and a reader goes on where it ends
};

// The tag at the start of a file as readers take it apart: its version, its flags and the body
// their walks start on (whole-tag unsynchronisation undone below 2.4, the extended header dropped).
struct TagBytes {
  bool present = false;
  int major = 3;
  bool unsynchronised = false;
  QByteArray body;
};

inline TagBytes tagBytes(const QByteArray& file) {
  TagBytes t;
  if (file.size() < 10 || !file.startsWith("ID3") || quint8(file[3]) == 0xFF || quint8(file[4]) == 0xFF ||
      ((file[6] | file[7] | file[8] | file[9]) & 0x80))
    return t;
  t.present = true;
  t.major = quint8(file[3]);
  const quint8 flags = quint8(file[5]);
  t.unsynchronised = flags & 0x80;
  if (t.major < 3 && (flags & 0x40)) return t;  // a compressed 2.2 tag: no frames
  qint64 size = 0;
  for (int i = 6; i < 10; ++i) size = size * 128 + quint8(file[i]);
  t.body = file.mid(10, qsizetype(size));
  if (t.unsynchronised && t.major < 4) t.body = tagtext::undoUnsynchronisation(t.body);
  if (t.major >= 3 && (flags & 0x40) && t.body.size() >= 4 && !id3v2::isValidFrameId(t.body.left(4)) &&
      !(t.major > 3 && ((t.body[0] | t.body[1] | t.body[2] | t.body[3]) & 0x80))) {
    qint64 length = 0;
    for (int i = 0; i < 4; ++i) length = length * (t.major > 3 ? 128 : 256) + quint8(t.body[i]);
    if (t.major == 3) length += 4;
    if (length >= 6 && length <= t.body.size()) t.body.remove(0, qsizetype(length));
  }
  return t;
}

// The walks a reader may take through a tag of this version.
inline QVector<Sizes> walksOf(int major) {
  if (major > 3) return {Sizes::Syncsafe, Sizes::TopBitCleared, Sizes::Plain};
  return {Sizes::Plain};
}

inline const char* nameOf(Sizes s) {
  return s == Sizes::Syncsafe ? "syncsafe sizes" : s == Sizes::TopBitCleared ? "sizes with the top bit cleared" : "plain sizes";
}

inline bool validId(const QByteArray& id, int major) {
  return id.size() == (major < 3 ? 3 : 4) && id3v2::isValidFrameId(id);
}

inline QVector<Walked> walk(const QByteArray& body, int major, Sizes sizes) {
  const int idLength = major < 3 ? 3 : 4, sizeLength = major < 3 ? 3 : 4, headerLength = major < 3 ? 6 : 10;
  QVector<Walked> frames;
  qint64 pos = 0;
  while (body.size() - pos >= headerLength) {
    const QByteArray id = body.mid(qsizetype(pos), idLength);
    if (id.count('\0') == idLength) break;
    qint64 size = 0;
    for (int i = 0; i < sizeLength; ++i) {
      const quint8 b = quint8(body[qsizetype(pos) + idLength + i]);
      size = sizes == Sizes::Plain ? size * 256 + b : sizes == Sizes::Syncsafe ? size * 128 + b : size * 128 + (b & 0x7F);
    }
    Walked w;
    w.offset = qsizetype(pos);
    w.id = id;
    if (major >= 3) {
      w.status = quint8(body[qsizetype(pos) + 8]);
      w.format = quint8(body[qsizetype(pos) + 9]);
    }
    w.end = pos + headerLength + size;
    w.runsPast = w.end > body.size();
    w.raw = body.mid(qsizetype(pos) + headerLength, qsizetype(std::min<qint64>(size, body.size() - pos - headerLength)));
    frames.append(w);
    if (w.runsPast) break;
    pos = w.end;
  }
  for (qsizetype i = 0; i < frames.size(); ++i) {
    Walked& w = frames[i];
    if (w.runsPast || !validId(w.id, major)) continue;
    const QByteArray next = body.mid(qsizetype(w.end), idLength);
    const bool atEnd = body.size() - w.end < headerLength || next.count('\0') == idLength;
    w.wellFormed = atEnd || id3v2::isJunk(body, qsizetype(w.end)) || validId(next, major);
  }
  return frames;
}

// The frames a reader meets whole where it reads each 2.4 size on its own: a syncsafe size as it
// is, one with a top bit set with the top bits cleared (mutagen's reading), as a plain number
// (TagLib's) or as it is, wherever inside the tag that ends (our reader chooses among them frame by
// frame), walking on past a frame whose ID it does not know. Every such reading at once, each offset
// any of them reaches tried once.
inline QVector<Walked> perFrameReadings(const QByteArray& body, int major) {
  QVector<Walked> frames;
  if (major < 4) return frames;
  QSet<qint64> seen;
  QVector<qint64> todo{0};
  while (!todo.isEmpty()) {
    const qint64 pos = todo.takeLast();
    if (seen.contains(pos) || body.size() - pos < 10) continue;
    seen << pos;
    const QByteArray id = body.mid(qsizetype(pos), 4);
    if (id.count('\0') == 4) continue;
    qint64 syncsafe = 0, masked = 0, plain = 0;
    bool topBits = false;
    for (int i = 4; i < 8; ++i) {
      const quint8 b = quint8(body[qsizetype(pos) + i]);
      topBits = topBits || (b & 0x80);
      syncsafe = syncsafe * 128 + b;
      masked = masked * 128 + (b & 0x7F);
      plain = plain * 256 + b;
    }
    const QVector<qint64> sizes = topBits ? QVector<qint64>{masked, plain, syncsafe} : QVector<qint64>{syncsafe};
    for (const qint64 size : sizes) {
      const qint64 end = pos + 10 + size;
      if (end > body.size()) continue;
      Walked w;
      w.offset = qsizetype(pos);
      w.id = id;
      w.status = quint8(body[qsizetype(pos) + 8]);
      w.format = quint8(body[qsizetype(pos) + 9]);
      w.end = end;
      w.raw = body.mid(qsizetype(pos) + 10, qsizetype(size));
      if (validId(id, major)) frames.append(w);
      todo.append(end);
    }
  }
  return frames;
}

// A frame as a save keeps it: ID, flags and content, a 2.4 frame's unsynchronisation undone.
inline QByteArray content(const TagBytes& t, const Walked& w) {
  id3v2::Tag tag;
  tag.majorVersion = t.major;
  tag.unsynchronised = t.unsynchronised;
  id3v2::Frame f;
  f.id = w.id;
  f.formatFlags = w.format;
  f.raw = w.raw;
  quint8 format = w.format;
  if (t.major > 3 && ((format & 0x02) || t.unsynchronised)) format &= ~0x02;
  return w.id + char(w.status) + char(format) + id3v2::plainRaw(tag, f);
}

// The field (by 2.3/2.4 ID, a date in either spelling as "TYER") a frame ID gives; a 2.2 ID, or
// one ended by a NUL as some taggers write in 2.3/2.4, by the ID it stands for.
inline QByteArray fieldKey(const QByteArray& id, int major) {
  QByteArray key = id;
  if (major < 3) key = id3v2::longId(id);
  else if (id.size() == 4 && id[3] == '\0' && !id3v2::longId(id.left(3)).isEmpty()) key = id3v2::longId(id.left(3));
  return key == "TDRC" ? QByteArray("TYER") : key == "TDOR" ? QByteArray("TORY") : key;
}

// What a walk reads: its frames given to our decoding (IDs ended by a NUL taken for the ones they
// stand for, a frame that runs past the end as far as it goes).
inline TagValues valuesOf(const TagBytes& t, const QVector<Walked>& frames) {
  id3v2::Tag tag;
  tag.present = true;
  tag.majorVersion = t.major;
  tag.unsynchronised = t.unsynchronised;
  for (const Walked& w : frames) {
    id3v2::Frame f;
    f.id = w.id;
    if (t.major >= 3 && w.id.size() == 4 && w.id[3] == '\0' && !id3v2::longId(w.id.left(3)).isEmpty())
      f.id = id3v2::longId(w.id.left(3));
    f.statusFlags = w.status;
    f.formatFlags = w.format;
    f.raw = w.raw;
    // Text cut short by the end of the tag whose encoding byte is none of the four: readers that
    // stop at the end never get to it, and mutagen drops it.
    const bool encoded = w.id.startsWith('T') || w.id == "COMM" || w.id == "USLT";
    const std::optional<QByteArray> payload =
      w.runsPast && encoded && t.major >= 3 ? id3v2::framePayload(tag, f) : std::nullopt;
    if (payload && !payload->isEmpty() && quint8(payload->at(0)) > 3) continue;
    tag.frames << f;
  }
  TagValues v;
  v.newLists();
  id3v2::applyTag(tag, v);
  return v;
}

// The frame IDs mutagen knows; it weighs syncsafe sizes against plain ones by how many of them
// each walk meets.
inline bool mutagenKnows(const QByteArray& id) {
  static const QSet<QByteArray> ids = [] {
    QSet<QByteArray> s;
    const char* const all =
      "AENC APIC ASPI CHAP COMM COMR CTOC ENCR EQU2 ETCO GEOB GRID GRP1 IPLS LINK MCDI MLLT MVIN MVNM OWNE PCNT "
      "PCST POPM POSS PRIV RBUF RVA2 RVAD RVRB SEEK SIGN SYLT SYTC TALB TBPM TCAT TCMP TCOM TCON TCOP TDAT TDEN "
      "TDES TDLY TDOR TDRC TDRL TDTG TENC TEXT TFLT TGID TIME TIPL TIT1 TIT2 TIT3 TKEY TKWD TLAN TLEN TMCL TMED "
      "TMOO TOAL TOFN TOLY TOPE TORY TOWN TPE1 TPE2 TPE3 TPE4 TPOS TPRO TPUB TRCK TRDA TRSN TRSO TSIZ TSO2 TSOA "
      "TSOC TSOP TSOT TSRC TSSE TSST TXXX TYER UFID USER USLT WCOM WCOP WFED WOAF WOAR WOAS WORS WPAY WPUB WXXX";
    for (const QByteArray& id : QByteArray(all).split(' ')) s << id;
    return s;
  }();
  return ids.contains(id);
}

// The walk mutagen takes through a 2.4 tag body: the top bit cleared, unless plain sizes meet more
// frames it knows, or as many and end inside the body where the other ends past it.
inline Sizes mutagenSizes(const QByteArray& body) {
  const auto count = [&](bool plain, qint64& off) {
    qint64 o = 0;
    int n = 0;
    bool empty = false;
    while (o < body.size() - 10) {
      const QByteArray part = body.mid(qsizetype(o), 10);
      if (part == QByteArray(10, '\0')) {
        off = -((body.size() - o) % 10);
        empty = true;
        break;
      }
      qint64 size = 0;
      for (int i = 4; i < 8; ++i) size = plain ? size * 256 + quint8(part[i]) : size * 128 + (quint8(part[i]) & 0x7F);
      o += 10 + size;
      if (mutagenKnows(part.left(4))) ++n;
    }
    if (!empty) off = o - body.size();
    return n;
  };
  qint64 bpiOff = 0, intOff = 0;
  const int asBpi = count(false, bpiOff), asInt = count(true, intOff);
  return asInt > asBpi || (asInt == asBpi && bpiOff >= 1 && intOff <= 1) ? Sizes::Plain : Sizes::TopBitCleared;
}

// Whether our reader takes plain sizes for the whole tag at the start of file.
inline bool readerTakesPlain(const QByteArray& file) {
  MemorySource source(file);
  return id3v2::readTag(source).plainSizes;
}

// The frames (as "ID at offset by walk") that a walk finds well-formed in the tag of before and that
// are gone from after: no walk of after meets a frame of that content inside its body. Frames of
// the fields in saved (by fieldKey), frames that share bytes with a well-formed frame of those
// fields, frames inside a well-formed frame that is still there, and frames from leftOutFrom on
// (bytes of the old body the save may leave out) do not count.
inline QStringList lostFrames(const QByteArray& before, const QByteArray& after, const QSet<QByteArray>& saved,
                              qint64 leftOutFrom = -1) {
  const TagBytes old = tagBytes(before), now = tagBytes(after);
  if (!old.present) return {};
  QSet<QByteArray> there;
  if (now.present)
    for (const Sizes s : walksOf(now.major))
      for (const Walked& w : walk(now.body, now.major, s))
        if (!w.runsPast) there << content(now, w);
  // Plain sizes in a 2.4 tag are a reading only where a reader takes them for the whole tag:
  // elsewhere the frames they meet straddle the tag's frames, and a size written anew in the
  // standard's form (a kept frame's) moves them. So are sizes with the top bit cleared where
  // every reader takes plain sizes for the whole tag (mutagen and ours).
  QVector<QPair<Sizes, Walked>> wellFormed, all;
  const bool plainCounts = old.major < 4 || mutagenSizes(old.body) == Sizes::Plain;
  const bool maskedCounts = old.major < 4 || !plainCounts || !readerTakesPlain(before);
  for (const Sizes s : walksOf(old.major)) {
    for (const Walked& w : walk(old.body, old.major, s)) {
      all.append({s, w});
      if (w.wellFormed && (s != Sizes::Plain || plainCounts) && (s != Sizes::TopBitCleared || maskedCounts))
        wellFormed.append({s, w});
    }
  }
  const auto isSaved = [&](const Walked& w) { return saved.contains(fieldKey(w.id, old.major)); };
  const QVector<Walked> mixed = perFrameReadings(old.body, old.major);
  QStringList lost;
  for (const auto& entry : wellFormed) {
    const Sizes sizes = entry.first;
    const Walked& w = entry.second;
    if (isSaved(w) || (leftOutFrom >= 0 && w.end > leftOutFrom) || there.contains(content(old, w))) continue;
    // A frame another walk reads with another size is there when it is there as that walk reads
    // it. A frame only one walk meets may go with that walk where the walk goes on from it to an
    // old frame of a field saved, or meets one inside bytes another walk takes for another frame
    // (which the save keeps as they are): kept, the walk would read the old value.
    const auto sameHeader = [&](const auto& other) {
      return other.first != sizes && other.second.offset == w.offset && other.second.id == w.id;
    };
    const auto oldValueInside = [&](const auto& s) {
      return s.first == sizes && isSaved(s.second) && (s.second.offset > w.offset || std::any_of(all.begin(), all.end(), [&](const auto& o) {
               return o.first != sizes && o.second.offset != s.second.offset && o.second.offset < s.second.end &&
                      s.second.offset < o.second.end;
             }));
    };
    // A walk that holds the bytes of an old frame of a field saved in a frame of its own that is
    // not that frame (it runs on past its end or begins inside it), or that takes that frame for
    // longer or shorter than another walk that meets it whole, lands after the save where those
    // bytes end as rewritten: they hold the value saved then, written in the standard's form at
    // the size one of the walks took, and the value's length is not the old one. No layout keeps
    // both that walk's old landing place and the value saved, so the frames it met only past
    // them may go with it, where every walk that meets it there met it so.
    // A whole frame met by a walk a reader takes (plain sizes only where one takes them).
    const auto wholeFrame = [&](const auto& e) { return !e.second.runsPast && (e.first != Sizes::Plain || plainCounts); };
    const auto wholeSaved = [&](const auto& e) { return wholeFrame(e) && isSaved(e.second); };
    const auto crossesSaved = [&](Sizes by, const auto& f) {
      if (f.first != by || f.second.offset >= w.offset) return false;
      // A frame of a field saved that a reader meets whole reading each size its own way counts so.
      if (std::any_of(mixed.begin(), mixed.end(), [&](const Walked& m) {
            return isSaved(m) && m.offset < f.second.end && f.second.offset < m.end &&
                   (m.offset != f.second.offset || m.end != f.second.end);
          }))
        return true;
      return std::any_of(all.begin(), all.end(), [&](const auto& s) {
        if (!wholeSaved(s) || s.second.offset >= f.second.end || f.second.offset >= s.second.end) return false;
        if (s.second.offset != f.second.offset || s.second.end != f.second.end) return true;
        return std::any_of(all.begin(), all.end(), [&](const auto& o) {
          return wholeFrame(o) && o.second.offset == f.second.offset && o.second.end != f.second.end;
        });
      });
    };
    bool excused = std::any_of(all.begin(), all.end(), [&](const auto& other) {
      return sameHeader(other) && there.contains(content(old, other.second));
    });
    const auto crossedBy = [&](Sizes by) {
      return std::any_of(all.begin(), all.end(), [&](const auto& f) { return crossesSaved(by, f); });
    };
    excused = excused || (std::none_of(wellFormed.begin(), wellFormed.end(), sameHeader) &&
                          std::any_of(all.begin(), all.end(), oldValueInside));
    excused = excused || (crossedBy(sizes) && std::all_of(wellFormed.begin(), wellFormed.end(), [&](const auto& other) {
                            return !sameHeader(other) || crossedBy(other.first);
                          }));
    for (const auto& [otherSizes, o] : wellFormed) {
      if (excused) break;
      const bool inside = o.offset < w.offset && w.end <= o.end;
      excused = inside && there.contains(content(old, o));
    }
    // A frame that shares bytes with a whole frame of a field saved, as a walk a reader takes meets
    // it: those bytes hold the old value, so they change.
    excused = excused || std::any_of(all.begin(), all.end(), [&](const auto& o) {
                return wholeSaved(o) && o.second.offset < w.end && w.offset < o.second.end;
              });
    // So does one that shares bytes with a frame of a field saved that a reader meets whole by
    // reading damaged sizes frame by frame: to show that reader the value saved, those bytes change.
    excused = excused || std::any_of(mixed.begin(), mixed.end(), [&](const Walked& o) {
                return isSaved(o) && o.offset < w.end && w.offset < o.end;
              });
    if (!excused) lost << QStringLiteral("%1 at %2 by %3").arg(QString::fromLatin1(w.id.toHex())).arg(w.offset).arg(QLatin1String(nameOf(sizes)));
  }
  return lost;
}

// Whether the bytes our reader could not parse, kept after the frames of the saved tag (the last
// nowSize bytes of its body), are those the tag before had there (the last oldSize bytes of its
// body) but for whole frames of the fields in saved (by fieldKey) that walks of the saved tag meet
// among them: each stands where the bytes before had a frame of the same ID, whole by some
// reading of its size. A save may give such a frame the value saved, since a reader that walks
// into those bytes would show the old value otherwise; every other byte it keeps.
inline bool keptBesideSaved(const QByteArray& before, qsizetype oldSize, const QByteArray& after, qsizetype nowSize,
                            const QSet<QByteArray>& saved) {
  const TagBytes old = tagBytes(before), now = tagBytes(after);
  if (!old.present || !now.present || old.major < 4 || now.major != old.major || oldSize > old.body.size() ||
      nowSize > now.body.size())
    return false;
  const QByteArray was = old.body.right(oldSize), is = now.body.right(nowSize);
  const qsizetype from = now.body.size() - nowSize;
  QVector<QPair<qsizetype, qsizetype>> cuts;  // in is: start, end
  for (const Sizes s : walksOf(now.major))
    for (const Walked& w : walk(now.body, now.major, s))
      if (!w.runsPast && w.offset >= from && saved.contains(fieldKey(w.id, now.major)))
        cuts.append({w.offset - from, qsizetype(w.end) - from});
  std::sort(cuts.begin(), cuts.end());
  QVector<QPair<qsizetype, qsizetype>> apart;
  for (const auto& c : cuts)
    if (apart.isEmpty() || c.first >= apart.last().second) apart.append(c);
  // Matches is from isPos with was from wasPos, the cuts from index i on.
  const auto match = [&](const auto& self, qsizetype i, qsizetype isPos, qsizetype wasPos) -> bool {
    if (i == apart.size()) return is.mid(isPos) == was.mid(wasPos);
    const qsizetype length = apart[i].first - isPos;
    if (wasPos + length + 10 > was.size() || is.mid(isPos, length) != was.mid(wasPos, length)) return false;
    const qsizetype at = wasPos + length;
    if (was.mid(at, 4) != is.mid(apart[i].first, 4)) return false;
    qint64 masked = 0, plain = 0, counting = 0;
    for (int k = 4; k < 8; ++k) {
      const quint8 b = quint8(was[at + k]);
      masked = masked * 128 + (b & 0x7F);
      plain = plain * 256 + b;
      counting = counting * 128 + b;
    }
    for (const qint64 size : {masked, plain, counting})
      if (at + 10 + size <= was.size() && self(self, i + 1, apart[i].second, at + 10 + qsizetype(size))) return true;
    return false;
  };
  return match(match, 0, 0, 0);
}

// The field values a save sets, by field; checked by every walk of the saved tag.
struct SavedValue {
  QByteArray key;  // fieldKey of its frames
  TagField field;
  QString value;
};

// The walks (by name) of after that read a saved field other than as saved: the walk by syncsafe
// sizes, the walk mutagen takes, and a walk that met a well-formed frame of it before and meets
// one after (a walk the save turns away from the field shows no old value).
inline QStringList misreadFields(const QByteArray& before, const QByteArray& after, const QVector<SavedValue>& saved) {
  const TagBytes old = tagBytes(before), now = tagBytes(after);
  QStringList wrong;
  if (!now.present) return {QStringLiteral("no tag after the save")};
  for (const Sizes s : walksOf(now.major)) {
    const QVector<Walked> frames = walk(now.body, now.major, s);
    const TagValues values = valuesOf(now, frames);
    QVector<Walked> oldFrames;
    if (old.present && old.major == now.major) oldFrames = walk(old.body, old.major, s);
    const bool mutagens = now.major < 4 || mutagenSizes(now.body) == s;
    for (const SavedValue& v : saved) {
      const auto of = [&](const Walked& w) { return fieldKey(w.id, now.major) == v.key; };
      const bool metBefore = std::any_of(oldFrames.begin(), oldFrames.end(), [&](const Walked& w) { return w.wellFormed && of(w); });
      const bool meets = std::any_of(frames.begin(), frames.end(), of);
      // Plain sizes in a 2.4 tag count where a reader takes them for the whole tag (mutagen's
      // choice): elsewhere that walk lands inside frames, on whatever they hold.
      const bool mustRead = s == Sizes::Syncsafe || mutagens || (metBefore && meets && s != Sizes::Plain);
      if (mustRead && values[v.field] != v.value)
        wrong << QStringLiteral("%1 reads \"%2\" by %3").arg(QString::fromLatin1(v.key), values[v.field], QLatin1String(nameOf(s)));
    }
  }
  return wrong;
}

// The saved file as it would be had the save kept the size bytes of frames it kept whole but wrote
// with sizes of its own: each frame a walk of the tag before meets whole, found in the saved tag
// where a walk meets it, with its ID, flags and body, and the standard's size bytes for that body,
// gets the old ones back; a 2.4 frame flagged unsynchronised that the save wrote plain gets back
// its flag and body as they stood too (as the writer keeps them with its size bytes). One file
// for each such frame, alone and with those whose length putting back changes, one with those,
// and one with all of them back (2.4 tags, whose bodies stand in the file as they are).
inline QVector<QByteArray> withStoredSizes(const QByteArray& before, const QByteArray& after) {
  const TagBytes old = tagBytes(before), now = tagBytes(after);
  if (!old.present || !now.present || old.major < 4 || now.major != old.major) return {};
  qint64 tagSize = 0;
  for (int i = 6; i < 10; ++i) tagSize = tagSize * 128 + quint8(after[i]);
  const qsizetype from = 10 + qsizetype(tagSize) - now.body.size();  // past an extended header
  if (after.mid(from, now.body.size()) != now.body) return {};
  QSet<qsizetype> starts;
  for (const Sizes s : walksOf(now.major))
    for (const Walked& w : walk(now.body, now.major, s))
      if (!w.runsPast) starts << w.offset;
  const auto standardFor = [](qsizetype size) {
    QByteArray standard(4, '\0');
    for (int i = 0; i < 4; ++i) standard[i] = char((size >> (21 - 7 * i)) & 0x7F);
    return standard;
  };
  // Where in the saved body: how many bytes the frame takes there, and the frame as it stood.
  QMap<qsizetype, QPair<qsizetype, QByteArray>> back;
  for (const Sizes s : walksOf(old.major)) {
    for (const Walked& w : walk(old.body, old.major, s)) {
      if (w.runsPast) continue;
      const QByteArray stood = old.body.mid(w.offset, 10) + w.raw;
      // As the save may have written it: the flags and body as they stood, or written plain.
      const QByteArray kept = content(old, w);
      const QByteArray forms[2] = {w.id + standardFor(w.raw.size()) + stood.mid(8),
                                   w.id + standardFor(kept.size() - 6) + kept.mid(4)};
      for (const QByteArray& written : forms) {
        if (written == stood) continue;
        for (qsizetype at = now.body.indexOf(w.id); at >= 0; at = now.body.indexOf(w.id, at + 1))
          if (starts.contains(at) && now.body.mid(at, written.size()) == written) back.insert(at, {written.size(), stood});
      }
    }
  }
  // A frame put back at another length moves the bytes after it, and the tag's size with them.
  const auto putBack = [&](QByteArray file, const QVector<qsizetype>& ats) {
    qint64 size = tagSize;
    for (qsizetype i = ats.size() - 1; i >= 0; --i) {
      const auto& [length, stood] = back.value(ats[i]);
      file.replace(from + ats[i], length, stood);
      size += stood.size() - length;
    }
    const QByteArray header = standardFor(qsizetype(size));
    file.replace(6, 4, header);
    return file;
  };
  // A frame put back at another length moves every walk past it; put back with each of the others
  // as well, the walks keep their steps over it and go on from that one's size bytes as before.
  QVector<qsizetype> moving;
  for (auto it = back.begin(); it != back.end(); ++it)
    if (it.value().first != it.value().second.size()) moving << it.key();
  QVector<QVector<qsizetype>> sets;
  for (auto it = back.begin(); it != back.end(); ++it) {
    sets << QVector<qsizetype>{it.key()};
    QVector<qsizetype> with = moving;
    if (!with.contains(it.key())) with << it.key();
    std::sort(with.begin(), with.end());
    sets << with;
  }
  sets << moving << back.keys();
  QVector<QByteArray> files;
  QSet<QVector<qsizetype>> done;
  for (const QVector<qsizetype>& set : sets) {
    if (set.isEmpty() || done.contains(set)) continue;
    done << set;
    files << putBack(after, set);
  }
  return files;
}

// What our reader shows of the tag at the start of file.
inline TagValues readerValues(const QByteArray& file) {
  MemorySource source(file);
  const id3v2::Tag tag = id3v2::readTag(source);
  TagValues values;
  values.newLists();
  id3v2::applyTag(tag, values);
  return values;
}

// Whether our reader shows a saved field of the tag at the start of file other than as saved, or
// another field other than it shows in the tag the save wrote (savedShows).
inline bool readerMisreads(const QByteArray& file, const TagValues& savedShows, const QVector<SavedValue>& values) {
  const TagValues shown = readerValues(file);
  return std::any_of(values.begin(), values.end(), [&](const SavedValue& v) { return shown[v.field] != v.value; }) ||
         shown.text != savedShows.text;
}

// The frames our reader meets in the tag at the start of file, but for those of the fields in saved
// (by fieldKey): ID, flags and body, as it decodes them.
inline QVector<QByteArray> readerFrames(const QByteArray& file, const QSet<QByteArray>& saved) {
  MemorySource source(file);
  const id3v2::Tag tag = id3v2::readTag(source);
  QVector<QByteArray> frames;
  // As the reader decodes them: a frame flagged unsynchronised is the one written plain.
  for (const id3v2::Frame& f : tag.frames) {
    if (saved.contains(fieldKey(f.id, tag.majorVersion))) continue;
    quint8 format = f.formatFlags;
    if (tag.majorVersion > 3 && ((format & 0x02) || tag.unsynchronised)) format &= ~0x02;
    frames << f.id + char(f.statusFlags) + char(format) + id3v2::plainRaw(tag, f);
  }
  return frames;
}

// Of the frames lost (as lostFrames names them), those the save could have kept only by keeping
// size bytes that then lead a walk to show a saved field other than as saved, or our reader to show
// any field other than the save meant or to meet other frames than in the file the save wrote
// (kept byte for byte, those are the frames a save keeps): every file with stored size bytes put
// back that brings the frame back is misread. The values saved, and what our reader shows, win.
inline QStringList lostButForValuesSaved(const QByteArray& before, const QByteArray& after, const QSet<QByteArray>& saved,
                                         qint64 leftOutFrom, const QVector<SavedValue>& values) {
  const QStringList lost = lostFrames(before, after, saved, leftOutFrom);
  if (lost.isEmpty()) return lost;
  QVector<QPair<QStringList, bool>> others;  // what each file loses, and whether it is misread
  const TagValues savedShows = readerValues(after);
  const QVector<QByteArray> savedFrames = readerFrames(after, saved);
  for (const QByteArray& file : withStoredSizes(before, after))
    others.append({lostFrames(before, file, saved, leftOutFrom),
                   !misreadFields(before, file, values).isEmpty() || readerMisreads(file, savedShows, values) ||
                     readerFrames(file, saved) != savedFrames});
  QStringList still;
  for (const QString& frame : lost) {
    bool back = false, misread = true;
    for (const auto& [losing, wrong] : others) {
      if (losing.contains(frame)) continue;
      back = true;
      misread = misread && wrong;
    }
    if (!back || !misread) still << frame;
  }
  return still;
}

}  // namespace size_walks

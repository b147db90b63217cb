#include "tags/Id3v2Writer.h"

#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "tags/ByteSource.h"
#include "tags/GenreTable.h"
#include "tags/TagText.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace id3v2 {

namespace {

// What a managed frame is written from.
enum class Kind { Text, Url, Genre, Track, Disc, Comment, Lyrics, CommercialList, ArtistList, PictureList };
struct Managed {
  Kind kind;
  TagField field;
};

// By 2.3/2.4 ID (a 2.2 ID is looked up through the ID it stands for).
const QHash<QByteArray, Managed>& managedFrames() {
  static const QHash<QByteArray, Managed> map = {
    {"APIC", {Kind::PictureList, TagField::Count}},
    {"COMM", {Kind::Comment, TagField::Comments}},
    {"TALB", {Kind::Text, TagField::Album}},
    {"TBPM", {Kind::Text, TagField::BeatsPerMinute}},
    {"TCOM", {Kind::Text, TagField::Composer}},
    {"TCON", {Kind::Genre, TagField::Genre}},
    {"TCOP", {Kind::Text, TagField::Copyright}},
    {"TENC", {Kind::Text, TagField::EncodedBy}},
    {"TEXT", {Kind::Text, TagField::Lyricist}},
    {"TIT2", {Kind::Text, TagField::Title}},
    {"TKEY", {Kind::Text, TagField::InitialKey}},
    {"TLAN", {Kind::Text, TagField::Languages}},
    {"TOAL", {Kind::Text, TagField::OriginalAlbum}},
    {"TOFN", {Kind::Text, TagField::OriginalFileName}},
    {"TOLY", {Kind::Text, TagField::OriginalLyricist}},
    {"TOPE", {Kind::Text, TagField::OriginalArtist}},
    {"TORY", {Kind::Text, TagField::OriginalReleaseYear}},
    {"TDOR", {Kind::Text, TagField::OriginalReleaseYear}},
    {"TOWN", {Kind::Text, TagField::FileOwner}},
    {"TPE1", {Kind::Text, TagField::Artist}},
    {"TPE2", {Kind::Text, TagField::Band}},
    {"TPE3", {Kind::Text, TagField::Conductor}},
    {"TPE4", {Kind::Text, TagField::InterpretedBy}},
    {"TPOS", {Kind::Disc, TagField::DiscNumber}},
    {"TPUB", {Kind::Text, TagField::Publisher}},
    {"TRCK", {Kind::Track, TagField::TrackNumber}},
    {"TRSN", {Kind::Text, TagField::InternetRadioStationName}},
    {"TRSO", {Kind::Text, TagField::InternetRadioStationOwner}},
    {"TSRC", {Kind::Text, TagField::ISRC}},
    {"TYER", {Kind::Text, TagField::Year}},
    {"TDRC", {Kind::Text, TagField::Year}},
    {"USLT", {Kind::Lyrics, TagField::Lyrics}},
    {"WCOM", {Kind::CommercialList, TagField::Count}},
    {"WCOP", {Kind::Url, TagField::CopyrightInfo}},
    {"WOAF", {Kind::Url, TagField::AudioURL}},
    {"WOAR", {Kind::ArtistList, TagField::Count}},
    {"WOAS", {Kind::Url, TagField::AudioSourceURL}},
    {"WORS", {Kind::Url, TagField::InternetRadioURL}},
    {"WPAY", {Kind::Url, TagField::PaymentURL}},
    {"WPUB", {Kind::Url, TagField::PublisherURL}},
  };
  return map;
}

bool isList(Kind kind) {
  return kind == Kind::CommercialList || kind == Kind::ArtistList || kind == Kind::PictureList;
}

// The managed IDs of the version written, in the order new frames are appended.
QList<QByteArray> managedIds(int major) {
  QList<QByteArray> ids;
  const QStringList& names = major < 3 ? FrameIDs22() : FrameIDs23();
  for (const QString& name : names) {
    QByteArray id = name.toLatin1();
    if (major > 3 && id == "TORY") id = "TDOR";
    if (major > 3 && id == "TYER") id = "TDRC";
    ids << id;
  }
  return ids;
}

// The frame of the other spelling of a date that the reader also takes the value from: a 2.3
// tag may carry a "TDRC", a 2.4 tag a "TYER". Empty when the ID is none of them.
std::optional<TagField> yearAlias(const QByteArray& id, int major) {
  if (major == 3 && id == "TDRC") return TagField::Year;
  if (major == 3 && id == "TDOR") return TagField::OriginalReleaseYear;
  if (major > 3 && id == "TYER") return TagField::Year;
  if (major > 3 && id == "TORY") return TagField::OriginalReleaseYear;
  return std::nullopt;
}

std::optional<Managed> managedOf(const QByteArray& id, int major) {
  const auto& map = managedFrames();
  const auto it = map.constFind(major < 3 ? longId(id) : id);
  if (it == map.constEnd()) return std::nullopt;
  return *it;
}

std::shared_ptr<MultiFrameData> listOf(const TagValues& values, Kind kind) {
  switch (kind) {
    case Kind::CommercialList: return values.CommercialInfo;
    case Kind::ArtistList: return values.ArtistURL;
    default: return values.AttachedPictures;
  }
}

int countOf(const std::shared_ptr<MultiFrameData>& list) { return list ? list->Count() : 0; }

// ---- values -------------------------------------------------------------------------------

QString genreValue(const TagValues& values) {
  const int id = values.GenreID;
  const QString code = id == genres::GenreCover ? QStringLiteral("CR")
                       : id == genres::GenreRemix ? QStringLiteral("RX")
                                                  : QString::number(id);
  const QString genre = values[TagField::Genre];
  const QString t = vb::Trim(genre).toLower();
  if (!t.isEmpty() && (id == genres::GenreOther || id == genres::GenreUnknown)) return genre;
  const QString bracketed = QLatin1Char('(') + code + QLatin1Char(')');
  if (t.isEmpty() || t == QLatin1String("other") || t == QLatin1String("unknown")) return bracketed;
  return bracketed + genre;
}

QString partsValue(const QString& number, const QString& total) {
  if (number.isEmpty()) return QString();
  return total.isEmpty() ? number : number + QLatin1Char('/') + total;
}

QString singleValue(const Managed& m, const TagValues& values) {
  switch (m.kind) {
    case Kind::Genre: return genreValue(values);
    case Kind::Track: return partsValue(values[TagField::TrackNumber], values[TagField::TracksTotal]);
    case Kind::Disc: return partsValue(values[TagField::DiscNumber], values[TagField::DiscsTotal]);
    default: return values[m.field];
  }
}

// ---- bodies -------------------------------------------------------------------------------

bool fitsLatin1(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

QByteArray utf16WithMark(const QString& text) {
  QByteArray out("\xFF\xFE", 2);
  out.reserve(2 + text.size() * 2);
  for (const QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

// Encoding byte and text: single-byte when the text allows it.
QByteArray textBody(const QString& text, int major) {
  if (fitsLatin1(text)) return QByteArray(1, char(tagtext::Latin1)) + text.toLatin1();
  if (major > 3) return QByteArray(1, char(tagtext::Utf8)) + text.toUtf8();
  return QByteArray(1, char(tagtext::Utf16Bom)) + utf16WithMark(text);
}

// Encoding byte, the language "eng", the empty description and the text.
QByteArray commentBody(const QString& text, int major) {
  if (fitsLatin1(text)) return QByteArray("\0eng\0", 5) + text.toLatin1();
  if (major > 3) return QByteArray("\3eng\0", 5) + text.toUtf8();
  // Each UTF-16 string carries its own byte-order mark, the empty description too.
  return QByteArray("\1eng", 4) + utf16WithMark(QString(QChar(0))) + utf16WithMark(text);
}

// The URL alone; but a URL the reader would not get back that way (one that starts with a byte
// it takes for an encoding byte, or text outside ISO-8859-1) gets an encoding byte first.
QByteArray urlBody(const QString& url, int major) {
  if (fitsLatin1(url) && (url.isEmpty() || !tagtext::isEncodingByte(quint8(url[0].unicode()), major)))
    return url.toLatin1();
  return textBody(url, major);
}

QByteArray bodyFor(Kind kind, const QString& value, int major) {
  switch (kind) {
    case Kind::Comment:
    case Kind::Lyrics: return commentBody(value, major);
    case Kind::Url:
    case Kind::CommercialList:
    case Kind::ArtistList: return urlBody(value, major);
    default: return textBody(value, major);
  }
}

// ---- frame headers ------------------------------------------------------------------------

QByteArray bigEndianBytes(quint32 value, int count, bool syncsafe) {
  QByteArray out(count, '\0');
  const int shift = syncsafe ? 7 : 8;
  const quint32 mask = syncsafe ? 0x7F : 0xFF;
  for (int i = count - 1; i >= 0; --i) {
    out[i] = char(value & mask);
    value >>= shift;
  }
  return out;
}

[[noreturn]] void tooLarge() { vb::raise(vb::ErrIllegalCall, QStringLiteral("Tag too large for its format")); }

// Appends the frame to out: a tag of many frames is written without a copy of each.
void appendFrame(QByteArray& out, const QByteArray& id, const QByteArray& body, int major, quint8 status = 0,
                 quint8 format = 0) {
  if (body.size() > (major < 3 ? 0xFFFFFF : MaxTagSize)) tooLarge();
  const int sizeLength = major < 3 ? 3 : 4;
  const int shift = major > 3 ? 7 : 8;
  const quint32 mask = major > 3 ? 0x7F : 0xFF;
  out += id;
  char size[4];
  quint32 value = quint32(body.size());
  for (int i = sizeLength - 1; i >= 0; --i, value >>= shift) size[i] = char(value & mask);
  out.append(size, sizeLength);
  if (major >= 3) {
    out.append(char(status));
    out.append(char(format));
  }
  out += body;
}

QByteArray frame(const QByteArray& id, const QByteArray& body, int major, quint8 status = 0, quint8 format = 0) {
  QByteArray out;
  out.reserve(id.size() + 6 + body.size());
  appendFrame(out, id, body, major, status, format);
  return out;
}

// Whether the tag written is unsynchronised as a whole: a 2.4 tag that was stays so. Its frames
// are unsynchronised one by one, so the frames kept and the bytes no walk could parse are written
// back as they were, and every reader, whatever sizes it walks by, meets them where it did.
bool unsynchronisedAsAWhole(const Tag& old) { return old.majorVersion > 3 && old.unsynchronised; }

// The sizes 2.4 size bytes give as readers read them: the top bits cleared, a plain number, and
// syncsafe with a set top bit counting.
std::array<qint64, 3> sizeReadings(const QByteArray& sizeField) {
  const qint64 masked = ((quint8(sizeField[0]) & 0x7F) << 21) | ((quint8(sizeField[1]) & 0x7F) << 14) |
                        ((quint8(sizeField[2]) & 0x7F) << 7) | (quint8(sizeField[3]) & 0x7F);
  const qint64 plain = tagtext::bigEndian(sizeField, 0, 4, false).value_or(-1);
  const qint64 syncsafe = tagtext::bigEndian(sizeField, 0, 4, true).value_or(-1);
  return {masked, plain, syncsafe};
}

// Whether a kept 2.4 frame's size bytes as stored may be written back as they are: they give
// its size by one of the ways readers read a size (the top bits cleared, a plain number, or
// syncsafe with a set top bit counting) but are not the standard's bytes for it. So may a frame
// flagged unsynchronised, flag and inserted bytes too.
bool storedSizeReads(const Tag& old, const Frame& f, int major) {
  if (major < 4 || old.majorVersion < 4 || old.plainSizes || f.truncated || f.sizeField.size() != 4) return false;
  // Written anew, a frame flagged unsynchronised loses the flag and its inserted bytes.
  const bool unsynchronised = (f.formatFlags & 0x02) && !unsynchronisedAsAWhole(old);
  if (f.sizeField == bigEndianBytes(quint32(f.raw.size()), 4, true) && !unsynchronised) return false;
  const auto readings = sizeReadings(f.sizeField);
  return std::find(readings.begin(), readings.end(), qint64(f.raw.size())) != readings.end();
}

// Whether they are kept in the first place: read another of those ways they lead to a frame.
// Written anew, such bytes would read otherwise to readers that took them that way, and those
// readers would walk on to other places than before and lose the frames they met there. Where no
// other reading leads anywhere, the standard's bytes are written: the size is put right. So is a
// frame flagged unsynchronised kept as stored where it lies inside a frame another reading meets:
// written plain, it would change that frame's bytes.
bool storedSizeKept(const Tag& old, const Frame& f, int major) {
  return f.otherReadingMeetsFrame && storedSizeReads(old, f, major);
}

// A frame the writer does not change. In 2.4 a frame flagged unsynchronised is written back plain,
// unless the tag stays unsynchronised as a whole. With storedSizes, a 2.4 frame whose size bytes
// may stay as stored (see storedSizeReads) keeps its size bytes, flags and body as they were.
// Appended to out.
void appendKeptFrame(QByteArray& out, const Tag& old, const Frame& f, int major, bool storedSizes) {
  if (storedSizes && storedSizeReads(old, f, major)) {
    out += f.id;
    out += f.sizeField;
    out.append(char(f.statusFlags));
    out.append(char(f.formatFlags));
    out += f.raw;
  } else if (major > 3 && (f.formatFlags & 0x02) && !unsynchronisedAsAWhole(old)) {
    appendFrame(out, f.id, plainRaw(old, f), major, f.statusFlags, f.formatFlags & ~0x02);
  } else {
    appendFrame(out, f.id, f.raw, major, f.statusFlags, f.formatFlags);
  }
}

// ---- what the reader makes of an old frame ------------------------------------------------

// What the reader makes of this one frame of the old tag, read into values v.
void readOne(const Tag& old, const Frame& f, TagValues& v) {
  Tag one;
  one.present = true;
  one.majorVersion = old.majorVersion;
  one.unsynchronised = old.unsynchronised;
  one.frames = {f};
  if (!v.AttachedPictures) v.newLists();
  applyTag(one, v);
}

// The field's value as the reader takes it from this one frame; nothing when the reader does not
// use the frame (a comment with a description, a frame it cannot decode).
std::optional<QString> readerValue(const Tag& old, const Frame& f, TagField field) {
  TagValues v;
  const QString unset(QChar(0));  // read text never holds a NUL
  v[field] = unset;
  readOne(old, f, v);
  if (v[field] == unset) return std::nullopt;
  return v[field];
}

// The list item the reader makes of this one frame; nothing when it makes none.
std::optional<QString> readerItem(const Tag& old, const Frame& f, Kind kind) {
  TagValues v;
  readOne(old, f, v);
  const auto list = listOf(v, kind);
  if (countOf(list) == 0) return std::nullopt;
  return list->Item(1);
}

bool sameList(const std::shared_ptr<MultiFrameData>& a, const std::shared_ptr<MultiFrameData>& b) {
  if (countOf(a) != countOf(b)) return false;
  for (int k = 1; k <= countOf(a); ++k)
    if (a->Item(k) != b->Item(k)) return false;
  return true;
}

// The picture item the reader makes of this frame, and the bytes before it in the body (its
// encoding byte, or nothing when the first byte is not one).
struct OldPicture {
  QByteArray item;
  QByteArray prefix;
};
std::optional<OldPicture> readerPicture(const Tag& old, const Frame& f) {
  const std::optional<QByteArray> payload = framePayload(old, f);
  if (!payload) return std::nullopt;
  OldPicture p;
  p.item = *payload;
  if (!p.item.isEmpty() && tagtext::isEncodingByte(quint8(p.item[0]), old.majorVersion)) {
    p.prefix = p.item.left(1);
    p.item.remove(0, 1);
  }
  return p;
}

// ---- how other readers walk a tag --------------------------------------------------------

// The ID a frame of this ID stands for to readers that take a 2.2 ID ended by a NUL ("TT2\0") for
// the frame it names.
QByteArray standsFor(const QByteArray& id) { return id.size() == 4 && id[3] == '\0' ? longId(id.left(3)) : id; }

// Whether a frame of this ID gives a field's value, as the reader takes it or as other readers
// do: some take a 2.2 ID ended by a NUL ("TT2\0") for the frame it stands for.
bool carriesField(const QByteArray& id, int major) {
  if (managedOf(id, major)) return true;
  return id.size() == 4 && id[3] == '\0' && !longId(id.left(3)).isEmpty();
}

// Whether the 4 bytes at pos, where a frame ID would be, are all NUL: padding to every reader.
bool nulIdAt(const QByteArray& body, qint64 pos) {
  const char* const p = body.constData() + pos;
  return (p[0] | p[1] | p[2] | p[3]) == 0;
}

// The 4 bytes of a frame ID at pos, read in place: walks look at every frame's, and keep few.
QByteArray idAt(const QByteArray& body, qint64 pos) { return QByteArray::fromRawData(body.constData() + pos, 4); }

// A tag body as a reader sees it that walks the frames by their sizes alone: frame after frame
// until a header is cut short or its ID is all NUL, a frame that runs past the end taken as far
// as it goes. A 2.4 size is read as the standard has it (the low seven bits of each byte, a set
// top bit dropped) or, as some readers do when that finds more frames, as a plain number.
struct SizeWalk {
  int validIds = 0;  // frames whose ID is A-Z/0-9
  // The frames met whose ID gives a field's value: where each begins and ends, and its ID.
  QVector<std::tuple<qint64, qint64, QByteArray>> fieldFrames;
  QSet<qint64> silentAt;  // where frames begin that no reader takes a value from
};

// Whether a frame's format flags mark it encrypted: no reader takes a value from it.
bool encrypted(quint8 formatFlags, int major) {
  return major > 3 ? (formatFlags & 0x04) : major == 3 && (formatFlags & 0x40);
}

// Whether no other reader takes a value from the frame at pos, of this size: it is encrypted, or it
// runs past the end of the tag (readers that stop there) and what is left of it, which readers that
// go on take, does not inflate or is text whose encoding byte is none of the four (they drop it).
bool givesNoValue(const QByteArray& body, qint64 pos, qint64 size, int major) {
  const quint8 flags = quint8(body[pos + 9]);
  if (encrypted(flags, major)) return true;
  if (pos + 10 + size <= body.size()) return false;
  Tag tag;
  tag.majorVersion = major;
  Frame frame;
  frame.formatFlags = flags;
  frame.raw = body.mid(pos + 10);
  const std::optional<QByteArray> payload = framePayload(tag, frame);
  if (!payload) return true;
  const QByteArray id = body.mid(pos, 4);
  const bool encoded = id.startsWith('T') || id == "COMM" || id == "USLT";
  return encoded && !payload->isEmpty() && quint8(payload->at(0)) > 3;
}

// Whether the frame at pos, of this size, is a comment or lyrics frame with a description: readers
// take the field's value from the one without (ours) or keep each under its description (mutagen),
// so it shows them no value of that field, old or saved. One that cannot be decoded may be either.
bool describedItem(const QByteArray& body, qint64 pos, qint64 size, int major) {
  if (major < 3) return false;
  QByteArray id = body.mid(qsizetype(pos), 4);
  if (id.size() == 4 && id[3] == '\0') id = longId(id.left(3));
  const std::optional<Managed> m = managedOf(id, major);
  if (!m || (m->kind != Kind::Comment && m->kind != Kind::Lyrics)) return false;
  Tag tag;
  tag.majorVersion = major;
  Frame f;
  f.id = id;
  f.formatFlags = quint8(body[qsizetype(pos) + 9]);
  f.raw = body.mid(qsizetype(pos) + 10, qsizetype(std::min<qint64>(size, body.size() - pos - 10)));
  return framePayload(tag, f) && !readerValue(tag, f, m->field);
}

// With counting, a set top bit of a 2.4 size byte counts, as the standard's arithmetic has it.
// With onlyFields, the frames met are kept only of the IDs it takes.
SizeWalk sizeWalk(const QByteArray& body, int major, bool syncsafe, bool counting = false,
                  const std::function<bool(const QByteArray&)>& onlyFields = {}) {
  SizeWalk w;
  qint64 pos = 0;
  while (body.size() - pos >= 10) {
    if (nulIdAt(body, pos)) break;
    const QByteArray id = idAt(body, pos);
    ++workCounts().framesExamined;
    quint32 size = 0;
    for (int i = 4; i < 8; ++i)
      size = counting   ? size * 128 + quint8(body[pos + i])
             : syncsafe ? (size << 7) | (quint8(body[pos + i]) & 0x7F)
                        : (size << 8) | quint8(body[pos + i]);
    if (isValidFrameId(id)) ++w.validIds;
    if (carriesField(id, major) && (!onlyFields || onlyFields(id)))
      w.fieldFrames.append({pos, pos + 10 + qint64(size), QByteArray(id.constData(), 4)});
    if (givesNoValue(body, pos, qint64(size), major)) w.silentAt << pos;
    pos += 10 + qint64(size);
  }
  return w;
}

// For each way other readers read 2.4 sizes (the top bits cleared, a plain number, a set top bit
// counting), whether a walk of the body reading every size that way steps over each of these places
// (in order) rather than landing on it: frame after frame by the sizes alone, until a header is cut
// short or its ID is all NUL; the places past where it stops it does not land on either.
std::array<QVector<bool>, 3> steppedOver(const QByteArray& body, const QVector<qsizetype>& places) {
  std::array<QVector<bool>, 3> over;
  for (int reading = 0; reading < 3; ++reading) {
    QVector<bool>& walk = over[size_t(reading)];
    walk.fill(true, places.size());
    qsizetype i = 0;
    qint64 pos = 0;
    while (body.size() - pos >= 10 && !std::all_of(body.constData() + pos, body.constData() + pos + 4, [](char c) { return c == 0; })) {
      ++workCounts().framesExamined;
      while (i < places.size() && places[i] < pos) ++i;
      if (i < places.size() && places[i] == pos) walk[i++] = false;
      const qint64 size = sizeReadings(QByteArray::fromRawData(body.constData() + pos + 4, 4))[size_t(reading)];
      pos += 10 + (size < 0 ? 0x7FFFFFFF : size);
    }
  }
  return over;
}

}  // namespace

QByteArray unparsedToWrite(const Tag& old) {
  // A 2.4 tag unsynchronised as a whole stays so: the bytes are written back as they were too.
  return old.unparsed;
}

namespace {

// Our reader's walks of the last tag bodies a save asked about, each kept with the body it
// walked: a build walks the layout it takes with its padding to judge it, then reads the tag it
// wrote back, the same bytes, and a save that keeps stored size bytes builds several times. A walk
// depends on the bytes and the version alone.
class HeaderWalks {
public:
  const Tag& of(int major, const QByteArray& body) {
    for (const Walked& w : walked_)
      if (w.tag.majorVersion == major && w.body.size() == body.size() && w.body == body) return w.tag;
    Walked& w = walked_[next_++ % walked_.size()];
    w.body = body;
    w.tag = Tag();
    w.tag.majorVersion = major;
    walkFrameHeaders(w.tag, body);
    return w.tag;
  }

private:
  struct Walked {
    QByteArray body;
    Tag tag;
  };
  std::array<Walked, 2> walked_;
  size_t next_ = 0;
};

class TagBuilder {
public:
  // storedAt: the offsets of the old frames that keep their size bytes as stored.
  TagBuilder(const Tag& old, const TagValues& values, const TagValues& onDisk, const QSet<qsizetype>& storedAt = {})
      : old_(old), values_(values), onDisk_(onDisk), storedAt_(storedAt), major_(versionToWrite(old)), ids_(managedIds(major_)),
        pending_(ids_.size(), true) {
    // The fields whose frames a walk of the old tag with the top bits cleared met whole: a reader
    // that walks so showed their values, and must show the values saved.
    if (major_ > 3 && old_.majorVersion == major_) {
      QByteArray body;
      for (const Frame& f : old_.frames)
        if (!f.truncated) body += f.id + f.sizeField + char(f.statusFlags) + char(f.formatFlags) + f.raw;
      body += old_.unparsed + QByteArray(old_.paddingSize, '\0');
      for (const auto& [start, end, id] : sizeWalk(body, major_, true).fieldFrames)
        if (end <= body.size()) {
          maskedMetWhole_ << id;
          maskedWholeFrames_ << body.mid(qsizetype(start), qsizetype(end - start));
        }
    }
    // Pictures already in the file, so that one moved to another place keeps its encoding byte
    // and description.
    for (const Frame& f : old_.frames) {
      const auto m = managedOf(f.id, major_);
      if (!m || m->kind != Kind::PictureList) continue;
      if (const auto p = readerPicture(old_, f)) oldPictures_.insert(p->item, p->prefix);
    }
    // A value the user did not change keeps the frames it came from byte for byte, and no frame is
    // added for it (the value may stand in the other spelling of a date). A frame the reader cannot
    // decode (encrypted, or compressed data that does not inflate) stands for its field too: the
    // value read from elsewhere (an ID3v1 tag) may be the one it holds, and a second frame of its
    // kind beside it would give other readers two values.
    for (qsizetype i = 0; i < ids_.size(); ++i) {
      const Managed m = *managedOf(ids_[i], major_);
      if (!unchanged(m)) continue;
      bool fed = isList(m.kind);
      for (const Frame& f : old_.frames) {
        if (fed) break;
        fed = (f.id == ids_[i] || yearAlias(f.id, major_) == m.field) && (!framePayload(old_, f) || feeds(f, m));
      }
      if (!fed && !isList(m.kind)) fed = emptyFrames(ids_[i], m);
      if (!fed) continue;
      untouched_.insert(ids_[i]);
      pending_[i] = false;
    }
  }

  // A builder not yet built, like this one, keeping the stored size bytes of the frames at
  // storedAt: what the constructor learnt from the old tag does not depend on them.
  TagBuilder keepingStored(const QSet<qsizetype>& storedAt) const {
    TagBuilder builder(*this);
    builder.storedAt_ = storedAt;
    return builder;
  }

  // Our reader's last walks of the tags it judged; a builder and its copies share them.
  HeaderWalks& walks() const { return *walks_; }

  // The bytes no walk could parse as the last build wrote them after the frames; empty when it
  // left them out.
  const QByteArray& unparsedWritten() const { return unparsedWritten_; }

  QByteArray build() {
    ++workCounts().builds;
    // The new frames: all of them in the order of their IDs (appended), or split into those that
    // may go before the old frames (added) and list items that follow old ones (addedAfter).
    QByteArray frames, appended, added, addedAfter;
    // The old frames the save rewrote in place (moved), to go before the others instead: where
    // each stands in frames.
    QByteArray moved;
    QVector<QPair<qsizetype, qsizetype>> movedAt;
    QVector<qsizetype> between;  // where one old frame ends and the next begins
    // Where a frame kept with its size bytes as stored begins, and where each other reading of
    // those bytes lands: a new frame put in between moves that reading's landing.
    QVector<QPair<qsizetype, qint64>> otherLandings;
    qsizetype afterLastItem = 0;  // where the last old frame of a list ends
    bool keepUnparsed = !old_.unparsed.isEmpty();
    for (const Frame& f : old_.frames) {
      if (!frames.isEmpty() && (between.isEmpty() || between.last() != frames.size())) between << frames.size();
      const std::optional<QByteArray> changed = walkFrame(f);
      // A last frame cut short by the end of the old tag stays among the unparsed bytes, as it
      // was (its size put right would make it hold bytes where other readers met frames of their
      // own), unless the save gives it a new value or it is an item of a list, which keeps its
      // place among its kind.
      const std::optional<Managed> managed = managedOf(f.id, major_);
      const bool stays = f.truncated && !changed && !(managed && isList(managed->kind));
      if (stays) continue;
      const bool stored = storedAt_.contains(f.offset);
      if (!changed && stored && storedSizeReads(old_, f, major_))
        for (const qint64 reading : sizeReadings(f.sizeField))
          if (reading != f.raw.size()) otherLandings.append({frames.size(), qint64(frames.size()) + 10 + reading});
      const qsizetype start = frames.size();
      if (changed) frames += *changed;
      else appendKeptFrame(frames, old_, f, major_, stored);
      if (changed && managed && !isList(managed->kind)) {
        moved += *changed;
        movedAt.append({start, changed->size()});
      }
      if (f.truncated) keepUnparsed = false;  // its bytes were the unparsed ones
      if (managed && isList(managed->kind) && frames.size() > start) afterLastItem = frames.size();
    }
    for (qsizetype i = 0; i < ids_.size(); ++i) {
      if (!pending_[i]) continue;
      const Managed m = *managedOf(ids_[i], major_);
      if (isList(m.kind)) {
        const auto list = listOf(values_, m.kind);
        // Items after those of old frames follow them, so the list keeps its order.
        QByteArray& to = counter(m.kind) > 1 ? addedAfter : added;
        for (int &k = counter(m.kind); k <= countOf(list); ++k) {
          const QByteArray item = listFrame(ids_[i], m.kind, k);
          to += item;
          appended += item;
        }
      } else {
        const QString value = singleValue(m, values_);
        if (value.isEmpty()) continue;
        // A 2.4 date frame reads as the year before its first dash: a value the file gave from
        // another tag, dash and all, would read back cut, so it stays only where it was.
        if ((ids_[i] == "TDRC" || ids_[i] == "TDOR") && unchanged(m) && value.contains(QLatin1Char('-'))) continue;
        const QByteArray single = newFrame(ids_[i], bodyFor(m.kind, value, major_));
        added += single;
        appended += single;
      }
    }
    // Bytes the walk could not parse stay as they were, after every frame (a reader stops there),
    // and nothing follows them: a frame among them may run on past the tag, as it did before.
    qsizetype padding = old_.paddingSize > 0 ? old_.paddingSize : 2048;
    // With them, new frames go before the old ones: the old frames and the bytes after them keep
    // their distances, so a reader that walks them by other sizes than ours still meets the frames
    // it met there before.
    // The fields whose frames the save writes: the reader must meet every one of them.
    for (const QByteArray& written : {appended, moved})
      for (const auto& f : sizeWalk(written, major_, major_ > 3).fieldFrames) writtenIds_ << std::get<2>(f);
    QByteArray newFirst = added + frames + addedAfter;
    QByteArray oldFirst = frames + appended;
    // The frames rewritten in place may instead go first with the new ones: a reader that walks
    // the old frames by other sizes than ours, and never met them there, meets the values saved.
    // (Made when asked: few saves try it.)
    const QByteArray oldFrames = frames;
    const auto movedFirst = [&] {
      QByteArray layout = added + moved;
      qsizetype from = 0;
      for (const auto& [at, length] : movedAt) {
        layout += QByteArrayView(oldFrames).sliced(from, at - from);
        from = at + length;
      }
      layout += QByteArrayView(oldFrames).sliced(from);
      return layout + addedAfter;
    };
    // With size bytes kept as stored, readers that read them another way than ours may walk past
    // the frames rewritten in place, and moved first they change how ours reads the bytes they
    // left: they may stand in both places, each holding the value saved.
    const auto twice = [&] { return added + moved + oldFrames + addedAfter; };
    // A layout made once, taken where it passes the test.
    const auto ifPasses = [](auto&& test, QByteArray layout) -> std::optional<QByteArray> {
      if (test(layout)) return layout;
      return std::nullopt;
    };
    // Without kept bytes the old frames come first, unless a reader walking them by plain sizes
    // would then miss a frame the save changes and would meet it with the new frames first.
    bool preferNewFirst =
        keepUnparsed || (major_ > 3 && !othersShowSaved(oldFirst, QByteArray()) && othersShowSaved(newFirst, QByteArray()));
    // When neither order lets a reader walking plain sizes meet the values saved (an odd frame kept
    // byte for byte reads longer to it and lands on an older tag inside the next old frame), the new
    // frames may go between two old frames, where they move what such a walk lands on. The first
    // place that serves is taken, so a file that needs none of this is written as before.
    // Places that move no landing of a size kept as stored come first: a walk that reads such a
    // size another way than ours still meets the frame it met there.
    // New frames move what a walk lands on only where it steps over them: put where every walk
    // lands, they are met as the new frames first are. So the places tried are, for each walk that
    // reads sizes another way than ours, the first place it steps over: the new frames there move
    // every landing of that walk that a later place would move. At most three places of each kind,
    // each judged by a fixed number of walks, whatever the number of frames.
    const auto elsewhere = [&](auto&& serves, const QByteArray& kept) -> std::optional<QByteArray> {
      if (major_ < 4 || added.isEmpty()) return std::nullopt;
      const auto movesALanding = [&](qsizetype at) {
        return std::any_of(otherLandings.begin(), otherLandings.end(),
                           [&](const auto& l) { return l.first < at && at < l.second; });
      };
      const std::array<QVector<bool>, 3> over = steppedOver(frames + kept, between);
      for (const bool moving : {false, true}) {
        QVector<qsizetype> places;
        for (const QVector<bool>& walk : over)
          for (qsizetype i = 0; i < between.size(); ++i)
            if (walk[i] && movesALanding(between[i]) == moving) {
              places << i;
              break;
            }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (const qsizetype i : places) {
          const qsizetype at = between[i];
          const QByteArray layout = frames.left(at) + added + frames.mid(at) + addedAfter;
          if (serves(layout)) return layout;
        }
      }
      return std::nullopt;
    };
    if (keepUnparsed) {
      // The kept bytes after the new frames first, else after the old ones, else between them.
      QByteArray unparsed = unparsedToWrite(old_);
      const auto keeps = [&](const QByteArray& order) {
        return staysUnread(order, unparsed) && othersShowSaved(order, unparsed);
      };
      std::optional<QByteArray> kept;
      // New items of a list right after its old ones, so the old frames after them keep their
      // distances to the kept bytes as well.
      const QByteArray itemsInPlace = added + frames.left(afterLastItem) + addedAfter + frames.mid(afterLastItem);
      if (!addedAfter.isEmpty() && afterLastItem < frames.size() && keeps(itemsInPlace)) {
        kept = itemsInPlace;
      } else if (keeps(newFirst)) {
        kept = newFirst;
      } else if (const QByteArray patched = keptBytesGiveAValue() ? unparsed : savedInKept(newFirst, unparsed);
                 patched != unparsed) {
        // A reader that walks into the kept bytes by other sizes than ours meets there a frame of
        // a field the save changes: that frame gets the value saved, so the new frames can go
        // first and every other frame that reader meets stays where it met it.
        const QByteArray original = std::exchange(unparsed, patched);
        if (keeps(newFirst)) {
          kept = newFirst;
        } else {
          unparsed = original;
          savedCopies_.clear();
        }
      }
      if (!kept && keeps(oldFirst)) kept = oldFirst;
      if (!kept && !moved.isEmpty()) kept = ifPasses(keeps, movedFirst());
      if (!kept) kept = elsewhere(keeps, unparsed);
      if (!kept && !moved.isEmpty() && !storedAt_.isEmpty()) kept = ifPasses(keeps, twice());
      // With the value the reader took from the frame cut short that begins them in a frame of its
      // own before them: the reader reads that value either way.
      const QByteArray restored = cutShortValueFrame();
      if (!kept && !restored.isEmpty()) {
        if (keeps(added + restored + frames + addedAfter)) kept = added + restored + frames + addedAfter;
        else if (keeps(frames + appended + restored)) kept = frames + appended + restored;
      }
      if (kept) {
        padding = 0;
        frames = *kept + unparsed;
        unparsedWritten_ = unparsed;
      }
      // Left out, they take with them the frame cut short that began them: a value the reader
      // took from it gets a frame of its own, or it would be lost.
      if (padding > 0) {
        newFirst = added + restored + frames + addedAfter;
        oldFirst = frames + appended + restored;
      }
      // Left out, they no longer ask for the new frames first: the old frames come first unless
      // only the new frames first let a reader walking plain sizes meet the values saved.
      if (padding > 0 && major_ > 3 && !othersShowSaved(newFirst, QByteArray()) &&
          othersShowSaved(oldFirst, QByteArray()))
        preferNewFirst = false;
    }
    if (padding > 0) {
      // When no padding lets the reader read the tag as it is written, the new frames go the
      // other way round.
      const QByteArray& first = preferNewFirst ? newFirst : oldFirst;
      const QByteArray& second = preferNewFirst ? oldFirst : newFirst;
      std::optional<qsizetype> fits;
      std::optional<QByteArray> inBetween;
      // With size bytes kept as stored, the reader must read them as it did, or the frames around
      // them move for it: it must parse the whole tag.
      const auto readAsStored = [&](const QByteArray& layout, qsizetype p) {
        if (storedAt_.isEmpty()) return true;
        const Tag& probe = walks_->of(major_, layout + QByteArray(p, '\0'));
        return !probe.plainSizes && probe.unparsed.isEmpty();
      };
      const auto serves = [&](const QByteArray& layout) {
        return othersShowSaved(layout, QByteArray()) && (fits = paddingToWrite(layout, padding)) && readAsStored(layout, *fits);
      };
      if (major_ > 3 && !othersShowSaved(first, QByteArray()) && !othersShowSaved(second, QByteArray())) {
        if (!moved.isEmpty()) inBetween = ifPasses(serves, movedFirst());
        if (!inBetween) inBetween = elsewhere(serves, QByteArray());
        if (!inBetween && !moved.isEmpty() && !storedAt_.isEmpty()) inBetween = ifPasses(serves, twice());
      }
      if (inBetween) {
        frames = *inBetween;
      } else if ((fits = paddingToWrite(first, padding))) {
        frames = first;
      } else if (second != first && (fits = paddingToWrite(second, padding))) {
        frames = second;
      } else {
        vb::raise(vb::ErrIllegalCall, QStringLiteral("The tag cannot be written so that it reads back as saved"));
      }
      padding = *fits;
    }
    // Size bytes kept as stored are kept only where every reader meets the values saved (frames
    // among the kept bytes given the value saved count as such).
    if (!storedAt_.isEmpty() &&
        !othersShowSaved(frames.left(frames.size() - unparsedWritten_.size()), unparsedWritten_))
      vb::raise(vb::ErrIllegalCall, QStringLiteral("The tag cannot be written so that it reads back as saved"));
    const qint64 size = qint64(frames.size()) + padding;
    if (size > MaxTagSize) tooLarge();
    QByteArray tag("ID3", 3);
    tag.append(char(major_));
    tag.append('\0');  // revision
    tag.append(unsynchronisedAsAWhole(old_) ? '\x80' : '\0');  // flags: no extended header or footer
    tag += bigEndianBytes(quint32(size), 4, true);
    tag += frames;
    tag.append(QByteArray(padding, '\0'));
    return tag;
  }

private:
  int& counter(Kind kind) {
    return kind == Kind::CommercialList ? commercial_ : kind == Kind::ArtistList ? artist_ : pictures_;
  }

  qsizetype pendingIndex(const QByteArray& id) const { return ids_.indexOf(id); }

  // A frame the save writes anew, unsynchronised where the tag is as a whole.
  QByteArray newFrame(const QByteArray& id, const QByteArray& body) const {
    return frame(id, unsynchronisedAsAWhole(old_) ? tagtext::unsynchronise(body) : body, major_);
  }

  // Kept bytes must stay bytes the reader steps over. In 2.4 the reader takes the frame sizes as
  // plain numbers when a walk with syncsafe sizes stops short and a plain walk gets through; the
  // frames written here can make a plain walk get through the kept bytes and read frames out of
  // them (an older title), so there the kept bytes are left out: the values saved win over bytes
  // no reader could make sense of before.
  // And a frame among them given the value saved may change their length: the frame cut short
  // that begins them must still run past the end, or the reader would take them for a frame.
  bool staysUnread(const QByteArray& frames, const QByteArray& kept) const {
    if (major_ < 4) return true;
    Tag probe;
    probe.majorVersion = major_;
    walkFrameHeaders(probe, frames + kept);
    // With size bytes kept as stored, the reader must read them as it did, or the frames around
    // them move for it.
    return !probe.plainSizes && ((kept == unparsedToWrite(old_) && storedAt_.isEmpty()) || probe.unparsed == kept);
  }

  // Other readers must show the values saved as well. They follow the sizes written, but a size
  // whose bytes are not syncsafe reads smaller to them than to ours (top bits dropped), so they may
  // walk on into the kept bytes and take an older title from there; and a reader that weighs plain
  // sizes against syncsafe ones may be swayed by frames the kept bytes show under plain sizes, and
  // then read the new frames wrongly. Only a field the save changes counts: the kept bytes were
  // there before, and what other readers took from them for the other fields they still take.
  // A build asks it again of the layout it took (once to choose, once to keep stored size bytes),
  // and the answer is the same while the frames given the value saved and those written anew are.
  bool othersShowSaved(const QByteArray& frames, const QByteArray& kept) const {
    if (lastJudged_ && lastJudged_->frames == frames && lastJudged_->kept == kept &&
        lastJudged_->savedCopies == savedCopies_ && lastJudged_->writtenIds == writtenIds_)
      return lastJudged_->shows;
    const bool shows = judgeOthersShowSaved(frames, kept);
    lastJudged_ = Judged{frames, kept, savedCopies_, writtenIds_, shows};
    return shows;
  }

  bool judgeOthersShowSaved(const QByteArray& frames, const QByteArray& kept) const {
    if (major_ < 3) return true;  // 3-byte plain sizes: every reader walks them alike
    const QByteArray body = frames + kept;
    // Only frames of fields the save changes are judged, so the walks keep no others.
    const auto changing = [this](const QByteArray& id) { return changesField(id); };
    // A frame in the kept bytes that the save gave the value saved reads as saved.
    const auto savedFrames = [&](const SizeWalk& w) {
      QVector<std::tuple<qint64, qint64, QByteArray>> out;
      for (const auto& f : w.fieldFrames) {
        const auto [start, end, id] = f;
        if (!changesField(id) || describedItem(body, start, end - start - 10, major_)) continue;
        if (start >= frames.size() && savedCopies_.contains(body.mid(qsizetype(start), qsizetype(end - start)))) continue;
        // A frame that gives no value: after one of its field (a 2.2 ID ended by a NUL is of the
        // field it stands for), the value read stays that one's.
        if (w.silentAt.contains(start) && std::any_of(out.begin(), out.end(), [&](const auto& o) {
              return standsFor(std::get<2>(o)) == standsFor(std::get<2>(f));
            }))
          continue;
        out << f;
      }
      return out;
    };
    // Where the reader meets them: a damaged size it reads another way than by the top bits
    // cleared may take it elsewhere than that walk. It reads the kept bytes too: without them a
    // walk by plain sizes might get through the frames and be taken, where with them it is not.
    QVector<std::tuple<qint64, qint64, QByteArray>> ours;
    if (major_ > 3) {
      Tag probe;
      probe.majorVersion = major_;
      walkFrameHeaders(probe, body);
      for (const Frame& f : probe.frames)
        if (changesField(f.id) && carriesField(f.id, major_) && !describedItem(body, f.offset, f.size, major_))
          ours.append({f.offset, f.offset + 10 + qint64(f.size), f.id});
    } else {
      ours = savedFrames(sizeWalk(frames, major_, false, false, changing));
    }
    for (const QByteArray& id : writtenIds_)
      if (changesField(id) &&
          std::none_of(ours.begin(), ours.end(), [&](const auto& f) { return std::get<2>(f) == id; }))
        return false;
    const SizeWalk standard = sizeWalk(body, major_, major_ > 3, false, changing);
    if (major_ < 4) return savedFrames(standard) == ours;
    // Size bytes kept as stored read otherwise to readers that let a set top bit count. Without
    // them, the walk with the top bits cleared is theirs as well; with them, it is only the walk
    // of readers that take it over plain sizes, and where they take plain sizes, it need only
    // show the fields it showed before.
    const bool takesPlain = othersTakePlain(body);
    const auto metBefore = [&](QVector<std::tuple<qint64, qint64, QByteArray>> list) {
      list.removeIf([&](const auto& f) { return !maskedMetWhole_.contains(std::get<2>(f)); });
      return list;
    };
    if (storedAt_.isEmpty() || !takesPlain ? savedFrames(standard) != ours
                                           : metBefore(savedFrames(standard)) != metBefore(ours))
      return false;
    // Readers that let a set top bit count may pass over a frame ours meets where they meet another
    // frame of that field first: each one they meet is one of ours, all holding the value saved, and
    // they meet one of every field ours does.
    if (!storedAt_.isEmpty()) {
      const auto counted = savedFrames(sizeWalk(body, major_, true, true, changing));
      const auto metToo = [&](const auto& f) {
        return std::any_of(counted.begin(), counted.end(), [&](const auto& g) { return std::get<2>(g) == std::get<2>(f); });
      };
      if (!std::all_of(counted.begin(), counted.end(), [&](const auto& f) { return ours.contains(f); }) ||
          !std::all_of(ours.begin(), ours.end(), metToo))
        return false;
    }
    const SizeWalk plain = sizeWalk(body, major_, false, false, changing);
    const auto met = savedFrames(plain);
    if (met == ours || !takesPlain) return true;
    // A saved frame standing both first and in place is read once: a walk that meets the one
    // copy and passes over the other, byte for byte the same, reads the value saved.
    const auto bytesOf = [&](const auto& f) { return body.mid(qsizetype(std::get<0>(f)), qsizetype(std::get<1>(f) - std::get<0>(f))); };
    const auto copyMet = [&](const auto& f) {
      return std::any_of(met.begin(), met.end(), [&](const auto& g) { return bytesOf(g) == bytesOf(f); });
    };
    return !storedAt_.isEmpty() && std::all_of(met.begin(), met.end(), [&](const auto& f) { return ours.contains(f); }) &&
           std::all_of(ours.begin(), ours.end(), copyMet);
  }

  // The kept bytes after these frames, where a walk of the tag by any reader's sizes meets a whole
  // frame of a single-value field the save changes inside them, with that frame holding the value
  // saved (or gone, when the value is emptied). The frames written are remembered in savedCopies_.
  QByteArray savedInKept(const QByteArray& frames, const QByteArray& kept) {
    QByteArray patched = kept;
    if (major_ < 4) return patched;
    // Each round gives the value to the earliest such frame any walk meets, and later rounds look
    // only past it: a frame given the value changes the length of what follows it, so a walk may
    // then meet other frames after it, never before it, and every frame given the value stays one
    // that a walk meets.
    qint64 settled = frames.size();
    for (int round = 0; round < 16; ++round) {
      const QByteArray body = frames + patched;
      std::optional<std::tuple<qint64, qint64, QByteArray>> found;
      for (const auto& [syncsafe, counting] : {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
        for (const auto& f : sizeWalk(body, major_, syncsafe, counting).fieldFrames) {
          const auto [start, end, id] = f;
          if (start < settled || end > body.size() || !changesField(id)) continue;
          const std::optional<QByteArray> replacement = savedFrame(id);
          if (!replacement || body.mid(qsizetype(start), qsizetype(end - start)) == *replacement) continue;
          if (!found || start < std::get<0>(*found)) found = f;
          break;  // a walk's first such frame is its earliest
        }
      }
      if (!found) break;
      const auto [start, end, id] = *found;
      const QByteArray replacement = *savedFrame(id);
      patched.replace(qsizetype(start - frames.size()), qsizetype(end - start), replacement);
      if (!replacement.isEmpty()) savedCopies_.insert(replacement);
      settled = start + replacement.size();
    }
    return patched;
  }

  // A frame holding the value the reader took from the last old frame, cut short by the end of the
  // tag, of a single-value field the save does not change; empty when there is none.
  QByteArray cutShortValueFrame() const {
    if (old_.frames.isEmpty() || !old_.frames.last().truncated) return QByteArray();
    const Frame& f = old_.frames.last();
    const std::optional<Managed> m = managedOf(f.id, major_);
    if (!m || isList(m->kind) || !unchanged(*m) || !feeds(f, *m)) return QByteArray();
    const QString value = singleValue(*m, values_);
    if (value.isEmpty() || m->kind == Kind::Comment || m->kind == Kind::Lyrics) return QByteArray();
    return newFrame(f.id, bodyFor(m->kind, value, major_));
  }

  // Whether the kept bytes begin with a frame cut short by the end of the tag that the reader takes
  // a field's value from: a frame given the value saved among them would change that value.
  bool keptBytesGiveAValue() const {
    if (old_.frames.isEmpty() || !old_.frames.last().truncated) return false;
    const QByteArray& id = old_.frames.last().id;
    return managedOf(id, major_) || yearAlias(id, major_) || carriesField(id, major_);
  }

  // A frame of this ID carrying the value saved of its field (empty when the value is emptied);
  // nothing for a list item, or an ID that stands for another.
  std::optional<QByteArray> savedFrame(const QByteArray& id) const {
    if (id.size() != 4 || id.endsWith('\0')) return std::nullopt;
    if (const auto alias = yearAlias(id, major_)) {
      const QString value = values_[*alias];
      return value.isEmpty() ? QByteArray() : newFrame(id, textBody(value, major_));
    }
    const auto m = managedOf(id, major_);
    if (!m || isList(m->kind)) return std::nullopt;
    const QString value = singleValue(*m, values_);
    return value.isEmpty() ? QByteArray() : newFrame(id, bodyFor(m->kind, value, major_));
  }

  // Whether a frame of this ID (a 2.2 ID ended by a NUL taken for the one it stands for) gives a
  // field whose value the save changes.
  // Asked of every frame a judged walk meets: the answer for each ID is kept.
  bool changesField(const QByteArray& id) const {
    if (id.size() != 4) return fieldChanges(id);
    quint32 key;
    memcpy(&key, id.constData(), 4);
    if (const auto known = changing_->constFind(key); known != changing_->constEnd()) return *known;
    const bool changes = fieldChanges(id);
    changing_->insert(key, changes);
    return changes;
  }

  // The same, worked out.
  bool fieldChanges(const QByteArray& id) const {
    const QByteArray key = standsFor(id);
    if (const auto alias = yearAlias(key, major_)) return values_[*alias] != onDisk_[*alias];
    const auto m = managedOf(key, major_);
    return m && !unchanged(*m);
  }

  // Our reader must read the tag as it is written, by syncsafe sizes: a kept odd frame whose size
  // reads larger as a plain number may let a walk by plain sizes get through the frames and the
  // padding, and the reader would then take that walk. Padding that ends before where that walk
  // lands cuts it short. The padding to write; nothing when no padding gives the tag as written.
  std::optional<qsizetype> paddingReadAsWritten(const QByteArray& frames, qsizetype padding) const {
    if (major_ < 4) return padding;
    const auto readAsWritten = [&](qsizetype p) { return !walks_->of(major_, frames + QByteArray(p, '\0')).plainSizes; };
    if (readAsWritten(padding)) return padding;
    // Where the plain walk's last frame would end past the frames.
    const qint64 cut = plainWalkStop(frames) - frames.size() - 1;
    if (cut >= 0 && cut < padding && readAsWritten(qsizetype(cut))) return qsizetype(cut);
    return std::nullopt;
  }

  // The padding to write after these frames. Its zeros must not finish a frame header that a walk
  // by plain sizes begins in the last bytes of the frames (a kept frame may hold an older tag cut
  // off there): with an ID that gives a field, a reader taking that walk would meet a frame of that
  // field that no tag held. The tag then ends with the frames, as the old one did.
  // Nor may its zeros make whole a frame of a field that the walk with the top bits cleared began
  // in the frames (at a size kept as stored) and that ran past them, unless that walk met that very
  // frame whole in the old tag and the save does not change the field: a reader taking that walk
  // would meet a value it never showed, or the old one, and one that weighs sizes may take that
  // walk for it. The padding then ends before that frame does, whatever else the save
  // changes, so a second save writes the same.
  std::optional<qsizetype> paddingToWrite(const QByteArray& frames, qsizetype padding) const {
    if (major_ > 3) {
      qint64 pos = 0;
      while (frames.size() - pos >= 10 && !nulIdAt(frames, pos)) {
        qint64 size = 0;
        for (int i = 4; i < 8; ++i) size = size * 128 + (quint8(frames[pos + i]) & 0x7F);
        const qint64 end = pos + 10 + size;
        if (end > frames.size()) {
          const QByteArray id = frames.mid(pos, 4);
          // Made whole, it reads as the walk met it in the old tag only where it is that frame, byte
          // for byte, padding included (another frame of the field would show another value).
          const bool madeWhole = end - frames.size() <= padding;
          if (madeWhole && carriesField(id, major_) &&
              (!maskedWholeFrames_.contains(frames.mid(qsizetype(pos)) + QByteArray(qsizetype(end - frames.size()), '\0')) ||
               changesField(id)))
            padding = std::min<qsizetype>(padding, qsizetype(end - frames.size() - 1));
          break;
        }
        pos = end;
      }
    }
    const std::optional<qsizetype> fits = paddingReadAsWritten(frames, plainWalkLeftOpen(frames) ? 0 : padding);
    if (major_ < 4 || !fits || *fits == 0) return fits;
    // Other readers weigh plain sizes against the top bits cleared on the tag as written, and the
    // layout was judged on the frames alone: zeros that end a walk which ran past the frames may
    // turn them to the other walk. Then the padding stops short of where that walk lands.
    const bool plain = othersTakePlain(frames);
    const auto keepsTheirWalk = [&](qsizetype p) { return othersTakePlain(frames + QByteArray(p, '\0')) == plain; };
    if (keepsTheirWalk(*fits)) return fits;
    for (const qint64 stop : {maskedWalkStop(frames), plainWalkStop(frames)}) {
      const qint64 cut = stop - frames.size() - 1;
      if (cut >= 0 && cut < *fits && keepsTheirWalk(qsizetype(cut)) && paddingReadAsWritten(frames, qsizetype(cut)) == cut)
        return qsizetype(cut);
    }
    return paddingReadAsWritten(frames, 0);
  }

  // Where a walk of the frames with the top bits of sizes cleared stops, as plainWalkStop.
  static qint64 maskedWalkStop(const QByteArray& frames) {
    qint64 pos = 0;
    while (frames.size() - pos >= 10 && !nulIdAt(frames, pos)) {
      qint64 size = 0;
      for (int i = 4; i < 8; ++i) size = size * 128 + (quint8(frames[pos + i]) & 0x7F);
      pos += 10 + size;
    }
    return pos;
  }

  // Whether a walk by plain sizes ends in the frames' last bytes on a frame header cut short whose
  // ID, its missing bytes taken as the zeros of padding, gives a field.
  bool plainWalkLeftOpen(const QByteArray& frames) const {
    if (major_ < 4) return false;
    const qint64 pos = plainWalkStop(frames);
    if (pos >= frames.size()) return false;
    QByteArray id = frames.mid(pos, 4);
    id.append(QByteArray(4 - id.size(), '\0'));
    return carriesField(id, major_);
  }

  // Where a walk of the frames by plain sizes stops: at a header cut short or all NUL within them,
  // or where its last frame ends past them.
  static qint64 plainWalkStop(const QByteArray& frames) {
    qint64 pos = 0;
    while (frames.size() - pos >= 10 && !nulIdAt(frames, pos))
      pos += 10 + qint64(tagtext::bigEndian(frames, pos + 4, 4, false).value_or(0x7FFFFFFF));
    return pos;
  }

  bool same(TagField field) const { return values_[field] == onDisk_[field]; }

  // The values a managed frame carries are the ones the file holds now.
  bool unchanged(const Managed& m) const {
    switch (m.kind) {
      case Kind::Genre: return same(TagField::Genre) && values_.GenreID == onDisk_.GenreID;
      case Kind::Track: return same(TagField::TrackNumber) && same(TagField::TracksTotal);
      case Kind::Disc: return same(TagField::DiscNumber) && same(TagField::DiscsTotal);
      case Kind::CommercialList:
      case Kind::ArtistList:
      case Kind::PictureList: return sameList(listOf(values_, m.kind), listOf(onDisk_, m.kind));
      default: return same(m.field);
    }
  }

  // The field a frame of this kind gives the file's value of.
  static TagField fieldFed(const Managed& m) {
    return m.kind == Kind::Track ? TagField::TrackNumber : m.kind == Kind::Disc ? TagField::DiscNumber : m.field;
  }

  // The file's value comes from this frame (not from a trailing tag, nor from nothing).
  bool feeds(const Frame& f, const Managed& m) const {
    return readerValue(old_, f, fieldFed(m)) == onDisk_[fieldFed(m)];
  }

  // Whether the old tag has whole frames of this ID (or of the other spelling of a date) and the
  // reader takes an empty value from them (the last frame that gives one wins, as an empty date
  // after an older spelling of it): the value the file shows came from another tag (an ID3v1 tag
  // fills what the ID3v2 tag leaves empty) and still does after a save that does not change it, so
  // those frames stay as they are and no frame is added for it. A comment or lyrics frame with a
  // description gives no value of the field: it stays as it is either way.
  bool emptyFrames(const QByteArray& id, const Managed& m) const {
    std::optional<QString> last;
    for (const Frame& f : old_.frames) {
      if ((f.id != id && yearAlias(f.id, major_) != m.field) || f.truncated) continue;
      const std::optional<QString> value = readerValue(old_, f, fieldFed(m));
      if (!value && (m.kind == Kind::Comment || m.kind == Kind::Lyrics) && framePayload(old_, f)) continue;
      if (!value) return false;
      last = value;
    }
    return last && last->isEmpty();
  }

  // Item k of a list as a frame. A picture found in an old frame keeps that frame's encoding byte.
  QByteArray listFrame(const QByteArray& id, Kind kind, int k) {
    const auto list = listOf(values_, kind);
    if (kind != Kind::PictureList) return newFrame(id, bodyFor(kind, list->Item(k), major_));
    const QByteArray item = list->ItemBytes(k);
    const auto known = oldPictures_.constFind(item);
    const QByteArray prefix = known != oldPictures_.constEnd() ? *known : QByteArray(1, '\0');
    return newFrame(id, prefix + item);
  }

  // What becomes of an old frame: nothing when it stays as it is, else the bytes in its place
  // (none when it is removed).
  std::optional<QByteArray> walkFrame(const Frame& f) {
    const std::optional<Managed> m = managedOf(f.id, major_);
    const qsizetype index = m ? pendingIndex(f.id) : -1;
    if (index < 0) {
      // A 2.2 ID ended by a NUL ("TT2\0"), as some taggers wrote it in 2.3/2.4: other readers take
      // it for the frame it stands for, so where the save changes that field it goes, as a second
      // frame of the field does, or they would show the old value.
      if (f.id.endsWith('\0') && carriesField(f.id, major_) && changesField(f.id)) return QByteArray();
      // Not managed in this version: kept, except a second spelling of a date, which follows the
      // managed value so the reader does not find an older date there.
      if (const auto alias = yearAlias(f.id, major_)) {
        const QString value = values_[*alias];
        if (!framePayload(old_, f) && value == onDisk_[*alias]) return std::nullopt;  // undecodable, unchanged
        // Cut short by the end of the tag, it begins the bytes no reader could parse: a date the
        // user did not change (one the file gave from another tag) leaves them as they were, and
        // the managed date frame carries it.
        if (f.truncated && value == onDisk_[*alias]) return std::nullopt;
        // A date the user did not change, read from frames that stay as they are: the reader reads
        // it from there again, and every other spelling of it stays too, so other readers show the
        // date they showed (and no stray text of a damaged frame is spread into another).
        if (value == onDisk_[*alias] && keptDate(*alias)) return std::nullopt;
        if (readerValue(old_, f, *alias) == value) return std::nullopt;
        return value.isEmpty() ? QByteArray() : newFrame(f.id, textBody(value, major_));
      }
      return std::nullopt;
    }
    // A value the user did not change keeps its frames byte for byte: no new encoding, and a
    // frame of several values (two composers) keeps them all.
    if (untouched_.contains(f.id)) return std::nullopt;
    // A frame the reader cannot decode (encrypted, or compressed data that does not inflate) gave
    // no value, so an unchanged value does not tell whether it came from there: it is kept byte for
    // byte, as an unknown frame is, unless the user changed the value. Then it is replaced like any
    // other frame of the field; a comment or lyrics frame among them too, since whether it has a
    // description cannot be told.
    const bool undecodable = !framePayload(old_, f);
    if (undecodable && unchanged(*m)) return std::nullopt;
    // A frame cut short by the end of the tag begins the bytes no reader could parse: a value the
    // user did not change (one the file gave from another tag) does not replace it, so those bytes
    // stay as they were; the value gets a frame of its own.
    if (f.truncated && unchanged(*m) && !isList(m->kind)) return std::nullopt;
    if (m->kind == Kind::Comment || m->kind == Kind::Lyrics) {
      if (!undecodable && !readerTakesValue(f, m->field)) return std::nullopt;  // has a description
      return rewriteOnce(f.id, *m, index);
    }
    if (isList(m->kind)) {
      int& k = counter(m->kind);
      const auto list = listOf(values_, m->kind);
      if (k > countOf(list)) return QByteArray();
      if (k == countOf(list)) pending_[index] = false;
      const int item = k++;
      if (readerItem(old_, f, m->kind) == list->Item(item)) return std::nullopt;  // its own item
      return listFrame(f.id, m->kind, item);
    }
    return rewriteOnce(f.id, *m, index);
  }

  // Whether the reader takes a value of the field from this frame of the old tag: every build asks
  // it of every comment and lyrics frame, and the answer does not change.
  bool readerTakesValue(const Frame& f, TagField field) const {
    qint8& known = (*valueTaken_)[size_t(&f - old_.frames.constData())];
    if (known < 0) known = readerValue(old_, f, field) ? 1 : 0;
    return known == 1;
  }

  // Whether the frames the reader took this date from stay as they are.
  bool keptDate(TagField field) const {
    for (const QByteArray& id : untouched_)
      if (const auto m = managedOf(id, major_); m && m->field == field && !isList(m->kind)) return true;
    return false;
  }

  // The first frame of a single-value ID gets the value; later ones are removed, since the reader
  // takes the last one and would hide the value written.
  QByteArray rewriteOnce(const QByteArray& id, const Managed& m, qsizetype index) {
    if (!pending_[index]) return QByteArray();
    pending_[index] = false;
    const QString value = singleValue(m, values_);
    return value.isEmpty() ? QByteArray() : newFrame(id, bodyFor(m.kind, value, major_));
  }

  const Tag& old_;
  const TagValues& values_;
  const TagValues& onDisk_;
  QSet<qsizetype> storedAt_;
  QSet<QByteArray> maskedMetWhole_;  // the IDs of frames the old tag's walk with top bits cleared met whole
  QSet<QByteArray> maskedWholeFrames_;  // and those frames, header, body and all
  const int major_;
  const QList<QByteArray> ids_;
  QVector<bool> pending_;
  int commercial_ = 1, artist_ = 1, pictures_ = 1;
  QHash<QByteArray, QByteArray> oldPictures_;
  QSet<QByteArray> untouched_;  // managed IDs whose frames stay as they are
  QSet<QByteArray> savedCopies_;  // frames in the kept bytes given the value saved
  QSet<QByteArray> writtenIds_;   // the IDs of the frames the save writes anew
  QByteArray unparsedWritten_;  // the bytes no walk could parse, as written after the frames
  struct Judged {
    QByteArray frames, kept;
    QSet<QByteArray> savedCopies, writtenIds;
    bool shows = false;
  };
  mutable std::optional<Judged> lastJudged_;  // othersShowSaved's last answer, and what it judged
  std::shared_ptr<HeaderWalks> walks_ = std::make_shared<HeaderWalks>();
  // By frame ID (its 4 bytes): whether the save changes the field it gives.
  std::shared_ptr<QHash<quint32, bool>> changing_ = std::make_shared<QHash<quint32, bool>>();
  // By old frame: whether the reader takes its field's value from it; -1 until asked.
  std::shared_ptr<std::vector<qint8>> valueTaken_ = std::make_shared<std::vector<qint8>>(old_.frames.size(), qint8(-1));
};

}  // namespace

namespace {

// A frame as the reader decodes it: a frame kept unsynchronised reads as the one written plain.
struct ReadFrame {
  QByteArray id;
  char status = 0;
  char format = 0;
  QByteArray body;
  bool operator==(const ReadFrame& other) const {
    return id == other.id && status == other.status && format == other.format && body == other.body;
  }
};
size_t qHash(const ReadFrame& f, size_t seed = 0) { return qHashMulti(seed, f.id, f.status, f.format, f.body); }

// The frames the reader meets in a written tag, as ID, flags and body, and what follows them.
// The walk itself is left in probe.
QVector<ReadFrame> readBack(HeaderWalks& walks, const QByteArray& tag, int major, bool& plainSizes, QByteArray& unparsed,
                             Tag& probe) {
  const QByteArray body = tag.mid(10);
  probe = walks.of(major, body);
  completeFrames(probe, body);
  plainSizes = probe.plainSizes;
  unparsed = probe.unparsed;
  // As the reader decodes them: a frame kept unsynchronised reads as the one written plain. A
  // frame cut short that gives no field's value is among the bytes the reader cannot parse.
  QVector<ReadFrame> frames;
  frames.reserve(probe.frames.size());
  for (const Frame& f : probe.frames)
    if (!f.truncated || carriesField(f.id, major))
      frames << ReadFrame{f.id, char(f.statusFlags), char(f.formatFlags & ~0x02), plainRaw(probe, f)};
  return frames;
}

// Frames by ID, each ID's in the order of the tag: what the reader takes values from, whatever
// the order of frames of different IDs (the stored build may put a rewritten frame first). A frame
// written twice, byte for byte, counts once: the stored build may write a saved frame both first
// and in place, and the reader takes one value from the two. One list, the IDs in order: two
// tags' lists are equal where each ID's frames are.
QVector<ReadFrame> byId(const QVector<ReadFrame>& frames) {
  // A tag holds few IDs: the frames are grouped by them, not sorted.
  QHash<QByteArray, QVector<qsizetype>> groups;
  QSet<ReadFrame> seen;
  seen.reserve(frames.size());
  for (qsizetype i = 0; i < frames.size(); ++i) {
    const qsizetype before = seen.size();
    seen.insert(frames[i]);
    if (seen.size() > before) groups[frames[i].id] << i;
  }
  QList<QByteArray> ids = groups.keys();
  std::sort(ids.begin(), ids.end());
  QVector<ReadFrame> out;
  out.reserve(seen.size());
  for (const QByteArray& id : ids)
    for (const qsizetype i : std::as_const(groups[id])) out << frames[i];
  return out;
}

}  // namespace

namespace {

// With resaved, a tag written keeping every stored size that reads one of the ways readers read
// it is taken only where saving it again with the same values writes it again.
QByteArray buildTag(const Tag& old, const TagValues& values, const TagValues& onDisk, bool resaved) {
  const TagBuilder unbuilt(old, values, onDisk);
  TagBuilder freshBuilder = unbuilt;
  const QByteArray fresh = freshBuilder.build();
  const int major = versionToWrite(old);
  QSet<qsizetype> storedAt;
  for (const Frame& f : old.frames)
    if (storedSizeKept(old, f, major)) storedAt.insert(f.offset);
  if (storedAt.isEmpty()) return fresh;
  bool plainA = false;
  QByteArray restA;
  Tag freshWalk;
  const QVector<ReadFrame> a = readBack(unbuilt.walks(), fresh, major, plainA, restA, freshWalk);
  // The reader must meet the bytes it could not parse where they were written: a kept frame whose
  // size bytes were written anew may read as padding junk to it, and the bytes after it as padding.
  const bool freshReadsAsWritten = !plainA && restA == freshBuilder.unparsedWritten();
  // Most stored builds read back as the same frames in the same order; the frames by ID are
  // worked out only where they do not.
  std::optional<QVector<ReadFrame>> freshById;
  const auto sameById = [&](const QVector<ReadFrame>& b) {
    if (b == a) return true;
    if (!freshById) freshById = byId(a);
    return *freshById == byId(b);
  };
  // Kept frames keep their stored size bytes where the reader then reads the tag as written (as it
  // reads the one with the standard's sizes, when that one reads as written), and only those that
  // still need them in the tag written: the frame around one, or the one another reading led to,
  // may be one the save replaces. Then the next save keeps the same ones.
  // The tag with the stored size bytes of the frames at these offsets kept; nothing where the
  // reader would not read it as written. next, when asked, gets the kept frames that still need
  // their bytes in it.
  const auto storedBuild = [&](const QSet<qsizetype>& at, QSet<qsizetype>* next) -> std::optional<QByteArray> {
    TagBuilder builder = unbuilt.keepingStored(at);
    QByteArray stored;
    try {
      stored = builder.build();
    } catch (const vb::VbError&) {
      return std::nullopt;
    }
    bool plainB = false;
    QByteArray restB;
    Tag written;
    const QVector<ReadFrame> b = readBack(unbuilt.walks(), stored, major, plainB, restB, written);
    const bool storedReadsAsWritten = !plainB && restB == builder.unparsedWritten();
    // The bytes it cannot parse may differ from the fresh build's only where frames among them
    // were given the value saved (a reader walking the stored sizes meets them there).
    if (!storedReadsAsWritten || (freshReadsAsWritten && !sameById(b))) return std::nullopt;
    // Nor may it leave out bytes the fresh build keeps.
    if (builder.unparsedWritten().isEmpty() && !freshBuilder.unparsedWritten().isEmpty()) return std::nullopt;
    if (!next) return stored;
    // The frames kept stand in the tag written in their old order.
    next->clear();
    qsizetype j = 0;
    for (const Frame& f : old.frames) {
      if (!at.contains(f.offset)) continue;
      const auto same = [&](const Frame& w) { return w.id == f.id && w.sizeField == f.sizeField && w.raw == f.raw; };
      while (j < written.frames.size() && !same(written.frames[j])) ++j;
      if (j == written.frames.size()) break;
      if (written.frames[j++].otherReadingMeetsFrame) next->insert(f.offset);
    }
    return stored;
  };
  bool readAsWritten = true;
  for (int round = 0; round < 4 && !storedAt.isEmpty() && readAsWritten; ++round) {
    QSet<qsizetype> next;
    const std::optional<QByteArray> stored = storedBuild(storedAt, &next);
    readAsWritten = stored.has_value();
    if (stored && next == storedAt) return *stored;
    if (stored) storedAt = next;
  }
  if (readAsWritten) return fresh;
  // How the reader reads a damaged size depends on the frames after it, and a size put right
  // further on may turn it to another reading than before. Then every size that stood in the
  // old tag as one of the ways readers read it is kept as it stood, so that every walk goes on
  // from each frame to where it went before (a frame flagged unsynchronised whose size is the
  // standard's is written plain, as ever, unless another reading meets a frame around it).
  QSet<qsizetype> all;
  for (const Frame& f : old.frames)
    if (storedSizeReads(old, f, major) &&
        (f.otherReadingMeetsFrame || f.sizeField != bigEndianBytes(quint32(f.raw.size()), 4, true)))
      all.insert(f.offset);
  // Where the bytes one reading needs cannot stay (it would meet older values behind them), the
  // others still may. The next save must keep them too, or a second save would write another file.
  // Where a few frames need them, each of those is left out in turn, in the order of the tag (a
  // tag of many damaged sizes would cost as many builds, each as long).
  QVector<QSet<qsizetype>> tries{all};
  for (const Frame& f : old.frames) {
    if (!storedAt.contains(f.offset) || storedAt.size() > 4) continue;
    QSet<qsizetype> without = all;
    without.remove(f.offset);
    tries << without;
  }
  for (qsizetype i = 0; i < tries.size(); ++i) {
    const QSet<qsizetype>& at = tries[i];
    if (at == storedAt || at.isEmpty() || tries.indexOf(at) < i) continue;
    const std::optional<QByteArray> stored = storedBuild(at, nullptr);
    if (!stored) continue;
    if (!resaved) return *stored;
    MemorySource source(*stored);
    if (buildTag(readTag(source), values, values, false) == *stored) return *stored;
  }
  return fresh;
}

}  // namespace

QByteArray writeTag(const Tag& old, const TagValues& values, const TagValues& onDisk) {
  return buildTag(old, values, onDisk, true);
}

}  // namespace id3v2

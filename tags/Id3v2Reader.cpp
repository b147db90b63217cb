#include "tags/Id3v2Reader.h"

#include "platform/base/VbConv.h"
#include "tags/GenreTable.h"
#include "tags/TagText.h"

#include <QHash>
#include <array>
#include <climits>
#include <map>
#include <vector>
#include <QSet>
#include <algorithm>
#include <tuple>
#include <utility>
#include <cstring>
#include <zlib.h>

namespace id3v2 {

namespace {

// 2.2 ID, the 2.3/2.4 ID it stands for.
const char* const kShortIds[][2] = {
  {"COM", "COMM"}, {"PIC", "APIC"}, {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"},
  {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TEN", "TENC"}, {"TXT", "TEXT"}, {"TT2", "TIT2"},
  {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TOT", "TOAL"}, {"TOF", "TOFN"}, {"TOL", "TOLY"},
  {"TOA", "TOPE"}, {"TOR", "TORY"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
  {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRK", "TRCK"}, {"TRC", "TSRC"},
  {"TYE", "TYER"}, {"ULT", "USLT"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WAF", "WOAF"},
  {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WPB", "WPUB"}};

// What a frame does to the values.
enum class Role { Text, YearDate, Genre, Track, Disc, CommercialUrl, ArtistUrl, Picture, Comment, Lyrics };
struct Target {
  Role role;
  TagField field;
};

const QHash<QByteArray, Target>& targets() {
  static const QHash<QByteArray, Target> map = {
    {"COMM", {Role::Comment, TagField::Comments}},
    {"USLT", {Role::Lyrics, TagField::Lyrics}},
    {"APIC", {Role::Picture, TagField::Count}},
    {"TCON", {Role::Genre, TagField::Genre}},
    {"TRCK", {Role::Track, TagField::TrackNumber}},
    {"TPOS", {Role::Disc, TagField::DiscNumber}},
    {"WCOM", {Role::CommercialUrl, TagField::Count}},
    {"WOAR", {Role::ArtistUrl, TagField::Count}},
    {"TDRC", {Role::YearDate, TagField::Year}},
    {"TDOR", {Role::YearDate, TagField::OriginalReleaseYear}},
    {"TALB", {Role::Text, TagField::Album}},
    {"TBPM", {Role::Text, TagField::BeatsPerMinute}},
    {"TCOM", {Role::Text, TagField::Composer}},
    {"TCOP", {Role::Text, TagField::Copyright}},
    {"TENC", {Role::Text, TagField::EncodedBy}},
    {"TEXT", {Role::Text, TagField::Lyricist}},
    {"TIT2", {Role::Text, TagField::Title}},
    {"TKEY", {Role::Text, TagField::InitialKey}},
    {"TLAN", {Role::Text, TagField::Languages}},
    {"TOAL", {Role::Text, TagField::OriginalAlbum}},
    {"TOFN", {Role::Text, TagField::OriginalFileName}},
    {"TOLY", {Role::Text, TagField::OriginalLyricist}},
    {"TOPE", {Role::Text, TagField::OriginalArtist}},
    {"TORY", {Role::Text, TagField::OriginalReleaseYear}},
    {"TOWN", {Role::Text, TagField::FileOwner}},
    {"TPE1", {Role::Text, TagField::Artist}},
    {"TPE2", {Role::Text, TagField::Band}},
    {"TPE3", {Role::Text, TagField::Conductor}},
    {"TPE4", {Role::Text, TagField::InterpretedBy}},
    {"TPUB", {Role::Text, TagField::Publisher}},
    {"TRSN", {Role::Text, TagField::InternetRadioStationName}},
    {"TRSO", {Role::Text, TagField::InternetRadioStationOwner}},
    {"TSRC", {Role::Text, TagField::ISRC}},
    {"TYER", {Role::Text, TagField::Year}},
    {"WCOP", {Role::Text, TagField::CopyrightInfo}},
    {"WOAF", {Role::Text, TagField::AudioURL}},
    {"WOAS", {Role::Text, TagField::AudioSourceURL}},
    {"WORS", {Role::Text, TagField::InternetRadioURL}},
    {"WPAY", {Role::Text, TagField::PaymentURL}},
    {"WPUB", {Role::Text, TagField::PublisherURL}},
  };
  return map;
}

// Inflates zlib data; empty when it is not valid zlib or would grow past a sane bound.
std::optional<QByteArray> inflate(const QByteArray& data) {
  // zlib cannot expand more than about 1032:1; anything larger is not a frame of ours.
  const qint64 limit = std::min<qint64>(qint64(data.size()) * 1032 + 1024, 64 * 1024 * 1024);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  QByteArray out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  zs.avail_in = uInt(data.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    const qsizetype have = out.size();
    const qsizetype grow = std::max<qsizetype>(4096, qsizetype(data.size()) * 4);
    if (have + grow > limit) break;
    out.resize(have + grow);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    zs.avail_out = uInt(grow);
    rc = ::inflate(&zs, Z_NO_FLUSH);
    out.resize(have + (grow - qsizetype(zs.avail_out)));
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // input ended early
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

struct Decoded {
  QString text;
  bool hasDescription = false;
};

// A frame's content as text: encoding byte (and the language of COMM/USLT) dropped, decoded, a
// leading NUL marks "no description", cut before the first NUL. A multi-value frame (a 2.4 text
// frame, whose values are separated by NUL) shows its values joined with "/".
Decoded decodeText(const QByteArray& payload, int major, bool hasLanguage, bool multiValue = false) {
  Decoded d;
  int encoding = tagtext::Latin1;
  qsizetype skip = 0;
  if (!payload.isEmpty() && tagtext::isEncodingByte(quint8(payload[0]), major)) {
    encoding = quint8(payload[0]);
    skip = hasLanguage ? 4 : 1;
  }
  d.text = tagtext::decode(QByteArrayView(payload).sliced(std::min(skip, payload.size())), encoding);
  if (d.text.startsWith(QChar(0))) {
    d.text.remove(0, 1);
  } else {
    d.hasDescription = true;
  }
  if (multiValue && d.text.contains(QChar(0))) {
    QStringList parts = d.text.split(QChar(0), Qt::SkipEmptyParts);
    d.text = parts.join(QLatin1Char('/'));
    return d;
  }
  const qsizetype nul = d.text.indexOf(QChar(0));
  if (nul >= 0) d.text.truncate(nul);
  return d;
}

QString beforeDash(const QString& text) {
  const qsizetype dash = text.indexOf(QLatin1Char('-'));
  return dash < 0 ? text : text.left(dash);
}

// A part of "n/m": kept when empty or numeric, else "0".
QString numberPart(const QString& part) {
  return part.isEmpty() || vb::IsNumeric(part) ? part : QStringLiteral("0");
}

void applyParts(const QStringList& parts, TagValues& values, TagField first, TagField second) {
  if (parts.isEmpty()) return;
  values[first] = numberPart(parts[0]);
  if (parts.size() == 2) values[second] = numberPart(parts[1]);
}

void applyGenre(const std::optional<QString>& tcon, TagValues& values) {
  const QString text = tcon.value_or(QString());
  const qsizetype close = text.startsWith(QLatin1Char('(')) ? text.indexOf(QLatin1Char(')'), 1) : -1;
  if (close < 0) {
    values[TagField::Genre] = text;
    return;
  }
  const QString code = text.mid(1, close - 1);
  values[TagField::Genre] = text.mid(close + 1);
  if (code == QLatin1String("CR")) {
    values.GenreID = genres::GenreCover;
  } else if (code == QLatin1String("RX")) {
    values.GenreID = genres::GenreRemix;
  } else if (vb::IsNumeric(code)) {
    try {
      values.GenreID = vb::CLng(code);
    } catch (...) {
      // a number too large for a genre: the genre number stays unknown
    }
  }
}

}  // namespace

const QStringList& FrameIDs23() {
  static const QStringList ids = {
    "APIC", "COMM", "TALB", "TBPM", "TCOM", "TCON", "TCOP", "TENC", "TEXT", "TIT2",
    "TKEY", "TLAN", "TOAL", "TOFN", "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2",
    "TPE3", "TPE4", "TPOS", "TPUB", "TRCK", "TRSN", "TRSO", "TSRC", "TYER", "USLT",
    "WCOM", "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB"};
  return ids;
}

const QStringList& FrameIDs22() {
  static const QStringList ids = [] {
    QStringList list;
    for (const auto& pair : kShortIds) list << QString::fromLatin1(pair[0]);
    return list;
  }();
  return ids;
}

QByteArray longId(const QByteArray& id22) {
  for (const auto& pair : kShortIds)
    if (id22 == pair[0]) return QByteArray(pair[1]);
  return QByteArray();
}

namespace {

// The padding junk some taggers leave ("MP3ext V..(unicode)") in one tag body. Walks ask about it
// at every place they land on, so no answer reads more than a few bytes however often it is asked:
// nothing is copied, a long run of digits (the version) is looked up rather than read again, and
// where the padding begins is found once.
class Junk {
public:
  explicit Junk(const QByteArray& body) : body_(body) {}

  // The length of the piece of junk at pos; 0 when there is none.
  qsizetype length(qsizetype pos) {
    // Every piece of the junk starts with one of these; a frame ID seldom does.
    if (pos >= body_.size()) return 0;
    switch (body_[pos]) {
      case '\0': case 'M': case 'P': case 'e': case 'x': case 't': case ' ': case 'V': case '.': case '(':
      case 'u': case 'n': case 'i': case 'c': case 'o': case 'd': case ')':
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        break;
      default:
        return 0;
    }
    static constexpr char marker[] = "\0\0\0MP3ext V";
    static constexpr char unicode[] = "(unicode)";  // its tail "unicode)" may begin a piece too
    constexpr qsizetype markerSize = sizeof(marker) - 1, unicodeSize = sizeof(unicode) - 1;
    const char* const data = body_.constData();
    const qsizetype size = body_.size();
    const auto at = [&](qsizetype p, const char* what, qsizetype length) {
      return p + length <= size && (length == 0 || (data[p] == what[0] && memcmp(data + p, what, size_t(length)) == 0));
    };
    for (qsizetype k = markerSize; k >= 0; --k) {
      if (!at(pos, marker + markerSize - k, k)) continue;
      const qsizetype p = versionEnd(pos + k);
      if (at(p, unicode, unicodeSize)) return p + unicodeSize - pos;
    }
    for (qsizetype k = unicodeSize - 1; k >= 1; --k)
      if (at(pos, unicode + unicodeSize - k, k)) return k;
    return 0;
  }

  // Whether the body from pos on is padding: pieces of junk and NULs, and nothing else. Junk that
  // other bytes follow may be the start of a frame whose ID only looks like it ("e)T1"): those
  // bytes are walked as a frame, so they are kept, and read alike whatever a save puts after them.
  bool paddingFrom(qsizetype pos) {
    if (paddingStart_ < 0) {
      // What is left of a piece from any of its bytes on is a piece too (or NULs and one), so the
      // body is padding from every place after one it is padding from: the padding begins after
      // the last byte that is neither a NUL nor the start of a piece.
      qsizetype p = body_.size();
      while (p > 0 && (body_[p - 1] == '\0' || length(p - 1) > 0)) --p;
      workCounts().runBytesRead += body_.size() - p;
      paddingStart_ = p;
    }
    return pos >= paddingStart_;
  }

private:
  static bool versionByte(char c) { return (c >= '0' && c <= '9') || c == '.'; }

  // Where the run of digits and dots that begins at p ends.
  qsizetype versionEnd(qsizetype p) {
    constexpr qsizetype shortRun = 32;
    const char* const data = body_.constData();
    const qsizetype size = body_.size();
    if (p >= size || !versionByte(data[p])) return p;
    // Inside a long run found before: walks land in one again and again.
    if (const auto in = longRuns_.upper_bound(p); in != longRuns_.end() && in->second <= p) return in->first;
    qsizetype q = p;
    while (q < size && q - p < shortRun && versionByte(data[q])) ++q;
    if (q == size || !versionByte(data[q])) return q;
    // A long run: it ends where a long run found before ends, when q lies in that one or the bytes
    // from q reach it; else where the bytes from q end, and it is remembered. So each byte of a
    // long run is read past its first short stretch once, however often walks land in it.
    const auto known = longRuns_.upper_bound(q);  // the first run found that ends past q
    if (known != longRuns_.end() && known->second <= q) {
      known->second = std::min(known->second, p);
      return known->first;
    }
    const qsizetype next = known != longRuns_.end() ? known->second : size;
    const qsizetype from = q;
    while (q < next && versionByte(data[q])) ++q;
    workCounts().runBytesRead += q - from;
    if (q == next && known != longRuns_.end()) {
      known->second = p;
      return known->first;
    }
    longRuns_.emplace(q, p);
    return q;
  }

  const QByteArray& body_;
  std::map<qsizetype, qsizetype> longRuns_;  // the long runs found: by where each ends, the first place known in it
  qsizetype paddingStart_ = -1;                             // found at the first question
};

}  // namespace

bool isJunk(const QByteArray& body, qsizetype pos) { return Junk(body).length(pos) > 0; }

WorkCounts& workCounts() {
  thread_local WorkCounts counts;
  return counts;
}

bool isValidFrameId(const QByteArray& id) {
  if (id.size() != 3 && id.size() != 4) return false;
  for (const char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

namespace {

bool allNul(const QByteArray& bytes, qsizetype from) {
  for (qsizetype i = from; i < bytes.size(); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A 2.4 size as readers read it that drop the top bit of each byte.
qint64 maskedSize(const QByteArray& body, qsizetype from) {
  qint64 size = 0;
  for (int i = 0; i < 4; ++i) size = size * 128 + (quint8(body[from + i]) & 0x7F);
  return size;
}

// Places of one tag body, each with a small number: walks ask of the same places again and again,
// so a lookup is a few probes of one array and an insert allocates nothing until the table grows.
// A tag holds at most 256 MB (a little more while a save weighs a layout), so a place fits 32 bits.
class PlaceTable {
public:
  explicit PlaceTable(qsizetype expected = 0) { grow(expected); }

  qint32 value(qsizetype place, qint32 absent) const {
    for (size_t i = slot(place);; i = (i + 1) & mask_) {
      if (slots_[i].place == quint32(place)) return slots_[i].value;
      if (slots_[i].place == kEmpty) return absent;
    }
  }

  void insert(qsizetype place, qint32 value) {
    if ((count_ + 1) * 4 > qsizetype(slots_.size()) * 3) grow(count_ * 2);
    for (size_t i = slot(place);; i = (i + 1) & mask_) {
      if (slots_[i].place == kEmpty) {
        slots_[i] = {quint32(place), value};
        ++count_;
        return;
      }
      if (slots_[i].place == quint32(place)) {
        slots_[i].value = value;
        return;
      }
    }
  }

private:
  static constexpr quint32 kEmpty = 0xFFFFFFFF;
  struct Slot {
    quint32 place;
    qint32 value;
  };

  size_t slot(qsizetype place) const { return size_t((quint64(place) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }

  // Room for at least this many places at three quarters full; the places held are kept.
  void grow(qsizetype places) {
    size_t size = 16;
    int bits = 4;
    while (qsizetype(size) * 3 < places * 4) {
      size *= 2;
      ++bits;
    }
    if (size <= slots_.size()) return;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size, Slot{kEmpty, 0}));
    mask_ = size - 1;
    shift_ = 64 - bits;
    count_ = 0;
    for (const Slot& s : old)
      if (s.place != kEmpty) insert(qsizetype(s.place), s.value);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  qsizetype count_ = 0;
};

struct Walk {
  QVector<Frame> frames;
  qsizetype stop = 0;  // where the walk ended
  bool clean = true;   // it ended at the end of the body, at NUL padding or at padding junk
  int oddIds = 0;      // whole frames whose ID is not A-Z/0-9
  int wellFormed = 0;  // whole frames of valid IDs that end where readers go on (2.3/2.4)
};

qsizetype validFrames(const Walk& w);

// The sizes a 2.4 frame's size field at pos may mean: read with the top bit of each byte cleared,
// read as a plain number, and read as syncsafe with a set top bit counting (as it is). A 2.3 size
// is a plain number.
class Readings {
public:
  Readings(const QByteArray& body, qsizetype pos, int major) {
    // Read in place: this runs for every size a walk weighs. A size past 2^31 - 1, or missing
    // bytes, runs past the end of any tag.
    qint64 plain = 0x7FFFFFFF, masked = 0x7FFFFFFF, counting = 0x7FFFFFFF;
    if (pos >= 0 && pos + 8 <= body.size()) {
      const auto* const b = reinterpret_cast<const quint8*>(body.constData() + pos + 4);
      plain = std::min<qint64>(qint64(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3], 0x7FFFFFFF);
      masked = (b[0] & 0x7F) << 21 | (b[1] & 0x7F) << 14 | (b[2] & 0x7F) << 7 | (b[3] & 0x7F);
      counting = ((qint64(b[0]) * 128 + b[1]) * 128 + b[2]) * 128 + b[3];  // at most 2^29 or so
    }
    if (major < 4) {
      sizes_[0] = plain;
      count_ = 1;
      return;
    }
    sizes_ = {masked, plain, counting};
  }
  qsizetype size() const { return count_; }
  qint64 operator[](qsizetype i) const { return sizes_[size_t(i)]; }
  const qint64* begin() const { return sizes_.data(); }
  const qint64* end() const { return sizes_.data() + count_; }

private:
  std::array<qint64, 3> sizes_{};
  int count_ = 3;
};
Readings readingsOf(const QByteArray& body, qsizetype pos, int major) { return Readings(body, pos, major); }

// Whether the 4 bytes at pos (inside the body) are all NUL, and whether they spell a valid ID.
bool nulIdAt(const QByteArray& body, qint64 pos) {
  const char* const p = body.constData() + pos;
  return (p[0] | p[1] | p[2] | p[3]) == 0;
}
bool validIdAt(const QByteArray& body, qint64 pos) {
  return isValidFrameId(QByteArray::fromRawData(body.constData() + pos, 4));
}

// Whether a frame of a 2.3/2.4 tag body that ends at end leaves a place where other readers go on:
// the end of the body (or too few bytes for a header), a NUL where an ID should be (padding),
// padding junk, or a frame header whose ID is A-Z/0-9. With wellFormed, that frame must be whole
// too and itself end so, by one of the readings of its size.
bool readersGoOn(const QByteArray& body, Junk& junk, int major, qint64 end, bool wellFormed) {
  if (end > body.size()) return false;
  if (body.size() - end < 10 || nulIdAt(body, end) || junk.length(qsizetype(end)) > 0) return true;
  if (!validIdAt(body, end)) return false;
  if (!wellFormed) return true;
  const Readings readings = readingsOf(body, qsizetype(end), major);
  return std::any_of(readings.begin(), readings.end(), [&](qint64 s) { return readersGoOn(body, junk, major, end + 10 + s, false); });
}

// What weighing the damaged sizes of one 2.4 tag body learns, learnt once and shared by every
// damaged size: each of them asks how the tag reads from each place its readings land on, and
// whether the walks from the start by each reading meet it. Walked anew for each one, a tag with a
// damaged size in every frame would cost the square of its length.
class BodyWalks {
public:
  // The table starts with room for a place every few dozen bytes, frames being seldom shorter:
  // grown again and again, it would cost more than the walks it spares.
  BodyWalks(const QByteArray& body, Junk& junk, int major)
      : body_(body), junk_(junk), major_(major), nulTail_(body.size()), rest_(body.size() / 32) {
    while (nulTail_ > 0 && body_[nulTail_ - 1] == '\0') --nulTail_;
  }

  // How the quick walk (damaged sizes taken by the first other reading that ends well, frame
  // bodies not kept) reads the tag from pos on: its well-formed frames and whether it ends clean.
  struct Rest {
    int wellFormed = 0;
    bool clean = true;
  };
  Rest restFrom(qsizetype from) {
    // The places the walk passes, each with whether its frame is well-formed; where it passes a
    // place some earlier walk passed, it reads on from there as that one did.
    path_.clear();
    qsizetype pos = from;
    Rest tail;
    const auto known = [&](Rest r) {
      tail = r;
      rest_.insert(pos, r.wellFormed * 2 + (r.clean ? 1 : 0));
    };
    for (;;) {
      if (pos >= body_.size()) {
        tail = Rest{0, true};
        break;
      }
      if (const qint32 r = rest_.value(pos, -1); r >= 0) {
        tail = Rest{r / 2, (r & 1) != 0};
        break;
      }
      if (junk_.length(pos) > 0 && junk_.paddingFrom(pos)) {
        known(Rest{0, true});
        break;
      }
      const char* const data = body_.constData();
      if (body_.size() - pos < 10 || nulIdAt(body_, pos)) {
        known(Rest{0, pos >= nulTail_});
        break;
      }
      ++workCounts().framesExamined;
      qint64 size = tagtext::bigEndian(body_, pos + 4, 4, true).value_or(0x7FFFFFFF);
      const bool cannotBeRight = (data[pos + 4] | data[pos + 5] | data[pos + 6] | data[pos + 7]) & 0x80;
      if (cannotBeRight || size > body_.size() - pos - 10) size = quickSize(pos, size);
      if (size > body_.size() - pos - 10) {
        known(Rest{0, false});
        break;
      }
      const bool wellFormed = validIdAt(body_, pos) && readersGoOn(body_, junk_, major_, pos + 10 + size, false);
      path_.emplace_back(pos, wellFormed ? 1 : 0);
      pos += qsizetype(size) + 10;
    }
    for (auto step = path_.rbegin(); step != path_.rend(); ++step) {
      tail.wellFormed += step->second;
      rest_.insert(step->first, tail.wellFormed * 2 + (tail.clean ? 1 : 0));
    }
    return tail;
  }

  // Whether a walk of the body that reads every size the way reading (an index into readingsOf)
  // reads it meets a frame header at target: frame after frame by the sizes alone, whatever the
  // IDs, until a NUL where an ID should be or a header cut short, as other readers walk.
  bool meets(int reading, qsizetype target) {
    std::vector<qint64>& met = met_[reading];
    if (met.empty()) {
      qint64 pos = 0;
      while (body_.size() - pos >= 10 && !nulIdAt(body_, pos)) {
        ++workCounts().framesExamined;
        met.push_back(pos);
        pos += 10 + readingsOf(body_, qsizetype(pos), 4)[reading];
      }
      met.push_back(pos);
    }
    // The walk asks of places further and further on: read on from where it asked last.
    size_t& at = metAt_[reading];
    if (at > 0 && met[at - 1] >= target) at = size_t(std::lower_bound(met.begin(), met.end(), qint64(target)) - met.begin());
    while (at < met.size() && met[at] < target) ++at;
    return at < met.size() && met[at] == target;
  }

  // The quick reading of a damaged size: the first other reading that ends well.
  qint64 quickSize(qsizetype pos, qint64 size) const {
    const Readings readings = readingsOf(body_, pos, major_);
    for (const qint64 other : {readings[0], readings[1]})
      if (other != size && endsWell(pos + 10 + other)) return other;
    return size;
  }

private:
  // endsWell, with the NUL bytes that end the body found once.
  bool endsWell(qint64 end) const {
    if (end == body_.size()) return true;
    if (end > body_.size()) return false;
    if (junk_.length(qsizetype(end)) > 0) return true;
    const qsizetype idLength = std::min<qsizetype>(4, body_.size() - qsizetype(end));
    const char* const id = body_.constData() + end;
    return std::all_of(id, id + idLength, [](char c) { return c == 0; }) ? end >= nulTail_
                                                                        : body_.size() - end >= 10 && validIdAt(body_, end);
  }

  const QByteArray& body_;
  Junk& junk_;
  const int major_;
  qsizetype nulTail_;  // where the NUL bytes that end the body begin
  // By place: how the quick walk reads on from there (twice its well-formed frames, plus 1 for a
  // clean end). Kept for the places walks passed only, so it grows with the frames weighed and
  // not with the bytes of the tag.
  PlaceTable rest_;
  std::vector<std::pair<qsizetype, int>> path_;
  std::array<std::vector<qint64>, 3> met_;
  std::array<size_t, 3> metAt_{};
};

// The size of the 2.4 frame at pos, whose syncsafe size (size) cannot be right: a byte has its top
// bit set, or it runs past the end of the body. Such a size must not swallow the frames after it.
// Of the size read with the top bits cleared, read as a plain number and read as it is, the one
// taken is first one by which the readers who read every size that way meet this frame at all
// (they meet the frame so, and keep meeting it so in the saved tag); among those, the one after
// which the tag reads best: the most well-formed frames (whole, of valid IDs, ending where readers
// go on), then an end where readers go on, then a clean end. So a
// frame that another reader meets well-formed behind this one is met as a frame and is not kept
// inside a frame written back with a size that covers it. The frames behind it are read the quick
// way: the first other size that ends on a frame, on the padding or on the tag's end.
qint64 sizeOfDamaged(BodyWalks& walks, Junk& junk, const QByteArray& body, int major, qsizetype pos, qint64 size) {
  const Readings readings = readingsOf(body, pos, major);
  qint64 best = size;
  std::tuple<bool, int, bool, bool> bestScore{false, -1, false, false};
  for (qsizetype i = 0; i < readings.size(); ++i) {
    const qint64 end = pos + 10 + readings[i];
    if (end > body.size()) continue;
    const BodyWalks::Rest rest = walks.restFrom(qsizetype(end));
    const std::tuple<bool, int, bool, bool> score{walks.meets(int(i), pos), rest.wellFormed,
                                                  readersGoOn(body, junk, major, end, false), rest.clean};
    if (score > bestScore) {
      best = readings[i];
      bestScore = score;
    }
  }
  return best;
}

// Frames are taken one after the other by their sizes, whatever their IDs: a frame some tagger
// named oddly ("T+LB", "tcom") is kept as an unknown frame and the frames behind it are read, as
// other readers read them. The walk ends at NUL padding, at padding junk, at a header cut short,
// or at a frame that runs past the end of the body (kept, cut at the end, as the last frame).
Walk walk(const QByteArray& body, Junk& junk, int major, bool syncsafe) {
  const bool v22 = major < 3;
  const int idLength = v22 ? 3 : 4;
  const int headerLength = v22 ? 6 : 10;
  const qsizetype bodySize = body.size();
  const char* const data = body.constData();
  std::optional<BodyWalks> walks;
  Walk w;
  qsizetype pos = 0;
  const auto end = [&](bool clean) {
    w.stop = pos;
    w.clean = clean;
    return w;
  };
  while (pos < bodySize) {
    if (junk.length(pos) > 0 && junk.paddingFrom(pos)) return end(true);
    if (bodySize - pos < headerLength || std::all_of(data + pos, data + pos + idLength, [](char c) { return c == 0; }))
      return end(allNul(body, pos));
    ++workCounts().framesExamined;
    // A size too large for any tag runs past the end of the body like any other.
    qint64 size = v22 ? tagtext::bigEndian(body, pos + 3, 3).value_or(0x7FFFFFFF)
                      : tagtext::bigEndian(body, pos + 4, 4, syncsafe).value_or(0x7FFFFFFF);
    const bool cannotBeRight = !v22 && ((data[pos + 4] | data[pos + 5] | data[pos + 6] | data[pos + 7]) & 0x80);
    if (syncsafe && (cannotBeRight || size > bodySize - pos - headerLength)) {
      if (!walks) walks.emplace(body, junk, major);
      size = sizeOfDamaged(*walks, junk, body, major, pos, size);
    }
    const qint64 available = bodySize - pos - headerLength;
    // The ID, the size bytes and the body are copied once the walk is taken (walkFrames): a walk
    // weighed and dropped copies none.
    Frame frame;
    frame.size = qint32(size);
    frame.offset = pos;
    if (!v22) {
      frame.statusFlags = quint8(data[pos + 8]);
      frame.formatFlags = quint8(data[pos + 9]);
    }
    frame.truncated = size > available;
    if (!frame.truncated && !isValidFrameId(QByteArray::fromRawData(data + pos, idLength))) ++w.oddIds;
    else if (!frame.truncated && !v22 && readersGoOn(body, junk, major, pos + headerLength + size, false)) ++w.wellFormed;
    w.frames.append(std::move(frame));
    if (w.frames.constLast().truncated) return end(false);
    pos += qsizetype(size) + headerLength;
  }
  return end(true);
}

// Whole frames with valid IDs: how well a walk matched the tag.
qsizetype validFrames(const Walk& w) {
  qsizetype whole = w.frames.size() - (!w.frames.isEmpty() && w.frames.last().truncated ? 1 : 0);
  return whole - w.oddIds;
}

// The standard's bytes for a 2.4 frame size, and whether a size field holds them.
std::array<quint8, 4> syncsafeBytes(qint64 size) {
  return {quint8((size >> 21) & 0x7F), quint8((size >> 14) & 0x7F), quint8((size >> 7) & 0x7F), quint8(size & 0x7F)};
}
bool isStandardSize(const QByteArray& sizeField, qint64 size) {
  const std::array<quint8, 4> bytes = syncsafeBytes(size);
  return sizeField.size() == 4 && memcmp(sizeField.constData(), bytes.data(), 4) == 0;
}

// Frames whose size bytes as stored must stay as they are for other readers: bytes that are not
// the standard's for the size taken (a set top bit, or a size read another way), where a reader
// reading them as a plain number, with the top bits cleared, or syncsafe with a set top bit
// counting, goes on from the frame to another place than it would from the standard's bytes, and
// meets there a whole frame of a valid ID that the walk taken does not meet so; or where such a
// reader meets a frame of its own around them.
void markStoredSizes(Tag& tag, const QByteArray& body) {
  // Most tags hold none: their sizes are the standard's, and no frame is flagged unsynchronised
  // (a save writes such a frame anew, plain).
  if (std::none_of(tag.frames.begin(), tag.frames.end(), [](const Frame& f) {
        return !f.truncated && f.sizeField.size() == 4 && (!isStandardSize(f.sizeField, f.size) || (f.formatFlags & 0x02));
      }))
    return;
  // Our frames, in the order of their offsets.
  const auto ours = [&](qint64 pos, qint64 size) {
    const auto f = std::lower_bound(tag.frames.begin(), tag.frames.end(), pos,
                                    [](const Frame& frame, qint64 at) { return frame.offset < at; });
    return f != tag.frames.end() && f->offset == pos && f->size == size;
  };
  // Each place a walk by a reading passes leads it on as it led every walk that passed it before:
  // what it met from there is kept, so each reading walks each place once.
  // By place a walk of that reading passed: whether it met one.
  // A reading that follows the frames passes about as many places as there are frames.
  std::array<PlaceTable, 3> metFrom{PlaceTable(tag.frames.size()), PlaceTable(tag.frames.size()), PlaceTable(tag.frames.size())};
  std::vector<qint64> path;
  const auto meetsOther = [&](int reading, qint64 pos) {
    path.clear();
    bool meets = false;
    while (pos >= 0 && body.size() - pos >= 10 && !nulIdAt(body, pos)) {
      if (const qint32 known = metFrom[reading].value(qsizetype(pos), -1); known >= 0) {
        meets = known != 0;
        break;
      }
      ++workCounts().framesExamined;
      path.push_back(pos);
      const qint64 size = readingsOf(body, qsizetype(pos), 4)[reading];
      if (pos + 10 + size > body.size()) break;
      if (validIdAt(body, pos) && !ours(pos, size)) {
        meets = true;
        break;
      }
      pos += 10 + size;
    }
    for (const qint64 p : path) metFrom[reading].insert(qsizetype(p), meets ? 1 : 0);
    return meets;
  };
  // Whole frames of valid IDs that readers walking the tag from its start some way meet and ours
  // does not: bytes rewritten inside them would change what those readers read. So would bytes
  // that change length between where such a walk leaves ours and such a frame: the walk steps over
  // them by sizes read there (frames of odd IDs among them), and would land elsewhere.
  QVector<QPair<qint64, qint64>> theirs;
  for (int r = 0; r < 3; ++r) {
    qint64 pos = 0;
    qint64 astray = -1;
    qsizetype next = 0;  // the first of our frames not before pos: the walk only goes on
    while (body.size() - pos >= 10 && !nulIdAt(body, pos)) {
      ++workCounts().framesExamined;
      const qint64 end = pos + 10 + readingsOf(body, qsizetype(pos), 4)[r];
      if (end > body.size()) break;
      while (next < tag.frames.size() && tag.frames[next].offset < pos) ++next;
      if (next < tag.frames.size() && tag.frames[next].offset == pos && tag.frames[next].size == end - pos - 10) {
        astray = -1;
      } else {
        if (astray < 0) astray = pos;
        if (validIdAt(body, pos)) theirs.append({astray, end});
      }
      pos = end;
    }
  }
  // Looked up by where each begins: the farthest end of those that begin before a frame.
  std::sort(theirs.begin(), theirs.end());
  QVector<qint64> farthestEnd;
  for (const auto& [start, end] : theirs) farthestEnd << std::max(end, farthestEnd.isEmpty() ? end : farthestEnd.last());
  for (Frame& f : tag.frames) {
    if (f.truncated || f.sizeField.size() != 4) continue;
    const auto before = std::lower_bound(theirs.begin(), theirs.end(), QPair<qint64, qint64>(f.offset, LLONG_MIN));
    if (before != theirs.begin() && f.offset + 8 <= farthestEnd[before - theirs.begin() - 1]) f.otherReadingMeetsFrame = true;
    if (isStandardSize(f.sizeField, f.size)) continue;
    // The readings of the stored bytes, and of the standard's: top bits cleared, plain, counting.
    const Readings stored = readingsOf(body, f.offset, 4);
    const std::array<quint8, 4> written = syncsafeBytes(f.size);
    const qint64 plainWritten = qint64(written[0]) << 24 | written[1] << 16 | written[2] << 8 | written[3];
    const qint64 asWritten[3] = {f.size, plainWritten, f.size};
    for (int r = 0; r < 3 && !f.otherReadingMeetsFrame; ++r)
      if (stored[r] != asWritten[r] && meetsOther(r, f.offset + 10 + stored[r])) f.otherReadingMeetsFrame = true;
  }
}

}  // namespace

namespace {

// The frame IDs the 2.3 and 2.4 standards name, and a few that taggers add, as other readers
// know them: they weigh a 2.4 tag's syncsafe sizes against plain ones by how many of these each
// walk meets.
bool isKnownFrameId(const QByteArray& id) {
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

}  // namespace

// Whether other readers take a 2.4 tag body's sizes as plain numbers: a walk by plain sizes meets
// more frames they know than one by syncsafe sizes (top bits cleared), or as many, ending inside
// the body where the other runs past its end.
bool othersTakePlain(const QByteArray& body) {
  const auto count = [&](bool plain, qint64& off) {
    qint64 pos = 0;
    int known = 0;
    while (pos < body.size() - 10) {
      ++workCounts().framesExamined;
      const char* const header = body.constData() + pos;
      if (std::all_of(header, header + 10, [](char c) { return c == 0; })) {
        off = -((body.size() - pos) % 10);
        return known;
      }
      // A plain size past 2^31 - 1 takes the walk past the end, as it does any reader's.
      const qint64 size =
        plain ? tagtext::bigEndian(body, pos + 4, 4, false).value_or(0x7FFFFFFF) : maskedSize(body, qsizetype(pos) + 4);
      if (isKnownFrameId(QByteArray::fromRawData(header, 4))) ++known;
      pos += 10 + size;
    }
    off = pos - body.size();
    return known;
  };
  qint64 syncsafeOff = 0, plainOff = 0;
  const int syncsafe = count(false, syncsafeOff), plain = count(true, plainOff);
  return plain > syncsafe || (plain == syncsafe && syncsafeOff >= 1 && plainOff <= 1);
}

void walkFrameHeaders(Tag& tag, const QByteArray& body) {
  Junk junk(body);
  Walk w = walk(body, junk, tag.majorVersion, tag.majorVersion > 3);
  if (tag.majorVersion > 3 && (!w.clean || w.oddIds > 0) && othersTakePlain(body)) {
    // Plain sizes only when they get through the whole tag, with no fewer frames of valid IDs
    // than a syncsafe walk cut short, or with more of them and fewer odd ones than a syncsafe walk
    // that got through: a syncsafe tag whose end is damaged, or which holds an oddly named frame,
    // stays syncsafe. And only where other readers take them too: a save writes the sizes anew,
    // and frames that other readers met by syncsafe sizes would be lost to them.
    Walk plain = walk(body, junk, tag.majorVersion, false);
    const bool better = w.clean ? validFrames(plain) > validFrames(w) && plain.oddIds < w.oddIds
                                : validFrames(plain) >= validFrames(w);
    if (plain.clean && better) {
      w = std::move(plain);
      tag.plainSizes = true;
    }
  }
  tag.frames = std::move(w.frames);
  const bool v22 = tag.majorVersion < 3;
  for (Frame& f : tag.frames) f.id = body.mid(f.offset, v22 ? 3 : 4);
  if (w.clean) {
    tag.paddingSize = body.size() - w.stop;
  } else {
    tag.paddingSize = 0;
    tag.unparsed = body.mid(w.stop);
  }
}

void walkFrames(Tag& tag, const QByteArray& body) {
  walkFrameHeaders(tag, body);
  completeFrames(tag, body);
}

void completeFrames(Tag& tag, const QByteArray& body) {
  const bool v22 = tag.majorVersion < 3;
  const qsizetype headerLength = v22 ? 6 : 10;
  for (Frame& f : tag.frames) {
    if (!v22) f.sizeField = body.mid(f.offset + 4, 4);
    f.raw = body.mid(f.offset + headerLength, std::min<qsizetype>(f.size, body.size() - f.offset - headerLength));
  }
  if (tag.majorVersion > 3 && !tag.plainSizes) markStoredSizes(tag, body);
}

namespace {

// The length of the extended header at the start of the body, or 0 when the flag is set without
// one: some taggers set it and write the frames right after the header. A size that would not
// leave the header inside the body, or the ID of a frame where the size should be, is no
// extended header.
qsizetype extendedHeaderLength(const QByteArray& body, bool v24) {
  if (isValidFrameId(body.left(4))) return 0;
  if (v24 && (body.left(4).size() < 4 || ((body[0] | body[1] | body[2] | body[3]) & 0x80))) return 0;
  const std::optional<qint32> size = tagtext::bigEndian(body, 0, 4, v24);
  if (!size || *size < 6) return 0;
  const qint64 length = qint64(*size) + (v24 ? 0 : 4);
  return length <= body.size() ? qsizetype(length) : 0;
}

}  // namespace

Tag readTag(ByteSource& source) {
  Tag tag;
  const QByteArray head = source.read(0, 10);
  if (head.size() < 10 || !head.startsWith("ID3") || quint8(head[3]) == 0xFF || quint8(head[4]) == 0xFF ||
      (head[6] | head[7] | head[8] | head[9]) & 0x80)
    return tag;
  tag.present = true;
  tag.majorVersion = quint8(head[3]);
  tag.revision = quint8(head[4]);
  tag.flags = quint8(head[5]);
  tag.unsynchronised = tag.flags & 0x80;
  if (tag.majorVersion < 3) {
    tag.compressed22 = tag.flags & 0x40;
  } else {
    tag.extendedHeader = tag.flags & 0x40;
    tag.footer = tag.majorVersion > 3 && (tag.flags & 0x10);
  }
  if (tag.compressed22) {
    tag.audioStart = 10;
    return tag;
  }
  tag.size = *tagtext::bigEndian(head, 6, 4, true);
  // The footer the flag announces is there only where its bytes read as one: a damaged flags byte
  // must not take the first bytes of the audio for it (a save would drop them with the tag).
  if (tag.footer) tag.footer = source.read(10 + qint64(tag.size), 3) == "3DI";
  tag.audioStart = 10 + qint64(tag.size) + (tag.footer ? 10 : 0);

  QByteArray body = source.read(10, tag.size);
  if (tag.unsynchronised && tag.majorVersion < 4) body = tagtext::undoUnsynchronisation(body);
  if (tag.extendedHeader) body.remove(0, extendedHeaderLength(body, tag.majorVersion > 3));
  walkFrames(tag, body);
  return tag;
}

QByteArray plainRaw(const Tag& tag, const Frame& frame) {
  const quint8 f = frame.formatFlags;
  if (tag.majorVersion < 4 || !((f & 0x02) || tag.unsynchronised)) return frame.raw;
  const qsizetype prefix = std::min<qsizetype>(frame.raw.size(), ((f & 0x40) ? 1 : 0) + ((f & 0x01) ? 4 : 0));
  return frame.raw.left(prefix) + tagtext::undoUnsynchronisation(frame.raw.mid(prefix));
}

std::optional<QByteArray> framePayload(const Tag& tag, const Frame& frame) {
  QByteArray data = frame.raw;
  const quint8 f = frame.formatFlags;
  if (tag.majorVersion == 3) {
    const bool compressed = f & 0x80;
    if (compressed) data.remove(0, std::min<qsizetype>(4, data.size()));  // decompressed size
    if (f & 0x40) return std::nullopt;                                   // encrypted
    if (f & 0x20) data.remove(0, std::min<qsizetype>(1, data.size()));   // group byte
    if (compressed) return inflate(data);
  } else if (tag.majorVersion > 3) {
    if (f & 0x40) data.remove(0, std::min<qsizetype>(1, data.size()));   // group byte
    if (f & 0x04) return std::nullopt;                                   // encrypted
    if (f & 0x01) data.remove(0, std::min<qsizetype>(4, data.size()));   // data-length indicator
    if ((f & 0x02) || tag.unsynchronised) data = tagtext::undoUnsynchronisation(data);
    if (f & 0x08) return inflate(data);
  }
  return data;
}

void applyTag(const Tag& tag, TagValues& values) {
  const auto& map = targets();
  const int major = tag.majorVersion;
  std::optional<QString> tcon;
  QStringList trackParts, discParts;
  bool haveTrack = false, haveDisc = false;

  for (const Frame& frame : tag.frames) {
    const QByteArray id = major < 3 ? longId(frame.id) : frame.id;
    const auto it = map.constFind(id);
    if (it == map.constEnd()) continue;
    const std::optional<QByteArray> payload = framePayload(tag, frame);
    if (!payload) continue;  // encrypted or not decompressable: left as an unknown frame
    const Target target = *it;

    if (target.role == Role::Picture) {
      QByteArray bytes = *payload;
      if (!bytes.isEmpty() && tagtext::isEncodingByte(quint8(bytes[0]), major)) bytes.remove(0, 1);
      values.AttachedPictures->AddBytes(bytes);
      continue;
    }
    const bool withLanguage = target.role == Role::Comment || target.role == Role::Lyrics;
    const bool multiValue = major > 3 && id.startsWith('T');
    const Decoded d = decodeText(*payload, major, withLanguage, multiValue);
    switch (target.role) {
      case Role::Comment:
      case Role::Lyrics:
        if (!d.hasDescription) values[target.field] = d.text;
        break;
      case Role::Text: values[target.field] = d.text; break;
      case Role::YearDate: values[target.field] = beforeDash(d.text); break;
      case Role::Genre: tcon = d.text; break;
      case Role::Track:
        trackParts = d.text.split(QLatin1Char('/'));
        haveTrack = true;
        break;
      case Role::Disc:
        discParts = d.text.split(QLatin1Char('/'));
        haveDisc = true;
        break;
      case Role::CommercialUrl: values.CommercialInfo->Add(d.text); break;
      case Role::ArtistUrl: values.ArtistURL->Add(d.text); break;
      case Role::Picture: break;
    }
  }
  applyGenre(tcon, values);
  if (haveTrack) applyParts(trackParts, values, TagField::TrackNumber, TagField::TracksTotal);
  if (haveDisc) applyParts(discParts, values, TagField::DiscNumber, TagField::DiscsTotal);
}

}  // namespace id3v2

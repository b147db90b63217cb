#include "tags/TrailingTags.h"

#include "platform/base/VbConv.h"
#include "tags/GenreTable.h"

#include <cmath>

namespace trailing {

namespace {

// The last bytes of the file, read once; ranges before them are read on demand.
class Tail {
public:
  Tail(ByteSource& source, qint64 span) : source_(source), size_(source.size()) {
    start_ = std::max<qint64>(0, size_ - span);
    bytes_ = source.read(start_, size_ - start_);
  }
  qint64 size() const { return size_; }
  QByteArray get(qint64 offset, qint64 len) {
    if (offset < 0 || len <= 0) return QByteArray();
    if (offset >= start_) return bytes_.mid(offset - start_, len);
    return source_.read(offset, len);
  }

private:
  ByteSource& source_;
  qint64 size_;
  qint64 start_ = 0;
  QByteArray bytes_;
};

// Text of a Lyrics3 value, cut before a NUL byte: no tag text holds one, so a value with junk
// after a NUL would never read back the same from the tag a save writes.
QString beforeNul(const QByteArray& bytes) {
  const qsizetype nul = bytes.indexOf('\0');
  return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

QString markersToBreaks(QString value) {
  value.replace(QLatin1String("[CR][LF]"), QLatin1String("\r\n"));
  value.replace(QLatin1String("[CR]"), QLatin1String("\r"));
  value.replace(QLatin1String("[LF]"), QLatin1String("\n"));
  return value;
}

bool allDigits(const QByteArray& text, int count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isWholeNonNegative(const QString& text) {
  const std::optional<double> n = vb::parseNumber(text);
  return n && *n >= 0 && std::floor(*n) == *n;
}

void applyField(const QByteArray& id, const QString& value, Blocks& blocks, TagValues& values) {
  if (id == "IND") {
    blocks.timeStamps = value.size() >= 2 && value[1] == QLatin1Char('1');
  } else if (id == "LYR") {
    values.fill(TagField::Lyrics, blocks.timeStamps ? removeTimeStamps(value) : value);
  } else if (id == "AUT") {
    values.fill(TagField::Lyricist, value);
  } else if (id == "EAL") {
    values.fill(TagField::Album, value);
  } else if (id == "EAR") {
    values.fill(TagField::Artist, value);
  } else if (id == "ETT") {
    values.fill(TagField::Title, value);
  }
}

void walkLyrics3v2(const QByteArray& block, Blocks& blocks, TagValues& values) {
  qsizetype pos = 11;  // after "LYRICSBEGIN"
  while (pos < block.size()) {
    const QByteArray id = block.mid(pos, 3);
    const QByteArray sizeText = block.mid(pos + 3, 5);
    const std::optional<double> size = vb::parseNumber(QString::fromLatin1(sizeText));
    if (size && *size >= 0 && *size <= block.size())
      applyField(id, markersToBreaks(beforeNul(block.mid(pos + 8, qsizetype(*size)))), blocks, values);
    if (!allDigits(sizeText, 5)) return;
    pos += 8 + sizeText.toLongLong();
  }
}

// An ID3v1 text field: cut before the first NUL, trailing blanks removed.
QString v1Text(const QByteArray& tag, int offset, int length) {
  QByteArray field = tag.mid(offset, length);
  const qsizetype nul = field.indexOf('\0');
  if (nul >= 0) field.truncate(nul);
  return vb::RTrim(QString::fromLatin1(field));
}

void applyId3v1(const QByteArray& tag, TagValues& values) {
  values.fill(TagField::Title, v1Text(tag, 3, 30));
  values.fill(TagField::Artist, v1Text(tag, 33, 30));
  values.fill(TagField::Album, v1Text(tag, 63, 30));
  values.fill(TagField::Year, v1Text(tag, 93, 4));
  const bool v11 = tag[125] == 0 && tag[126] != 0;
  if (v11) values.fill(TagField::TrackNumber, QString::number(quint8(tag[126])));
  values.fill(TagField::Comments, v1Text(tag, 97, v11 ? 28 : 30));
  // The genre byte fills an unknown or "Other" genre; but a byte that names no genre of the table
  // never replaces a genre the ID3v2 tag holds (its "Other", or a genre given by name only).
  const int genre = quint8(tag[127]);
  const bool v2Genre = values.GenreID != genres::GenreUnknown || !values[TagField::Genre].isEmpty();
  if ((values.GenreID == genres::GenreUnknown || values.GenreID == genres::GenreOther) &&
      (genre < genres::GenreCount || !v2Genre))
    values.GenreID = genre;
}

}  // namespace

QString removeTimeStamps(const QString& lyrics) {
  QString text = lyrics;
  qsizetype from = 0;
  while (true) {
    const qsizetype open = text.indexOf(QLatin1Char('['), from);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) break;
    const QString inner = text.mid(open + 1, close - open - 1);
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    if (colon >= 0 && isWholeNonNegative(inner.left(colon)) && isWholeNonNegative(inner.mid(colon + 1))) {
      text.remove(open, close - open + 1);
      from = open;
    } else {
      from = open + 1;
    }
  }
  return text;
}

Blocks read(ByteSource& source, TagValues& values) {
  Blocks blocks;
  // ID3v1 and the Lyrics3 end marks fit in one small read; the rare Lyrics3 block before them is
  // read when a mark says it is there.
  Tail tail(source, 512);
  const qint64 length = tail.size();
  qint64 end = length;
  QByteArray v1;
  if (length >= 128) {
    v1 = tail.get(length - 128, 128);
    if (v1.startsWith("TAG")) {
      blocks.id3v1 = true;
      end = length - 128;
    }
  }
  blocks.audioEnd = end;

  const QByteArray marker = end >= 9 ? tail.get(end - 9, 9) : QByteArray();
  if (marker == "LYRICS200") {
    blocks.lyrics3v2 = true;
    // Six digits at most; anything that does not read as such a number counts as 0.
    const double size = end >= 15 ? vb::Val(QString::fromLatin1(tail.get(end - 15, 6))) : 0;
    const qint64 n = size >= 0 && size <= 999999 ? qint64(size) : 0;
    if (n >= 11 && end - 15 - n >= 0) {
      const QByteArray block = tail.get(end - 15 - n, n);
      if (block.startsWith("LYRICSBEGIN")) {
        blocks.audioEnd = end - n - 15;
        walkLyrics3v2(block, blocks, values);
      }
    }
  } else if (marker == "LYRICSEND") {
    blocks.lyrics3v1 = true;
    const qint64 from = std::max<qint64>(0, end - 5120);
    const QByteArray window = tail.get(from, end - 9 - from);
    const qsizetype begin = window.lastIndexOf("LYRICSBEGIN");
    // The line-break markers read as breaks here too: a save carries these lyrics on in a version 2
    // block, where the markers are breaks, so the lyrics read the same before and after it.
    if (begin >= 0) values.fill(TagField::Lyrics, markersToBreaks(beforeNul(window.mid(begin + 11))));
  }

  if (blocks.id3v1) applyId3v1(v1, values);
  return blocks;
}

}  // namespace trailing

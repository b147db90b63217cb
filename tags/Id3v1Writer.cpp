/*
 * Builds the ID3v1 tag as a block of bytes from the tag values; nothing is written to a file here.
 * writeTag settles the genre byte first, because it helps decide whether a tag is needed at all,
 * then appends fixed-width fields that add up to 128 bytes with or without a track number.
 */
#include "tags/Id3v1Writer.h"

#include "platform/base/VbConv.h"
#include "tags/GenreTable.h"

#include <optional>

namespace id3v1 {

namespace {

QByteArray field(const QString& text, int width) {
  // Latin-1 takes at most one byte per QChar, so cutting the text first keeps the padding length
  // from going negative.
  QByteArray bytes = text.left(width).toLatin1();
  bytes.append(QByteArray(width - bytes.size(), '\0'));
  return bytes;
}

// The ID3v1.1 track byte: a number from 1 to 255, rounded half to even.
std::optional<int> trackByte(const QString& track) {
  const std::optional<double> n = vb::parseNumber(track);
  // The range is tested before rounding: 0.6 is refused although it would round to 1, while 2.5
  // passes and becomes 2.
  if (!n || *n < 1 || *n > 255) return std::nullopt;
  return int(vb::roundHalfEven(*n));
}

}  // namespace

int genreByte(const TagValues& values) {
  int g = values.GenreID;
  const QString name = values[TagField::Genre].toLower();
  // Number 12 with the text "Jazz" gives 8; number 12 with an empty text gives 255.
  if ((g == genres::GenreOther && name != QLatin1String("other")) ||
      (g == genres::GenreUnknown && name != QLatin1String("unknown")))
    g = genres::ToGenreID(values[TagField::Genre]);
  if (g == genres::GenreCover || g == genres::GenreRemix) g = genres::GenreOther;
  // A number the byte cannot hold means no genre.
  return g < 0 || g > 255 ? genres::GenreUnknown : g;
}

QByteArray writeTag(const TagValues& values) {
  const int g = genreByte(values);
  const bool anyText = !values[TagField::Title].isEmpty() || !values[TagField::Artist].isEmpty() ||
                       !values[TagField::Album].isEmpty() || !values[TagField::Year].isEmpty() ||
                       !values[TagField::Comments].isEmpty() || !values[TagField::TrackNumber].isEmpty();
  if (!anyText && (g == genres::GenreOther || g == genres::GenreUnknown)) return QByteArray();

  QByteArray tag("TAG");
  tag += field(values[TagField::Title], 30);
  tag += field(values[TagField::Artist], 30);
  tag += field(values[TagField::Album], 30);
  tag += field(values[TagField::Year], 4);
  if (const auto track = trackByte(values[TagField::TrackNumber])) {
    tag += field(values[TagField::Comments], 28);
    tag.append('\0');
    tag.append(char(*track));
  } else {
    tag += field(values[TagField::Comments], 30);
  }
  tag.append(char(g));
  return tag;
}

}  // namespace id3v1

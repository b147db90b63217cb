/*
 * Reads and writes the ID3v1 tag, the fixed-width block that starts with "TAG" and ends an MP3
 * file. Reading cuts the block into a record whose texts keep their full width, NULs included.
 * Writing pads the fields again, carries over a track number from the old block where the comment
 * leaves room, and hands the new layout to tagfile::rewrite.
 */
#include "versepad/modMp3.h"

#include "platform/base/VbError.h"
#include "tags/SafeRewrite.h"

#include <QFile>

namespace versepad::modMp3 {

ID3v1Record Tag;

namespace {
// An ID3v1.1 block: the comment's byte 28 is 0 and byte 29 the track.
constexpr int TrackMarker = 125, TrackByte = 126;

bool isTagBlock(const QByteArray& block) { return block.size() == TagSize && block.startsWith("TAG"); }

// Latin-1 takes one byte a character, so a padded text fills its field exactly.
QByteArray fieldBytes(const QString& text, int width) { return fieldText(text, width).toLatin1(); }

QString withoutTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  return text.left(end);
}
}  // namespace

// Works on a comment at full width as Read_ID3v1 delivers it; a shorter one, such as text from the
// edit box, counts as having no track.
bool HasTrackNumber(const ID3v1Record& record) {
  return record.Comment.size() == CommentWidth && record.Comment.at(V11CommentWidth).isNull() &&
         !record.Comment.at(V11CommentWidth + 1).isNull();
}

int CommentBoxWidth(const ID3v1Record& record) { return HasTrackNumber(record) ? V11CommentWidth : CommentWidth; }

// Cuts or pads with blanks: "abc" at width 5 becomes "abc" and two blanks.
QString fieldText(const QString& text, int width) { return text.left(width).leftJustified(width, u' '); }

ID3v1Record emptyRecord() {
  ID3v1Record record;
  record.Title = fieldText(QString(), TitleWidth);
  record.Artist = fieldText(QString(), ArtistWidth);
  record.Album = fieldText(QString(), AlbumWidth);
  record.Year = fieldText(QString(), YearWidth);
  record.Comment = fieldText(QString(), CommentWidth);
  return record;
}

// The record is changed only once a valid block has been read; on false it keeps its old contents.
bool Read_ID3v1(const QString& path, ID3v1Record& record) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size < TagSize || !file.seek(size - TagSize)) return false;
  const QByteArray block = file.read(TagSize);
  if (!isTagBlock(block)) return false;
  qsizetype at = 3;
  const auto take = [&](int width) {
    const QString text = QString::fromLatin1(block.mid(at, width));
    at += width;
    return text;
  };
  // The calls must follow the order of the fields in the block, since each one moves the offset
  // on; the genre byte is what remains.
  record.Title = take(TitleWidth);
  record.Artist = take(ArtistWidth);
  record.Album = take(AlbumWidth);
  record.Year = take(YearWidth);
  record.Comment = take(CommentWidth);
  // Through quint8 a byte of 255 stays 255 where char is signed, instead of becoming -1.
  record.Genre = static_cast<quint8>(block.at(at));
  return true;
}

QByteArray encodeFields(const ID3v1Record& record, const QByteArray& oldBlock) {
  QByteArray fields;
  fields.reserve(TagSize - 3);
  fields += fieldBytes(record.Title, TitleWidth);
  fields += fieldBytes(record.Artist, ArtistWidth);
  fields += fieldBytes(record.Album, AlbumWidth);
  fields += fieldBytes(record.Year, YearWidth);
  // The block test comes first because an empty oldBlock has no byte to look at.
  const char track = isTagBlock(oldBlock) && oldBlock.at(TrackMarker) == 0 ? oldBlock.at(TrackByte) : char(0);
  // Filling blanks must not count as comment: "abc" padded to 30 characters measures 3 and leaves
  // the track its place.
  const QString comment = withoutTrailingBlanks(record.Comment.left(CommentWidth));
  // A comment longer than 28 characters takes the whole field, and the old track number is given
  // up for it.
  if (track != 0 && comment.size() <= V11CommentWidth) {
    fields += fieldBytes(comment, V11CommentWidth);
    fields += char(0);
    fields += track;
  } else {
    fields += fieldBytes(record.Comment, CommentWidth);
  }
  fields += static_cast<char>(static_cast<quint8>(record.Genre));
  return fields;
}

void Write_ID3v1(const QString& path, const ID3v1Record& record) {
  tagfile::rewrite(path, [&](ByteSource& old) {
    const qint64 size = old.size();
    // Raised before a layout exists; the error passes to the caller.
    if (size < TagSize) vb::raise(vb::ErrInputPastEnd, QStringLiteral("The file is shorter than a tag"));
    const QByteArray block = old.read(size - TagSize, TagSize);
    const bool hasTag = isTagBlock(block);
    tagfile::Layout layout;
    layout.from = 0;
    // An old tag is left out of the kept range, so it is replaced: 1,000 bytes with a tag keep 872
    // and gain 128, while an untagged file grows by 128.
    layout.to = hasTag ? size - TagSize : size;
    layout.tail = QByteArrayLiteral("TAG") + encodeFields(record, hasTag ? block : QByteArray());
    return layout;
  });
}

}  // namespace versepad::modMp3

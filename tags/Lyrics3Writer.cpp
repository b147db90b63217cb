#include "tags/Lyrics3Writer.h"

#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QSet>
#include <QStringList>
#include <optional>

namespace lyrics3 {

namespace {

constexpr int Id3v1Size = 128;
constexpr qint64 MaxBlockSize = 999999;

bool isDigits(const QByteArray& text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A value as the block holds it: its first 250 characters, line breaks as markers.
QByteArray encodedValue(const QString& value) {
  QString v = value.left(250);
  v.replace(QLatin1String("\r\n"), QLatin1String("[CR][LF]"));
  v.replace(QLatin1Char('\r'), QLatin1String("[CR]"));
  v.replace(QLatin1Char('\n'), QLatin1String("[LF]"));
  return v.toLatin1();
}

QByteArray fieldBytes(const QByteArray& id, const QByteArray& value) {
  return id + QByteArray::number(value.size()).rightJustified(5, '0') + value;
}

QString longOnly(const QString& value) { return value.size() > 30 ? value : QString(); }

}  // namespace

OldTrailing locate(ByteSource& source) {
  OldTrailing old;
  qint64 end = source.size();
  if (end >= Id3v1Size && source.read(end - Id3v1Size, 3) == "TAG") end -= Id3v1Size;
  // Blocks stacked before one another all go: dropping only the last would leave the next one at
  // the end of the audio, and every later save would take off one more. The fields of the last
  // block are the ones a new block keeps.
  for (bool last = true; end >= 9; last = false) {
    const QByteArray marker = source.read(end - 9, 9);
    if (marker == "LYRICS200") {
      const QByteArray sizeText = end >= 15 ? source.read(end - 15, 6) : QByteArray();
      const qint64 n = isDigits(sizeText) ? sizeText.toLongLong() : 0;
      if (n < 11 || end - 15 - n < 0) break;
      const QByteArray block = source.read(end - 15 - n, n);
      if (!block.startsWith("LYRICSBEGIN")) break;
      if (last) old.v2Block = block;
      end -= 15 + n;
    } else if (marker == "LYRICSEND") {
      const qint64 from = std::max<qint64>(0, end - 5120);
      const QByteArray window = source.read(from, end - 9 - from);
      const qsizetype begin = window.lastIndexOf("LYRICSBEGIN");
      if (begin < 0) break;
      // Its lyrics, as the one field of a version 2 block: kept there when the new ID3v2 tag does
      // not carry them (a frame of theirs that cannot be decoded stands for them).
      if (last) {
        QByteArray lyrics = window.mid(begin + 11);
        if (const qsizetype nul = lyrics.indexOf('\0'); nul >= 0) lyrics.truncate(nul);
        old.v2Block = "LYRICSBEGIN" + fieldBytes("LYR", lyrics);
      }
      end = from + begin;
    } else {
      break;
    }
  }
  old.audioEnd = end;
  return old;
}

namespace {

// The old block's indications field ("IND" and its value), when it is its first field.
QByteArray oldIndications(const QByteArray& oldBlock) {
  if (oldBlock.mid(11, 3) != "IND") return QByteArray();
  const QByteArray sizeText = oldBlock.mid(14, 5);
  if (!isDigits(sizeText) || 19 + sizeText.toLongLong() > oldBlock.size()) return QByteArray();
  return oldBlock.mid(11, 8 + sizeText.toInt());
}

}  // namespace

QByteArray writeBlock(const QByteArray& oldBlock, const TagValues& values, const QSet<QByteArray>& keep) {
  const QString album = longOnly(values[TagField::Album]);
  const QString artist = longOnly(values[TagField::Artist]);
  const QString title = longOnly(values[TagField::Title]);
  const bool longValues = !album.isEmpty() || !artist.isEmpty() || !title.isEmpty();
  if (!longValues && keep.isEmpty()) return QByteArray();

  // The fields the writer owns, in the order missing ones are appended. Lyrics and author are
  // written to the ID3v2 tag, so an old block loses them, unless the caller keeps them.
  QList<QByteArray> ids = {"LYR", "AUT", "EAL", "EAR", "ETT"};
  QList<QByteArray> values5 = {QByteArray(), QByteArray(), encodedValue(album), encodedValue(artist),
                               encodedValue(title)};
  QVector<bool> pending(ids.size(), true);
  bool keptField = false;

  // Kept lyrics keep the indications they were read with (their time stamps).
  const QByteArray indications = keep.contains("LYR") ? oldIndications(oldBlock) : QByteArray();
  QByteArray block = QByteArray("LYRICSBEGIN") + (indications.isEmpty() ? QByteArray("IND0000200") : indications);
  if (!oldBlock.isEmpty()) block += oldBlock.mid(11);
  const qsizetype firstField = block.size() - oldBlock.mid(11).size();

  qsizetype pos = 11;
  while (pos < block.size()) {
    const QByteArray id = block.mid(pos, 3);
    const QByteArray sizeText = block.mid(pos + 3, 5);
    // A field that runs past the end of the block, or whose size is not five digits, ends it:
    // kept, it would swallow the fields appended after it, and the next save would append them
    // again. Lyrics or author kept there keep the text the reader takes from them, with their
    // size put right.
    if (sizeText.size() != 5 || !isDigits(sizeText) || pos + 8 + sizeText.toLongLong() > block.size()) {
      const qsizetype k = ids.indexOf(id);
      const std::optional<double> size = vb::parseNumber(QString::fromLatin1(sizeText));
      if (k >= 0 && pending[k] && keep.contains(id) && size && *size >= 0 && *size <= oldBlock.size()) {
        const QByteArray field = fieldBytes(id, block.mid(pos + 8, qsizetype(*size)));
        block.replace(pos, block.size() - pos, field);
        pos += field.size();
        pending[k] = false;
        keptField = true;
      }
      break;
    }
    const qint64 length = 8 + sizeText.toLongLong();
    if (id == "IND") {
      if (pos < firstField) {
        pos += length;  // the indications written above
      } else {
        block.remove(pos, length);
      }
      continue;
    }
    const qsizetype k = ids.indexOf(id);
    if (k >= 0 && pending[k] && keep.contains(id)) {
      pending[k] = false;
      keptField = true;
      pos += length;
      continue;
    }
    if (k >= 0 && pending[k]) {
      if (values5[k].isEmpty()) {
        // Every copy of a field with no value goes: one kept after it would be the first the next
        // save meets, and that save would take it out.
        block.remove(pos, length);
      } else {
        pending[k] = false;
        const QByteArray field = fieldBytes(id, values5[k]);
        block.replace(pos, length, field);
        pos += field.size();
      }
      continue;
    }
    pos += length;
  }
  block.truncate(pos);
  if (!longValues && !keptField) return QByteArray();
  for (qsizetype k = 0; k < ids.size(); ++k)
    if (pending[k] && !values5[k].isEmpty()) block += fieldBytes(ids[k], values5[k]);
  if (block.size() > MaxBlockSize) vb::raise(vb::ErrIllegalCall, QStringLiteral("Tag too large for its format"));
  return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

}  // namespace lyrics3

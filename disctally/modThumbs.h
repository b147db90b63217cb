#pragma once
// Thumbnails of catalogued pictures, cached as bitmaps under temp/disctallyThumbs/<disc>/ by the
// file's CRC, so a picture once seen can be shown while its disc is away.

#include <QColor>
#include <QString>

class QImage;

namespace disctally::modThumbs {

// "jpg", "bmp" or "gif" in any case.
bool isPicture(const QString& path);
// The cache file of a disc's picture by its CRC; empty for a disc id that is no plain name
// (hex digits, "0", "_" and digits), which must never name a folder.
QString thumbPath(const QString& cdid, const QString& crc);
// The cache file of the picture (made when missing or when it does not load, the CRC computed and
// stored when the row has none), or the empty text after a failure (a full disk: no file), whose
// reason, naming the file, goes to why when given.
QString MakeThumb(const QString& image, const QString& cdid, qint64 fileId, const QColor& background,
                  QString* why = nullptr);
// The picture stretched to percent of 100 x 113 pixels on a canvas of percent of 105 x 113 in the
// background colour, saved as a bitmap at path whole or not at all; false on failure, whose
// reason goes to why when given.
bool Resize_Thumb(int percent, const QString& path, const QImage& picture, const QColor& background,
                  QString* why = nullptr);
// Whether the cached bitmap at path is whole and loads.
bool thumbLoads(const QString& path);

}  // namespace disctally::modThumbs

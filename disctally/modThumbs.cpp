/*
 * Keeps small bitmaps of catalogued pictures in a cache folder per disc, each named by the CRC of
 * its picture. MakeThumb gets the CRC from the database, or has it computed there, turns it into a
 * path and answers a cached file that still loads. Otherwise it reads the picture, and
 * Resize_Thumb draws and writes it. With the CRC stored and the bitmap whole, the picture itself
 * is not opened, which is what lets it be shown without its disc.
 */
#include "disctally/modThumbs.h"
#include "platform/base/FileWrite.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "disctally/modDB.h"
#include "disctally/modGeneral.h"
#include "platform/base/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

namespace disctally::modThumbs {

namespace {
// The canvas is 5 pixels wider than the picture, which leaves a strip of background at its right
// edge.
constexpr int kWidth = 100, kHeight = 113, kCanvasWidth = 105;
}

bool isPicture(const QString& path) {
  const QString ext = modGeneral::Get_Extension(path).toLower();
  return ext == QLatin1String("jpg") || ext == QLatin1String("bmp") || ext == QLatin1String("gif");
}

QString thumbPath(const QString& cdid, const QString& crc) {
  // Neither a slash nor a dot passes, so the id stays a single folder name below the cache:
  // "1A2B3C4D_002" is accepted, "../x" gives an empty path.
  static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f]+(_[0-9]+)?$"));
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
  if (!plain.match(cdid).hasMatch() || !hex.match(crc).hasMatch()) return {};
  return app::RootFolder + QStringLiteral("temp/disctallyThumbs/") + cdid + u'/' + crc + QStringLiteral(".tmp");
}

bool Resize_Thumb(int percent, const QString& path, const QImage& picture, const QColor& background, QString* why) {
  // Whole-number division rounds down: 50 percent gives a canvas of 52 x 56 and a picture of 50 x
  // 56.
  QImage canvas(kCanvasWidth * percent / 100, kHeight * percent / 100, QImage::Format_RGB32);
  if (canvas.isNull()) return false;
  canvas.fill(background);
  {
    // The inner block ends the painter before the canvas is saved; a painter must be done with an
    // image before others use it.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, kWidth * percent / 100, kHeight * percent / 100), picture);
  }
  // Made in memory and written whole or not at all: a disk that fills up leaves no cut
  // thumbnail that would be taken for a finished one.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "BMP")) {
    if (why) *why = QStringLiteral("the picture could not be drawn");
    return false;
  }
  QString reason;
  if (textfile::writeRemakeable(path, bytes, &reason)) return true;
  if (why) *why = QStringLiteral("could not write ") + path + QStringLiteral(": ") + reason;
  return false;
}

bool thumbLoads(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // A bitmap names its own size: one cut short would still load, with a band where it ends.
  if (bytes.size() < 14 || !bytes.startsWith("BM")) return false;
  // Bytes 2 to 5 hold the file size, lowest byte first: 36 10 00 00 in hex is 0x1036, or 4150
  // bytes. The cast to quint8 keeps a byte above 0x7F from turning negative and setting the higher
  // bits.
  const quint32 declared = quint32(quint8(bytes[2])) | quint32(quint8(bytes[3])) << 8 | quint32(quint8(bytes[4])) << 16 |
                           quint32(quint8(bytes[5])) << 24;
  return declared == quint32(bytes.size()) && !QImage::fromData(bytes, "BMP").isNull();
}

QString MakeThumb(const QString& image, const QString& cdid, qint64 fileId, const QColor& background, QString* why) {
  QString t;
  try {
    if (thumbPath(cdid, QStringLiteral("0")).isEmpty()) return {};
    QString crc = modDB::Get_FileCRCFromDB(fileId);
    if (crc.isEmpty()) crc = modDB::Update_FileCRC(fileId, image);
    t = thumbPath(cdid, crc);
    // Also the way out when no CRC could be had, since an empty one does not match the hex
    // pattern.
    if (t.isEmpty()) return {};
    if (!base::makeFolder(QFileInfo(t).absolutePath())) {
      const QString refusal = ::modGeneral::writeRefusal(QFileInfo(t).absolutePath());
      if (why)
        *why = QStringLiteral("could not make the folder ") + QFileInfo(t).absolutePath() + QStringLiteral(": ") +
               (refusal.isEmpty() ? QStringLiteral("it cannot be made") : refusal);
      return {};
    }
    if (thumbLoads(t)) return t;
    QFile::remove(t);  // one that does not load is made again
    // Read straight at the thumbnail's size, so a huge picture never sits whole in memory.
    QImageReader reader(image);
    reader.setAutoTransform(true);
    // Has to be set before read(). A format that does not tell its size beforehand is read in
    // full, and Resize_Thumb stretches whatever arrives, also a picture that was turned on its
    // side by its orientation mark.
    if (reader.size().isValid()) reader.setScaledSize(QSize(kWidth, kHeight));
    const QImage picture = reader.read();
    // Caught below in this same function; exceptions of other types go on to the caller.
    if (picture.isNull()) throw reader.errorString();
    return Resize_Thumb(100, t, picture, background, why) ? t : QString();
  } catch (const QString& description) {
    if (why) *why = QStringLiteral("could not read ") + image + QStringLiteral(": ") + description;
    ::modGeneral::Report_Error(QStringLiteral("Error 481 (") + description +
                               QStringLiteral(") in procedure MakeThumb of Module modThumbs\r\n\r\n") + t +
                               QStringLiteral("\r\n\r\n") + image);
    return {};
  }
}

}  // namespace disctally::modThumbs

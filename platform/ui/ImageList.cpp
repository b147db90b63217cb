/*
 * Supplies small icons by number, either from the desktop style or painted here on a transparent
 * 16 by 16 pixmap. A request passes the range check, then the cache, then the style's pictures,
 * and only then reaches a painter function. Each icon found or painted goes into the cache, so
 * later requests for its number skip the work.
 */
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QStyle>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace browser {

namespace {

constexpr int Size = 16;

// A new pixmap has undefined content until it is filled, so each painter function starts from this
// one.
QPixmap blank() {
  QPixmap pm(Size, Size);
  pm.fill(Qt::transparent);
  return pm;
}

// 1: a closed folder, the picture of plain category and value nodes.
QPixmap folder() {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(240, 200, 80));
  // With antialiasing, a one-pixel pen centred on a half coordinate covers whole pixels: the edge
  // at 1.5 fills the column from 1 to 2 and stays sharp.
  p.drawRect(QRectF(1.5, 4.5, 13, 9));
  p.drawRect(QRectF(1.5, 2.5, 5, 2));
  return pm;
}

// 4: a star, for the special roots and the favourites.
QPixmap star() {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF poly;
  // Ten corners, 36 degrees apart, alternate between the outer and the inner radius. Corner 0
  // points straight up, at (8, 1), because y grows downwards; corner 5 is the inner one straight
  // below, at (8, 11.7).
  for (int i = 0; i < 10; ++i) {
    const double r = (i % 2 == 0) ? 7.5 : 3.2;
    const double a = -M_PI / 2 + i * M_PI / 5;
    poly << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
  }
  p.setPen(QColor(170, 120, 0));
  p.setBrush(QColor(255, 210, 40));
  p.drawPolygon(poly);
  return pm;
}

// 26 to 51: a tile with the letter A to Z.
QPixmap letter(QChar c) {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(40, 80, 150));
  p.setBrush(QColor(210, 225, 250));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  QFont f = p.font();
  // A size in pixels keeps the letter inside the tile whatever the screen's resolution; a point
  // size would grow with it.
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, QString(c));
  return pm;
}

// 52: a note, for values taken from the library.
QPixmap note() {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(QColor(60, 60, 60));
  p.drawEllipse(QRectF(2, 10, 5, 4));
  p.drawEllipse(QRectF(9, 9, 5, 4));
  // The stems stand half a pixel inside the right edges of the heads, which end at 7 and 14, so
  // the two join without a gap.
  p.drawLine(QPointF(6.5, 12), QPointF(6.5, 2.5));
  p.drawLine(QPointF(13.5, 11), QPointF(13.5, 1.5));
  p.drawLine(QPointF(6.5, 2.5), QPointF(13.5, 1.5));
  return pm;
}

// 58: a list sheet, for playlists and the play history.
QPixmap playlist() {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setPen(QColor(80, 80, 80));
  p.setBrush(Qt::white);
  p.drawRect(2, 1, 11, 14);
  p.setPen(QColor(40, 120, 40));
  // Draws three lines, at 4, 7 and 10; the next would be at 13, past the limit.
  for (int y = 4; y <= 12; y += 3) p.drawLine(4, y, 11, y);
  return pm;
}

// 59: a music file, the small icon of the result list's rows.
QPixmap musicFile() {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath sheet;
  sheet.moveTo(3, 1);
  sheet.lineTo(10, 1);
  sheet.lineTo(13, 4);
  sheet.lineTo(13, 15);
  sheet.lineTo(3, 15);
  sheet.closeSubpath();
  p.setPen(QColor(90, 90, 90));
  p.setBrush(QColor(250, 250, 250));
  p.drawPath(sheet);
  p.setBrush(QColor(30, 90, 170));
  // Without this the note's head would get the grey outline of the sheet. The stem below is a
  // plain fill, which uses neither pen nor brush.
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(5, 10, 3.5, 3));
  p.fillRect(QRectF(7.6, 5, 1, 6.5), QColor(30, 90, 170));
  return pm;
}

// Any other number: a neutral square with a shade that depends on the number.
QPixmap plain(int number) {
  QPixmap pm = blank();
  QPainter p(&pm);
  p.setPen(QColor(100, 100, 100));
  // Neighbouring numbers lie 37 degrees of hue apart: 55 gives 2035 % 360 = 235, and 56 gives 272.
  p.setBrush(QColor::fromHsv((number * 37) % 360, 60, 230));
  p.drawRect(2, 2, 11, 11);
  return pm;
}

// The toolbar's pictures: the desktop style's own, where a style is there to draw them.
QIcon toolbarPicture(int number) {
  static const QHash<int, QStyle::StandardPixmap> pictures{
      {5, QStyle::SP_FileIcon},
      {6, QStyle::SP_DialogOpenButton},
      {7, QStyle::SP_DialogSaveButton},
      {8, QStyle::SP_DriveNetIcon},
      {9, QStyle::SP_FileDialogListView},
      {10, QStyle::SP_FileDialogDetailedView},
      {11, QStyle::SP_DirIcon},
      {12, QStyle::SP_BrowserReload},
      {13, QStyle::SP_MediaVolume},
      {14, QStyle::SP_ComputerIcon},
      {15, QStyle::SP_FileDialogContentsView},
      {16, QStyle::SP_ArrowDown},
      {17, QStyle::SP_FileDialogNewFolder},
      {18, QStyle::SP_ArrowForward},
      {19, QStyle::SP_FileLinkIcon},
      {20, QStyle::SP_MediaPlay},
      {21, QStyle::SP_FileDialogInfoView},
      {22, QStyle::SP_DialogResetButton},
      {23, QStyle::SP_DialogApplyButton},
      {24, QStyle::SP_DialogCancelButton},
      {25, QStyle::SP_MessageBoxInformation},
      {53, QStyle::SP_DialogHelpButton},
      {54, QStyle::SP_MessageBoxQuestion},
  };
  const auto it = pictures.constFind(number);
  // Asking for the style needs a full QApplication. With a lesser application object, or none, the
  // empty icon sends the caller on to its own painting.
  if (it == pictures.constEnd() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return QIcon();
  return QApplication::style()->standardIcon(*it);
}

}  // namespace

QIcon ImageList::icon(int number) const {
  // Numbers outside the range, such as the 0 of a node without a picture, get an empty icon and
  // are not cached.
  if (number < 1 || number > Count) return QIcon();
  auto it = cache_.find(number);
  if (it != cache_.end()) return *it;
  if (QIcon styled = toolbarPicture(number); !styled.isNull()) {
    // While this entry stays cached, a change of the desktop style does not reach the icon.
    cache_.insert(number, styled);
    return styled;
  }
  QPixmap pm;
  // Letters count from 26, so 28 gives 'A' + 2, which is C. A toolbar number for which the style
  // had no icon ends in the plain square.
  if (number == 1)
    pm = folder();
  else if (number == 4)
    pm = star();
  else if (number >= 26 && number <= 51)
    pm = letter(QChar(u'A' + (number - 26)));
  else if (number == 52)
    pm = note();
  else if (number == 58)
    pm = playlist();
  else if (number == 59)
    pm = musicFile();
  else
    pm = plain(number);
  QIcon icon(pm);
  cache_.insert(number, icon);
  return icon;
}

}  // namespace browser

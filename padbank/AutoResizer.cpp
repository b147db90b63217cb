/*
 * Scales a window's controls from fixed design rectangles. place records a control's rectangle and
 * font size, a resize of the client reaches apply through the event filter, and applyTo works out
 * each geometry from the design values, never from the current ones, so rounding does not add up
 * over many resizes.
 */
#include "padbank/AutoResizer.h"

#include <QEvent>
#include <cmath>

namespace padbank {

AutoResizer::AutoResizer(QWidget* client, QSize design, QObject* parent)
    : QObject(parent), client_(client), design_(design), clientPointSize_(client->font().pointSizeF()) {
  client_->resize(design_);
  client_->installEventFilter(this);
}

void AutoResizer::place(QWidget* control, const QRect& designRect) {
  auto it = entries_.find(control);
  if (it == entries_.end()) {
    // Read only at the first placing: later the font is already scaled, and taking it as the
    // design size would scale it twice.
    const qreal own = control->testAttribute(Qt::WA_SetFont) ? control->font().pointSizeF() : 0.0;
    it = entries_.insert(control, Entry{control, designRect, own});
  }
  it->rect = designRect;
  const QSize size = client_->size();
  applyTo(*it, size.width() > 0 ? qreal(size.width()) / design_.width() : 1.0,
          size.height() > 0 ? qreal(size.height()) / design_.height() : 1.0);
}

QRect AutoResizer::designRect(QWidget* control) const {
  const auto it = entries_.constFind(control);
  return it == entries_.cend() ? QRect() : it->rect;
}

qreal AutoResizer::designPointSize(QWidget* control) const {
  const auto it = entries_.constFind(control);
  return it == entries_.cend() ? 0.0 : it->pointSize;
}

void AutoResizer::apply() {
  const qreal sx = qreal(client_->width()) / design_.width();
  const qreal sy = qreal(client_->height()) / design_.height();
  // A client without width or height keeps the last layout.
  if (sx <= 0 || sy <= 0) return;
  if (clientPointSize_ > 0) {
    QFont font = client_->font();
    font.setPointSizeF(qMax(clientPointSize_ * qMin(sx, sy), 1.0));
    client_->setFont(font);
  }
  for (Entry& entry : entries_) applyTo(entry, sx, sy);
}

void AutoResizer::applyTo(Entry& entry, qreal sx, qreal sy) {
  if (!entry.control) return;
  const QRect& r = entry.rect;
  // Edges are rounded, not widths, so neighbours still meet. At factor 1.5, x 3 and width 5 give
  // edges 5 and 12, and a neighbour at x 8 starts at 12.
  const int left = int(std::lround(r.x() * sx)), top = int(std::lround(r.y() * sy));
  const int right = int(std::lround((r.x() + r.width()) * sx)), bottom = int(std::lround((r.y() + r.height()) * sy));
  entry.control->setGeometry(left, top, qMax(right - left, 1), qMax(bottom - top, 1));
  if (entry.pointSize > 0) {
    QFont font = entry.control->font();
    font.setPointSizeF(qMax(entry.pointSize * qMin(sx, sy), 1.0));
    entry.control->setFont(font);
  }
}

bool AutoResizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) apply();
  return QObject::eventFilter(watched, event);
}

}  // namespace padbank

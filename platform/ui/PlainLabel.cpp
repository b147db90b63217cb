/*
 * Draws plain text cut to the label's width, one line at a time, and leaves wrapped, selectable
 * and picture labels to QLabel. Painting, the reported text and the minimum width ask the same
 * test first, so they agree on who draws. The cut is worked out anew at each paint from the
 * present text area, so a resize leaves nothing stale.
 */
#include "platform/ui/PlainLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace ui {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
}

void PlainLabel::setElideMode(Qt::TextElideMode mode) {
  elide_ = mode;
  update();
}

bool PlainLabel::drawsItself() const {
  const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
  return !wordWrap() && !(textInteractionFlags() & selectable) && pixmap().isNull();
}

QRect PlainLabel::textArea() const {
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // QLabel's own indent: half an "x" inside a frame unless set.
  int indent = this->indent();
  if (indent < 0 && frameWidth() > 0) indent = fontMetrics().horizontalAdvance(u'x') / 2;
  if (indent > 0) {
    // In a right-to-left layout left alignment turns to right, so the indent must come off the
    // mirrored side.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft) area.setLeft(area.left() + indent);
    if (align & Qt::AlignRight) area.setRight(area.right() - indent);
  }
  return area;
}

QString PlainLabel::shownText() const {
  if (!drawsItself()) return text();
  const int width = textArea().width();
  QStringList lines = text().split(u'\n');
  for (QString& line : lines) line = fontMetrics().elidedText(line, elide_, width);
  return lines.join(u'\n');
}

QSize PlainLabel::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  if (!drawsItself()) return whole;
  const QMargins m = contentsMargins();
  // With no frame or margins, no indent set, an 11-pixel ellipsis and a 6-pixel "x", this is 17; a
  // text narrower than that keeps its own width.
  const int least = m.left() + m.right() + 2 * margin() + fontMetrics().horizontalAdvance(QChar(0x2026)) +
                    (indent() > 0 ? indent() : fontMetrics().horizontalAdvance(u'x'));
  return {std::min(whole.width(), least), whole.height()};
}

void PlainLabel::paintEvent(QPaintEvent* event) {
  if (!drawsItself()) {
    QLabel::paintEvent(event);
    return;
  }
  // QFrame's painting, not QLabel's, which would draw the uncut text as well.
  QFrame::paintEvent(event);
  QPainter painter(this);
  style()->drawItemText(&painter, textArea(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shownText(), foregroundRole());
}

}  // namespace ui

/*
 * Makes a label act as a link by filtering its events, so the label needs no subclass of its own.
 * Entering and leaving switch the font, and a release runs the action.
 */
#include "platform/ui/HoverLink.h"

#include <QEvent>
#include <QLabel>

namespace ui {

HoverLink::HoverLink(QLabel* label, std::function<void()> onClick)
    : QObject(label), label_(label), onClick_(std::move(onClick)) {
  label_->setCursor(Qt::PointingHandCursor);
  label_->setMouseTracking(true);
  label_->installEventFilter(this);
  setHighlighted(false);
}

void HoverLink::setHighlighted(bool on) {
  QFont font = label_->font();
  font.setUnderline(on);
  font.setPointSize(on ? 10 : 8);
  label_->setFont(font);
}

bool HoverLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_) {
    switch (event->type()) {
      case QEvent::Enter:
        setHighlighted(true);
        break;
      case QEvent::Leave:
        setHighlighted(false);
        break;
      // The release of any mouse button counts, and answering true keeps the label from handling
      // it as well.
      case QEvent::MouseButtonRelease:
        if (onClick_) onClick_();
        return true;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui

#include "platform/ui/CaptionFit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace ui {

namespace {

// The text as drawn: a single "&" marks the mnemonic, "&&" is one "&".
QString drawnText(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

bool inLayout(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// Widens the widget to `width`, as a fixed-size widget or a freely sized one.
void widen(QWidget* w, int width) {
  if (w->minimumWidth() == w->maximumWidth()) w->setFixedWidth(width);
  else {
    if (w->maximumWidth() < width) w->setMaximumWidth(width);
    w->resize(width, w->height());
  }
}

bool sharesRow(const QWidget* a, const QWidget* b) {
  return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

// The hand-placed siblings standing in the widened control's row to the right of where it
// ended move right as far as it now reaches into them, so nothing comes to lie under it.
// Answers the right edge of the farthest of them, or w's own.
int makeRoomBeside(QWidget* w, int oldRight) {
  QWidget* parent = w->parentWidget();
  int farthest = w->x() + w->width();
  if (!parent) return farthest;
  constexpr int gap = 4;
  QList<QWidget*> beside;
  int shift = 0;
  for (QObject* object : parent->children()) {
    auto* s = qobject_cast<QWidget*>(object);
    if (!s || s == w || s->isWindow() || inLayout(s) || s->x() < oldRight || !sharesRow(s, w)) continue;
    beside << s;
    shift = qMax(shift, w->x() + w->width() + gap - s->x());
  }
  if (shift <= 0) return farthest;
  for (QWidget* s : beside) {
    s->move(s->x() + shift, s->y());
    farthest = qMax(farthest, s->x() + s->width());
  }
  return farthest;
}

bool sharesColumn(const QWidget* a, const QWidget* b) {
  return a->x() < b->x() + b->width() && b->x() < a->x() + a->width();
}

// A wrapped label taller than its design: it grows down, the hand-placed siblings below it move
// down as far as it now reaches into them, and the parents grow to hold them.
void fitWrappedLabel(QLabel* label, QWidget* window) {
  if (!label->wordWrap() || label->text().isEmpty() || inLayout(label)) return;
  const int needed = label->heightForWidth(label->width());
  if (needed <= label->height()) return;
  const int oldBottom = label->y() + label->height();
  label->resize(label->width(), needed);
  QWidget* parent = label->parentWidget();
  if (!parent) return;
  int shift = 0;
  QList<QWidget*> below;
  for (QObject* object : parent->children()) {
    auto* s = qobject_cast<QWidget*>(object);
    if (!s || s == label || s->isWindow() || inLayout(s) || s->y() < oldBottom) continue;
    below << s;
    if (sharesColumn(s, label)) shift = qMax(shift, label->y() + label->height() - s->y());
  }
  int reach = label->y() + label->height();
  for (QWidget* s : below) {
    if (shift > 0) s->move(s->x(), s->y() + shift);
    reach = qMax(reach, s->y() + s->height());
  }
  for (QWidget* child = label; child != window && !child->isWindow() && !inLayout(child);) {
    QWidget* p = child->parentWidget();
    const int bottom = reach + 2;
    if (bottom <= p->height()) break;
    if (p == window && p->minimumHeight() == p->maximumHeight()) p->setFixedHeight(bottom);
    else if (p == window || !inLayout(p)) p->resize(p->width(), bottom);
    child = p;
    reach = child->y() + child->height();
  }
}

class FitOnShow : public QObject {
public:
  explicit FitOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) fitCaptions(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

int captionWidth(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull()) return 0;
    return label->sizeHint().width();
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(w))
    return box->title().isEmpty() ? 0 : box->fontMetrics().horizontalAdvance(drawnText(box->title())) + 12;
  if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    if (button->text().isEmpty()) return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    int needed = button->fontMetrics().horizontalAdvance(drawnText(button->text()));
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    return needed + button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
           2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  }
  if (const auto* box = qobject_cast<const QAbstractButton*>(w))
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
      return box->text().isEmpty() ? 0 : box->sizeHint().width();
  return 0;
}

void fitCaptions(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || inLayout(w)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) fitWrappedLabel(label, window);
    const int needed = captionWidth(w);
    if (needed <= w->width()) continue;
    const int oldRight = w->x() + w->width();
    widen(w, needed);
    int reach = makeRoomBeside(w, oldRight);
    // The parents grow to hold it, up to the window.
    for (QWidget* child = w; child != window && !child->isWindow() && !inLayout(child);) {
      QWidget* parent = child->parentWidget();
      const int right = reach + (parent == window ? 4 : 2);
      if (right <= parent->width()) break;
      if (parent == window || !inLayout(parent)) widen(parent, right);
      child = parent;
      reach = child->x() + child->width();
    }
  }
}

void fitCaptionsOnShow(QWidget* window) { new FitOnShow(window); }

}  // namespace ui

#pragma once
// Keeps a window's controls in proportion: every control has a place in design pixels, and
// when the client area changes size each place is scaled by the same factors. Fonts scale with
// the smaller factor: the client's own font, which the controls inherit, and the fonts set on a
// control before it was placed.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace padbank {

class AutoResizer : public QObject {
  Q_OBJECT
public:
  // client: the widget whose size is compared with design.
  AutoResizer(QWidget* client, QSize design, QObject* parent = nullptr);

  // The control's place in design pixels, relative to its parent; it takes it at once.
  void place(QWidget* control, const QRect& designRect);
  QRect designRect(QWidget* control) const;
  // The point size the control's own font has at the design size (0 when it inherits its font).
  qreal designPointSize(QWidget* control) const;
  // Places every control for the client's present size.
  void apply();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Entry {
    QPointer<QWidget> control;
    QRect rect;
    qreal pointSize;  // 0: the font is inherited
  };
  void applyTo(Entry& entry, qreal sx, qreal sy);

  QWidget* client_;
  QSize design_;
  qreal clientPointSize_;
  QHash<QWidget*, Entry> entries_;
};

}  // namespace padbank

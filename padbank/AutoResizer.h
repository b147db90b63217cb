#pragma once
// Keeps a window's controls in proportion: every control has a place in design pixels, and
// when the client area changes size each place and font is scaled by the same factors.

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
  // Places every control for the client's present size.
  void apply();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Entry {
    QPointer<QWidget> control;
    QRect rect;
    qreal pointSize;
  };
  void applyTo(Entry& entry, qreal sx, qreal sy);

  QWidget* client_;
  QSize design_;
  QHash<QWidget*, Entry> entries_;
};

}  // namespace padbank

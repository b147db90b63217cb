#pragma once
// A label for texts that come from outside the program: paths, tag values, names, and messages
// that hold them. The text is shown as it is, never read as markup (a folder named
// "<b>x</b> &amp; y" shows those very characters), and a text longer than the label is cut with
// an ellipsis instead of widening the window.

#include <QLabel>

namespace ui {

class PlainLabel : public QLabel {
  Q_OBJECT
public:
  explicit PlainLabel(QWidget* parent = nullptr);
  explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

  // Where a text too long is cut (at its end unless told).
  void setElideMode(Qt::TextElideMode mode);
  // The text as the label draws it at its present width: each line cut to fit.
  QString shownText() const;
  // Room for the ellipsis only: the label takes the width its layout gives it.
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // Whether the label draws the text itself (a single or multi-line text, not wrapped, not
  // selectable); otherwise QLabel draws it, still as plain text.
  bool drawsItself() const;
  QRect textArea() const;

  Qt::TextElideMode elide_ = Qt::ElideRight;
};

}  // namespace ui

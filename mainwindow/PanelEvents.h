#pragma once
// Mouse events of plain widgets (picture labels, boxes) turned into the window's handlers: a
// click, a double click, and a move over the widget; and the look of the panel's labels.

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace mainwindow {

class PanelEvents : public QObject {
public:
  struct Handlers {
    std::function<void()> click;
    std::function<void()> doubleClick;
    std::function<void()> move;
  };
  // The handlers live as long as the widget; a move handler turns on mouse tracking.
  static void attach(QWidget* widget, Handlers handlers) {
    if (handlers.move) widget->setMouseTracking(true);
    widget->installEventFilter(new PanelEvents(widget, std::move(handlers)));
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonRelease:
        if (h_.click && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
          h_.click();
        break;
      case QEvent::MouseButtonDblClick:
        if (h_.doubleClick) h_.doubleClick();
        break;
      case QEvent::MouseMove:
      case QEvent::Enter:
        if (h_.move) h_.move();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  PanelEvents(QObject* parent, Handlers handlers) : QObject(parent), h_(std::move(handlers)) {}
  Handlers h_;
};

// A label's text colour (unless colour is null) and font size in points.
inline void setLabelLook(QLabel* label, const QColor* colour, int points) {
  if (colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, *colour);
    label->setPalette(p);
  }
  QFont f = label->font();
  f.setPointSize(points);
  label->setFont(f);
}

}  // namespace mainwindow

#pragma once
// A label that reads as a web link: underlined at 10 points while the mouse is over it, plain
// at 8 points otherwise; a click on it runs the given action. The label owns it.

#include <QObject>

#include <functional>

class QLabel;

namespace ui {

class HoverLink : public QObject {
public:
  HoverLink(QLabel* label, std::function<void()> onClick);
  void setHighlighted(bool on);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLabel* label_;
  std::function<void()> onClick_;
};

}  // namespace ui

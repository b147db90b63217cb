#pragma once
// Notes an Esc key press anywhere in the program while a long job that lets events run is
// under way, so the job can stop between two of its steps.

#include <QObject>

namespace app {

class EscWatch : public QObject {
public:
  EscWatch();
  ~EscWatch() override;
  bool stopped() const { return stop_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool stop_ = false;
};

}  // namespace app

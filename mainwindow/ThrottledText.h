#pragma once
// A text that is shown at most once every 50 ms, the latest one winning. A start that finds
// 10,000 files sets 10,000 status texts; painting each of them costs more than finding the files,
// while the eye reads a few a second. A text held back is shown by a timer, so the last one
// always reaches the screen, and flush() shows it at once (before a window closes).

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>

class ThrottledText {
public:
  static constexpr int kIntervalMs = 50;

  explicit ThrottledText(std::function<void(const QString&)> show);

  void set(const QString& text);
  // Shows the text held back, if any.
  void flush();
  bool pending() const { return pending_; }

private:
  std::function<void(const QString&)> show_;
  QString text_;
  bool pending_ = false;
  QElapsedTimer lastShown_;
  QTimer timer_;
};

/*
 * Limits how often a text is shown: one that comes too early waits for a single-shot timer, and
 * newer ones replace it, so the latest is what appears.
 */
#include "mainwindow/ThrottledText.h"

ThrottledText::ThrottledText(std::function<void(const QString&)> show) : show_(std::move(show)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { flush(); });
}

void ThrottledText::set(const QString& text) {
  text_ = text;
  pending_ = true;
  const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : kIntervalMs;
  if (since >= kIntervalMs) {
    flush();
  } else if (!timer_.isActive()) {
    // With an interval of 50 ms and 20 gone, the timer gets 30; a running timer is not restarted,
    // so steady texts cannot postpone the showing.
    timer_.start(static_cast<int>(kIntervalMs - since));
  }
}

void ThrottledText::flush() {
  timer_.stop();
  if (!pending_) return;
  pending_ = false;
  lastShown_.start();
  show_(text_);
}

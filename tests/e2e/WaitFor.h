#pragma once
// Waiting in the process tests for what a program shows, never for a fixed time.

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace testing_support {

// Waits until found() answers something other than 0 (or ms have passed); the last answer.
template <class T>
T waitFor(const std::function<T()>& found, int ms = 60000) {
  QElapsedTimer waited;
  waited.start();
  T value = found();
  while (!value && waited.elapsed() < ms) {
    QThread::msleep(50);
    value = found();
  }
  return value;
}

}  // namespace testing_support

#pragma once
// Times the processor work of the calling thread, in milliseconds. A check that a piece of work
// holds the window's thread only briefly measures this rather than the clock on the wall, which
// also counts the time other programs of a busy machine had the processor.

#include <QtGlobal>
#include <ctime>

namespace testing_support {

class ThreadStopwatch {
public:
  ThreadStopwatch() { restart(); }
  void start() { restart(); }
  void restart() { started_ = now(); }
  qint64 elapsed() const { return now() - started_; }

private:
  static qint64 now() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  }
  qint64 started_ = 0;
};

}  // namespace testing_support

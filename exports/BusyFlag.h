#pragma once
// Holds a long command's busy flag for as long as the command runs, however it ends: a second
// start of the same command meanwhile (window events run during it) finds it taken.

namespace exports {

class BusyFlag {
public:
  explicit BusyFlag(bool& flag) : flag_(flag), taken_(!flag) {
    if (taken_) flag_ = true;
  }
  ~BusyFlag() {
    if (taken_) flag_ = false;
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  // False when the command was already running.
  bool taken() const { return taken_; }

private:
  bool& flag_;
  bool taken_;
};

}  // namespace exports

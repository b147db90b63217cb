#pragma once
// Holds a flag for as long as a piece of work runs, however it ends (an error included): a long
// command's busy flag, so that a second start of it meanwhile (window events run during it) finds
// it taken, or a mode such as replaying a view that must end with the work.

namespace base {

class ScopedFlag {
public:
  // Sets flag when it is clear; a flag already set is left to its holder.
  explicit ScopedFlag(bool& flag) : flag_(flag), taken_(!flag) {
    if (taken_) flag_ = true;
  }
  ~ScopedFlag() {
    if (taken_) flag_ = false;
  }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
  // False when the flag was already set (the work is running elsewhere).
  bool taken() const { return taken_; }

private:
  bool& flag_;
  bool taken_;
};

}  // namespace base

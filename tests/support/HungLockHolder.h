#pragma once
// Another program of the suite that hangs while it holds a settings file's lock, as a write of the
// suite holds it: a kernel lock (flock) on "<file>.lock", the file naming its holder. It hangs in
// one of the ways a program does: stopped (SIGSTOP), spinning on a processor, or blocked in the
// kernel where no signal but a kill reaches it, as on a dead disk (here in a vfork whose child
// does not let it go on). It holds the lock until goOn(), until forMs have passed when given, or
// until this object ends, which ends it.

#include "core/IniFile.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class HungLockHolder {
public:
  enum class How { Stopped, Spinning, Blocked };
  static const char* nameOf(How how) {
    switch (how) {
      case How::Stopped: return "a holder that is stopped";
      case How::Spinning: return "a holder that spins";
      case How::Blocked: return "a holder blocked in the kernel";
    }
    return "";
  }

  explicit HungLockHolder(const QString& settingsFile, How how = How::Stopped, int forMs = 0) : how_(how) {
    const QByteArray lock = QFile::encodeName(settingsFile + QStringLiteral(".lock"));
    // The holder's line names this process; the holder puts its own number in its place.
    const QByteArray ours = ini::holderLine();
    const qsizetype number = ours.indexOf(' ') + 1;
    const QByteArray tag = ours.left(number), where = ours.mid(ours.indexOf(' ', number));
    int ready[2], release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const QByteArray line = tag + QByteArray::number(::getpid()) + where;
      const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, line.constData(), size_t(line.size())) != line.size())
        _exit(1);
      hang(how, fd, ready[1], release[0], forMs);
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = 0;
    const bool holds = child > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (child < 0) return;
    pid_ = child;
    int status = 0;
    holds_ = holds && (how != How::Stopped || (::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)));
  }
  ~HungLockHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::kill(pid_, SIGCONT);
    }
    end();
  }
  HungLockHolder(const HungLockHolder&) = delete;
  HungLockHolder& operator=(const HungLockHolder&) = delete;

  // The holder holds the lock and hangs as asked.
  bool holds() const { return holds_; }
  // Whether the holder is still there (it holds the lock while it is).
  bool stillThere() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  // Lets the holder go on; it then ends and its lock with it.
  void goOn() {
    if (pid_ > 0 && how_ == How::Stopped) ::kill(pid_, SIGCONT);
    end();
  }

private:
  static qint64 nowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  }

  // In the holder, with the lock held on lock: tells ready, then hangs until release is closed or forMs
  // have passed (0: no end of its own).
  [[noreturn]] static void hang(How how, int lock, int ready, int release, int forMs) {
    const qint64 until = forMs > 0 ? nowMs() + forMs : 0;
    switch (how) {
      case How::Stopped:
        if (::write(ready, "r", 1) != 1) _exit(1);
        ::raise(SIGSTOP);
        break;
      case How::Spinning: {
        if (::write(ready, "r", 1) != 1) _exit(1);
        ::fcntl(release, F_SETFL, O_NONBLOCK);
        for (;;) {
          char c;
          const ssize_t n = ::read(release, &c, 1);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
          if (until && nowMs() >= until) break;
        }
        break;
      }
      case How::Blocked:
        // The holder waits in the kernel, uninterruptibly, until its vfork child ends; the child
        // tells ready and waits for the release.
        if (::vfork() == 0) {
          ::close(lock);  // the lock is the holder's alone, and ends with it
          if (::write(ready, "r", 1) != 1) _exit(1);
          pollfd p{release, POLLIN, 0};
          while (::poll(&p, 1, until ? int(std::max<qint64>(0, until - nowMs())) : -1) < 0 && errno == EINTR) {
          }
          _exit(0);
        }
        break;
    }
    _exit(0);
  }

  void end() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ <= 0) return;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  How how_;
  pid_t pid_ = -1;
  int release_ = -1;
  bool holds_ = false;
};

}  // namespace testing_support

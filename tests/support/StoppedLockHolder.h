#pragma once
// Another program of the suite stopped (SIGSTOP) while it holds a settings file's lock, as a
// write of the suite holds it: a kernel lock (flock) on "<file>.lock", the file naming its holder.
// The holder goes on and ends when this object ends.

#include "core/IniFile.h"

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class StoppedLockHolder {
public:
  explicit StoppedLockHolder(const QString& settingsFile) {
    const QByteArray lock = QFile::encodeName(settingsFile + QStringLiteral(".lock"));
    // The holder's line names this process; the holder puts its own number in its place.
    const QByteArray ours = ini::holderLine();
    const qsizetype number = ours.indexOf(' ') + 1;
    const QByteArray tag = ours.left(number), where = ours.mid(ours.indexOf(' ', number));
    int ready[2];
    if (::pipe(ready) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      const QByteArray line = tag + QByteArray::number(::getpid()) + where;
      const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, line.constData(), size_t(line.size())) != line.size() ||
          ::write(ready[1], "r", 1) != 1)
        _exit(1);
      ::raise(SIGSTOP);
      _exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    const bool holds = child > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (child < 0) return;
    pid_ = child;
    int status = 0;
    stopped_ = holds && ::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
  }
  ~StoppedLockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  StoppedLockHolder(const StoppedLockHolder&) = delete;
  StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

  // The holder holds the lock and is stopped.
  bool stopped() const { return stopped_; }
  // Lets the holder go on; it then ends and its lock with it.
  void goOn() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  bool stopped_ = false;
};

}  // namespace testing_support

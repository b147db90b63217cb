#pragma once
// Moves the calling test process into a mount namespace of its own, private, so that the disks it
// mounts never reach the machine's mount table and go with the process whatever happens to it;
// the programs it starts inherit it. Needs the superuser.

#include <QString>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace testing_support {

// Empty when the namespace is made, else why not (for GTEST_SKIP).
inline QString enterOwnMountNamespace() {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return QStringLiteral("no mount namespace of the test's own can be made here: ") + QString::fromLocal8Bit(std::strerror(errno));
  return {};
}

}  // namespace testing_support

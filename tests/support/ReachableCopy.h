#pragma once
// What a test starts as another user (setpriv), copied where that user can reach it. The build
// may lie where only its owner may enter (a clone in root's home, mode 700): a program started as
// another user from there does not even start, and one that does finds none of the files it
// ships. So the test starts it from a copy in a temporary folder every user may enter, as from a
// user's own installation.

#include <QProcessEnvironment>
#include <QString>

namespace testing_support {

// A copy of path (a file, or a folder with everything in it, such as build/bin with the programs
// and their run-time files) in a temporary folder every user may enter and read, under the same
// name: "<copy>/bin" for ".../build/bin". Files are hard links where the file system allows (so
// nothing is copied), else copies with the same permissions. Made once per test program and
// removed when it ends; empty, with a failure added to the test, when it could not be made.
QString reachableCopy(const QString& path);

// The program's folder copied as above (an installation: the program and the files it ships
// beside it); answers the program's path in the copy, or empty.
QString reachableProgram(const QString& program);

// The test that runs now, run again by a normal user (uid and gid 65534, through setpriv) in a
// copy of this test program that user can reach, with environment added to the process's own;
// a failure is added unless it passed there. False, with nothing run, when setpriv is not
// installed (the caller skips).
bool runThisTestAsNormalUser(const QProcessEnvironment& environment = {});

}  // namespace testing_support

#pragma once
// A home of the test program's own: HOME, the XDG folders (config, data, cache, runtime) and
// TMPDIR point into one fresh folder for as long as the program runs, and the folder goes with
// everything in it when it ends. So no test writes into the user's own settings (the key store in
// ~/.config, the trash, caches), and what a test leaves in its temporary folders (names that are
// not UTF-8, folders made read-only) is removed all the same. The programs a test starts inherit
// the same folders.

#include <QByteArray>

namespace testing_support {

// Removes path and everything under it by the bytes of the names, whatever they are (not
// UTF-8, deeper than PATH_MAX), making folders it owns writable where they are not. Answers
// whether everything went; a path that does not exist counts as removed.
bool removeTree(const QByteArray& path);

// Removes the test homes in folder that their program left when it was killed: those of this user
// whose owning process (its ID and start, as the home's mark names it) no longer runs. Answers how
// many went.
int sweepStaleHomes(const QByteArray& folder);
// The mark of this process: its ID and when it began.
QByteArray ownerMark();

class TestHome {
public:
  // Made before the application object, so Qt and every child process see the folders.
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  // The folder holding it all, or empty when it could not be made (the environment is then left
  // as it was).
  const QByteArray& path() const { return root_; }

private:
  QByteArray root_;
};

}  // namespace testing_support

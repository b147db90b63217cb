#pragma once
// A stand-in for an external program (a player, an editor): a small script that records the
// arguments of each start, one file per start, so a test sees exactly what a program would get.

#include <QString>
#include <QStringList>

namespace testing_support {

class StubProgram {
public:
  // Writes the script as folder + name (made executable).
  StubProgram(const QString& folder, const QString& name);

  const QString& path() const { return path_; }
  // The arguments of each start so far, in order of start; waits up to timeoutMs for at least
  // `starts` starts (the program runs detached).
  QList<QStringList> calls(int starts = 0, int timeoutMs = 5000) const;

private:
  QString path_;
  QString logFolder_;
};

}  // namespace testing_support

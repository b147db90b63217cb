// The start-up scan of the built vexo2 run by a normal user, one of whose rated tracks lies in a
// folder another user owns and keeps shut (mode 000): the track is out of reach, not gone. Its
// row and statistics stay and the start says how many files it could not reach; once the folder
// can be read again the track is the same row, not a new one without its statistics.

#include "tests/e2e/ProgramAsUser.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::fileText;
using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::libraryCount;
using Outcome = testing_support::UserOutcome;

class UnreachableFolder : public testing_support::ProgramAsUser {
protected:
  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The last track in a folder of its own.
    ASSERT_TRUE(QDir().mkpath(locked()));
    ASSERT_TRUE(QFile::rename(track(kTracks), lockedTrack()));
    buildLibrary(kNobody);
  }
  QString locked() const { return base + QStringLiteral("music/locked"); }
  QString lockedTrack() const { return locked() + QStringLiteral("/30.mp3"); }
  int count(const QString& sql) { return libraryCount(library(), sql.toUtf8().constData()); }
  QString whereLocked() const { return QStringLiteral(" where file = '%1'").arg(lockedTrack()); }
  int lockedId() { return count(QStringLiteral("select id from mytable") + whereLocked()); }
  int lockedRows() { return count(QStringLiteral("select count(*) from mytable") + whereLocked()); }
  int statsKept(int id) {
    return count(QStringLiteral("select count(*) from nobody_statstable where id = %1 and rating = 5 and playcount = 7")
                     .arg(id));
  }
};

TEST_F(UnreachableFolder, ARatedTrackInAFolderTheUserCannotReadKeepsItsRowAndStatistics) {
  onLibrary(QStringLiteral("update nobody_statstable set rating = 5, playcount = 7 where id = (select id from mytable%1)")
                .arg(whereLocked()));
  const int id = lockedId();
  ASSERT_GT(id, 0);
  ASSERT_EQ(statsKept(id), 1);
  ASSERT_TRUE(QFile::setPermissions(locked(), {}));

  // "none" is no command: the start's status text is printed as it stands.
  const Outcome shut = start(kNobody, {}, {}, QStringLiteral("none"));
  ASSERT_TRUE(shut.finished) << qPrintable(shut.output);
  EXPECT_EQ(shut.exitCode, 0) << qPrintable(shut.output) << qPrintable(shut.boxes);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable")), kTracks);
  EXPECT_EQ(lockedId(), id);
  EXPECT_EQ(statsKept(id), 1);
  const QString told = QStringLiteral("1 file of the library could not be reached, its track is kept");
  EXPECT_TRUE(shut.output.contains(QStringLiteral("none status: ") + told)) << qPrintable(shut.output);
  const QString log = fileText(base + QStringLiteral("data/logs/errorlog.txt"));
  EXPECT_TRUE(log.contains(told)) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("  1 in ") + locked() + u'/')) << qPrintable(log);

  // The folder open again: the same row with its statistics, none added.
  ASSERT_TRUE(QFile::setPermissions(locked(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
  const Outcome open = start(kNobody);
  ASSERT_TRUE(open.finished) << qPrintable(open.output);
  EXPECT_EQ(open.exitCode, 0) << qPrintable(open.output) << qPrintable(open.boxes);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable")), kTracks);
  EXPECT_EQ(lockedRows(), 1);
  EXPECT_EQ(lockedId(), id);
  EXPECT_EQ(statsKept(id), 1);
}

}  // namespace

// The start-up scan of the built vexo2 run by a normal user, two of whose rated tracks lie in
// folders another user owns: one kept shut (mode 000), and one the user may pass through but not
// list (mode 711), in which its owner renamed the album folder. Neither track can be seen, and
// neither is known to be gone: their rows and statistics stay and the start says how many files
// it could not reach; once the folders are as they were the tracks are the same rows, not new
// ones without their statistics.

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
    // The last track in a folder of its own, the one before in an album of another folder.
    ASSERT_TRUE(QDir().mkpath(locked()));
    ASSERT_TRUE(QFile::rename(track(kTracks), lockedTrack()));
    ASSERT_TRUE(QDir().mkpath(listShut() + QStringLiteral("/Album")));
    ASSERT_TRUE(QFile::rename(track(kTracks - 1), listShutTrack()));
    buildLibrary(kNobody);
  }
  QString listShut() const { return base + QStringLiteral("music/shut"); }
  QString listShutTrack() const { return listShut() + QStringLiteral("/Album/29.mp3"); }
  QString whereListShut() const { return QStringLiteral(" where file = '%1'").arg(listShutTrack()); }
  int listShutId() { return count(QStringLiteral("select id from mytable") + whereListShut()); }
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
  for (const QString& where : {whereLocked(), whereListShut()})
    onLibrary(QStringLiteral("update nobody_statstable set rating = 5, playcount = 7 where id = (select id from mytable%1)")
                  .arg(where));
  const int id = lockedId();
  const int otherId = listShutId();
  ASSERT_GT(id, 0);
  ASSERT_GT(otherId, 0);
  ASSERT_EQ(statsKept(id), 1);
  ASSERT_EQ(statsKept(otherId), 1);
  ASSERT_TRUE(QFile::setPermissions(locked(), {}));
  // The system answers "no such file" inside a folder the user may enter; only its listing,
  // which this user may not read, could show where the album went.
  ASSERT_TRUE(QDir().rename(listShut() + QStringLiteral("/Album"), listShut() + QStringLiteral("/Album (2019)")));
  ASSERT_TRUE(QFile::setPermissions(listShut(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                                QFile::ExeOther));

  // "none" is no command: the start's status text is printed as it stands.
  const Outcome shut = start(kNobody, {}, {}, QStringLiteral("none"));
  ASSERT_TRUE(shut.finished) << qPrintable(shut.output);
  EXPECT_EQ(shut.exitCode, 0) << qPrintable(shut.output) << qPrintable(shut.boxes);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable")), kTracks);
  EXPECT_EQ(lockedId(), id);
  EXPECT_EQ(statsKept(id), 1);
  EXPECT_EQ(listShutId(), otherId);
  EXPECT_EQ(statsKept(otherId), 1);
  const QString told = QStringLiteral("2 files of the library could not be reached, their tracks are kept");
  EXPECT_TRUE(shut.output.contains(QStringLiteral("none status: ") + told)) << qPrintable(shut.output);
  const QString log = fileText(base + QStringLiteral("data/logs/errorlog.txt"));
  EXPECT_TRUE(log.contains(told)) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("  1 in ") + locked() + u'/')) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("  1 in ") + listShut() + QStringLiteral("/Album/"))) << qPrintable(log);

  // The folders as they were: the same rows with their statistics, none added.
  for (const QString& folder : {locked(), listShut()})
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
  ASSERT_TRUE(QDir().rename(listShut() + QStringLiteral("/Album (2019)"), listShut() + QStringLiteral("/Album")));
  const Outcome open = start(kNobody);
  ASSERT_TRUE(open.finished) << qPrintable(open.output);
  EXPECT_EQ(open.exitCode, 0) << qPrintable(open.output) << qPrintable(open.boxes);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable")), kTracks);
  EXPECT_EQ(lockedRows(), 1);
  EXPECT_EQ(lockedId(), id);
  EXPECT_EQ(statsKept(id), 1);
  EXPECT_EQ(listShutId(), otherId);
  EXPECT_EQ(statsKept(otherId), 1);
}

}  // namespace

// The built vexo2, run by a normal user (uid 65534), over a library one of whose music files that
// user may not read and whose checksum the library does not hold yet: New PlayList From Selection
// makes every entry, the unreadable track's too (found by its library row), and says which file
// could not be read, why, and that its entry was made; Find Duplicates lists the copies among the
// files it could read and names the file it could not. Judged by the status texts the program
// prints after each command, the list file and the library read with SQL from outside it.
// (Root may read every file, so this world exists only for a normal user.)

#include "tests/e2e/ProgramAsUser.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::kNobody;
using testing_support::kTracks;
using testing_support::fileText;
using Outcome = testing_support::UserOutcome;

class UnreadableTrackProcess : public testing_support::ProgramAsUser {
protected:
  // The status text the program printed after the command.
  static QString statusAfter(const QString& output, const QString& command) {
    const QString mark = command + QStringLiteral(" status: ");
    const qsizetype from = output.indexOf(mark);
    if (from < 0) return {};
    const qsizetype end = output.indexOf(u'\n', from);
    return output.mid(from + mark.size(), end < 0 ? -1 : end - from - mark.size());
  }
};

TEST_F(UnreadableTrackProcess, APlaylistEntryAndTheDuplicateSearchNameTheFileThatCouldNotBeRead) {
  // Track 2 a copy of track 1: the one pair of duplicates.
  ASSERT_TRUE(QFile::remove(track(2)));
  ASSERT_TRUE(QFile::copy(track(1), track(2)));
  buildLibrary(kNobody);
  if (HasFatalFailure()) return;
  const QString unreadable = track(5);
  const int id = ids().value(unreadable);
  ASSERT_GT(id, 0);
  // No checksum of the file yet (as for a library that never computed them), and the user may not
  // read the file.
  onLibrary(QStringLiteral("update mytable set crc = null where id = %1").arg(id));
  ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
  const QString why = unreadable + QStringLiteral(": Permission denied");

  const Outcome run = start(kNobody, QString(), {}, QStringLiteral("mnuSelectAll,mnuNewPlayListFromSelection"), {QStringLiteral("Rock")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  const QString made = statusAfter(run.output, QStringLiteral("mnuNewPlayListFromSelection"));
  EXPECT_EQ(made.toStdString(), (QStringLiteral("File Added to Playlist, but this file could not be read: ") + why +
                                 QStringLiteral(". Its entry was made all the same: the list finds the track by its row "
                                                "in the library, not by the file's content."))
                                    .toStdString());
  const QString listFile = data + QStringLiteral("/playlists/nobody/myplaylist/Rock.txt");
  const QStringList lines = fileText(listFile).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), kTracks) << qPrintable(fileText(listFile));
  EXPECT_TRUE(lines.contains(QStringLiteral("%1|").arg(id)) || lines.contains(QStringLiteral("%1|\r").arg(id)))
      << qPrintable(fileText(listFile));
  EXPECT_TRUE(fileText(data + QStringLiteral("/logs/errorlog.txt")).contains(why));

  const Outcome search = start(kNobody, QString(), {}, QStringLiteral("mnuFindDuplicates"));
  ASSERT_TRUE(search.finished) << qPrintable(search.output);
  EXPECT_EQ(search.exitCode, 0) << qPrintable(search.output) << qPrintable(search.boxes);
  EXPECT_EQ(statusAfter(search.output, QStringLiteral("mnuFindDuplicates")).toStdString(),
            (QStringLiteral("Found 2 files that have a copy in the library among the files that could be read. Not "
                            "compared, as it could not be read: ") +
             why + u'.')
                .toStdString());
  // Nothing stored for the file that was not read.
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable where id = %1 and crc is null").arg(id)), 1);
  EXPECT_FALSE(search.boxes.contains(QLatin1String("No Duplicate"))) << qPrintable(search.boxes);
}

}  // namespace

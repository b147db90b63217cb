// The add pass beside another program that writes to the same library (disctally shares the
// file): the other program's writes get in between the scan's batches, and a batch that does
// not commit is reported and not counted as added.

#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "library/modFileSearch.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>

#include <algorithm>
#include <iostream>

namespace {

using testing_support::LibraryTest;

int count(const QString& sql) {
  db::Recordset rs = modDB::MusicDB.openRecordset(sql);
  return rs.field(0).toInt();
}

class SharedWritesTest : public LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    modDB::openLibraryAtStartup();
    app::MainWindowLoaded = false;
    music = root.file(QStringLiteral("music/"));
  }

  // Small files: one audio frame each, in folders of 100.
  void makeFiles(int n) {
    for (int i = 0; i < n; ++i) {
      testing_support::Mp3Tags t;
      t.title = QStringLiteral("Title %1").arg(i);
      t.artist = QStringLiteral("Artist %1").arg(i % 50);
      t.frames = 1;
      ASSERT_TRUE(testing_support::writeMp3(music + QStringLiteral("f%1/t%2.mp3").arg(i / 100).arg(i), t));
    }
    ASSERT_EQ(modFileSearch::Get_ExistingFiles({music}), n);
  }

  QString music;
};

TEST_F(SharedWritesTest, AnotherProgramsWritesGetInBetweenTheBatchesOfALongScan) {
  constexpr int kFiles = 10000;
  makeFiles(kFiles);
  modDB::MusicDB.execute(QStringLiteral("create table discwrites (n integer)"));

  // The other program writes a row every 20 ms and says how long each write waited.
  const QString stop = root.file(QStringLiteral("stop"));
  QProcess other;
  other.start(QStringLiteral(VEXO_LIBRARY_WRITER),
              {modDB::DatabasePath, QStringLiteral("repeat"), stop, QStringLiteral("20"),
               QStringLiteral("insert into discwrites values(%1)")});
  QByteArray output;
  while (!output.contains("wait ") && other.waitForReadyRead(30000)) output += other.readAllStandardOutput();
  ASSERT_TRUE(output.startsWith("ready\nwait ")) << output.toStdString();

  const int writesBefore = count(QStringLiteral("select count(*) from discwrites"));
  QElapsedTimer scan;
  scan.start();
  const int added = modFileSearch::Add_NewFiles(0);
  const qint64 scanMs = scan.elapsed();
  const int writesDuringScan = count(QStringLiteral("select count(*) from discwrites")) - writesBefore;
  QFile(stop).open(QIODevice::WriteOnly);
  ASSERT_TRUE(other.waitForFinished(30000));
  output += other.readAllStandardOutput();

  QStringList errors;
  QVector<int> waits;
  for (const QByteArray& line : output.split('\n')) {
    if (line.startsWith("wait ")) waits << line.mid(5).toInt();
    if (line.startsWith("error ")) errors << QString::fromUtf8(line);
  }
  const int longest = waits.isEmpty() ? 0 : *std::max_element(waits.begin(), waits.end());
  std::cout << "scan of " << kFiles << " files: " << scanMs << " ms; the other program wrote " << writesDuringScan
            << " rows during it, longest wait " << longest << " ms\n";

  EXPECT_EQ(added, kFiles);
  EXPECT_EQ(modDB::Get_RecordCount(), kFiles);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  EXPECT_LT(longest, 2000) << "a write of the other program waited out more than a few batches";
  EXPECT_GE(writesDuringScan, 1) << "the other program got no turn while the scan ran " << scanMs << " ms";
  EXPECT_EQ(count(QStringLiteral("select count(*) from discwrites")), waits.size());
}

TEST_F(SharedWritesTest, ABatchThatDoesNotCommitIsReportedAndNotCountedAsAdded) {
  constexpr int kFiles = 600;
  makeFiles(kFiles);
  testing_support::ScriptedDialogs dialogs;
  app::settings.ShowErrorsEnabled = true;

  // The first batch's COMMIT fails (as on a full disk) and SQLite rolls it back.
  int commits = 0;
  sqlite3_commit_hook(
      modDB::MusicDB.handle(), [](void* n) { return ++*static_cast<int*>(n) == 1 ? 1 : 0; }, &commits);
  const int added = modFileSearch::Add_NewFiles(0);
  sqlite3_commit_hook(modDB::MusicDB.handle(), nullptr, nullptr);

  const int rows = modDB::Get_RecordCount();
  EXPECT_GE(commits, 1);
  EXPECT_LT(rows, kFiles);
  EXPECT_EQ(added, rows) << "the rows of the failed batch are not counted";
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + app::UserName + QStringLiteral("_statstable")), rows);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  const QString report = dialogs.prompts().front().text;
  EXPECT_TRUE(report.startsWith(QStringLiteral("Error ")) &&
              report.endsWith(QStringLiteral(") in procedure Add_NewFiles of Module modFileSearch")))
      << report.toStdString();

  // The files of the failed batch are added by the next scan.
  EXPECT_EQ(modFileSearch::Add_NewFiles(rows), kFiles - rows);
  EXPECT_EQ(modDB::Get_RecordCount(), kFiles);
}

}  // namespace

// The one look-up of shipped run-time files and programs, and the library rule vexo2 and
// disctally share, with a data folder apart from the program's folder.

#include "core/DataFolder.h"

#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testing_support::RootTest;

void touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class DataFolderTest : public RootTest {
protected:
  DataFolderTest() { app::setProgramFolderForTests(program.path()); }
  ~DataFolderTest() override { app::setProgramFolderForTests(QString()); }
  QString programFile(const QString& relative) const { return program.path() + u'/' + relative; }
  QTemporaryDir program;
};

TEST_F(DataFolderTest, RuntimeFilesComeFromTheDataFolderFirstThenBesideTheProgram) {
  EXPECT_EQ(app::programFolder(), program.path() + u'/');
  touch(programFile(QStringLiteral("templates/6.htm")));
  touch(programFile(QStringLiteral("TIPOFDAY.TXT")));
  touch(programFile(QStringLiteral("skins/clouds/style.ini")));
  touch(root.file(QStringLiteral("TIPOFDAY.TXT")));  // the user's own tips
  struct Case {
    const char* relative;
    QString expected;
  };
  const Case cases[] = {
      {"templates/6.htm", programFile(QStringLiteral("templates/6.htm"))},  // only beside the program
      {"TIPOFDAY.TXT", root.file(QStringLiteral("TIPOFDAY.TXT"))},          // both: the data folder's
      {"skins/", programFile(QStringLiteral("skins/"))},                    // a folder the same way
      {"templates/7.htm", root.file(QStringLiteral("templates/7.htm"))},    // neither: where it belongs
  };
  for (const Case& c : cases) EXPECT_EQ(app::runtimeFile(QLatin1String(c.relative)), c.expected) << c.relative;
}

TEST_F(DataFolderTest, ProgramsAreOnlyEverBesideTheProgram) {
  touch(root.file(QStringLiteral("versepad")));  // a stray copy in the data folder is never started
  EXPECT_EQ(app::programFile(QStringLiteral("versepad")), programFile(QStringLiteral("versepad")));
  EXPECT_EQ(app::programFile(QStringLiteral("lame")), programFile(QStringLiteral("lame")));
}

// The data folder holds a library of its own (every first start makes one) unless a row says
// otherwise; "old" is the folder it was copied from, which still holds its library, "gone" one
// it was moved from.
TEST_F(DataFolderTest, LibraryRuleOpensANamedLibraryAndACopiedOrMovedDataFolderItsOwn) {
  const QString data = root.path();
  const QString own = data + QStringLiteral("db/vexodb.mdb");
  QTemporaryDir elsewhere;
  const QString old = elsewhere.path() + QStringLiteral("/old/");
  const QString gone = elsewhere.path() + QStringLiteral("/gone/");
  const QString disk = elsewhere.path() + QStringLiteral("/disk2/music.mdb");
  const QString otherInstall = elsewhere.path() + QStringLiteral("/other/db/vexodb.mdb");
  for (const QString& f : {old + QStringLiteral("db/vexodb.mdb"), old + QStringLiteral("db/more.mdb"), disk, otherInstall})
    touch(f);
  touch(data + QStringLiteral("db/more.mdb"));
  const struct {
    const char* name;
    QString stored;
    QString writtenIn;  // empty: a value the programs did not write
    bool ownLibrary;
    QString expected;
  } rows[] = {
      {"nothing stored", QString(), data, true, own},
      {"relative", QStringLiteral("db/vexodb.mdb"), data, true, own},
      {"absolute inside", own, QString(), true, own},
      {"named on another disk", disk, data, true, disk},
      {"named on another disk, written by hand", disk, QString(), true, disk},
      {"named: another install's library", otherInstall, data, true, otherInstall},
      {"named, data folder without a library", disk, data, false, disk},
      {"copied", old + QStringLiteral("db/vexodb.mdb"), old, true, own},
      // With no data folder stored beside it, the value is one the user wrote: the library named.
      {"written by hand, the old folder there", old + QStringLiteral("db/vexodb.mdb"), QString(), true,
       old + QStringLiteral("db/vexodb.mdb")},
      {"copied, another library of it", old + QStringLiteral("db/more.mdb"), old, true, data + QStringLiteral("db/more.mdb")},
      {"copied without its library", old + QStringLiteral("db/vexodb.mdb"), old, false, old + QStringLiteral("db/vexodb.mdb")},
      {"moved", gone + QStringLiteral("db/vexodb.mdb"), gone, true, own},
      {"written by hand, not there", gone + QStringLiteral("db/vexodb.mdb"), QString(), true,
       gone + QStringLiteral("db/vexodb.mdb")},
      {"moved, nothing anywhere: the start makes one", gone + QStringLiteral("db/vexodb.mdb"), gone, false, own},
  };
  for (const auto& r : rows) {
    QFile::remove(own);
    if (r.ownLibrary) touch(own);
    EXPECT_EQ(app::libraryPathFrom(r.stored, data, r.writtenIn).toStdString(), r.expected.toStdString()) << r.name;
  }

  EXPECT_EQ(app::libraryStoredValue(own, data), QStringLiteral("db/vexodb.mdb"));
  EXPECT_EQ(app::libraryStoredValue(disk, data), disk);
  // A folder whose name merely begins like the data folder's is outside it.
  const QString sibling = data.chopped(1) + QStringLiteral("-old/db/vexodb.mdb");
  EXPECT_EQ(app::libraryStoredValue(sibling, data), sibling);
}

TEST_F(DataFolderTest, LibraryPathReadsTheSharedSettingsFile) {
  EXPECT_EQ(app::libraryPath(), root.file(QStringLiteral("db/vexodb.mdb")));
  root.write(QStringLiteral("vexo.ini"), "[options]\ndatabase=db/mine.mdb\n");
  EXPECT_EQ(app::libraryPath(), root.file(QStringLiteral("db/mine.mdb")));
  // The data folder the value was written in is read with it.
  root.write(QStringLiteral("db/vexodb.mdb"), "x");
  root.write(QStringLiteral("vexo.ini"), "[options]\ndatabase=/old/db/vexodb.mdb\ndatafolder=/old/\n");
  EXPECT_EQ(app::libraryPath(), root.file(QStringLiteral("db/vexodb.mdb")));
  root.write(QStringLiteral("vexo.ini"), "[options]\ndatabase=/old/db/vexodb.mdb\ndatafolder=" + root.path().toUtf8() + "\n");
  EXPECT_EQ(app::libraryPath(), QStringLiteral("/old/db/vexodb.mdb"));
}

}  // namespace

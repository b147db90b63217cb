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

TEST_F(DataFolderTest, LibraryRuleStoresInsidePathsRelativeAndFollowsAMovedDataFolder) {
  const QString data = root.path();
  const QString own = data + QStringLiteral("db/vexodb.mdb");
  QTemporaryDir elsewhere;
  const QString other = elsewhere.path() + QStringLiteral("/db/vexodb.mdb");
  touch(other);  // the old data folder still holds its library (a copy, not a move)
  const QString gone = elsewhere.path() + QStringLiteral("/moved-away/db/vexodb.mdb");

  // The data folder holds no library yet.
  EXPECT_EQ(app::libraryPathFrom(QString(), data), own);
  EXPECT_EQ(app::libraryPathFrom(QStringLiteral("db/vexodb.mdb"), data), own);
  EXPECT_EQ(app::libraryPathFrom(own, data), own) << "an old absolute value inside the data folder";
  EXPECT_EQ(app::libraryPathFrom(other, data), other) << "a library kept elsewhere is used while the data folder has none";
  EXPECT_EQ(app::libraryPathFrom(gone, data), gone) << "nothing better to offer: the start-up makes one";

  touch(own);  // now it has one of its own
  EXPECT_EQ(app::libraryPathFrom(other, data), own) << "a copied data folder opens its own library";
  EXPECT_EQ(app::libraryPathFrom(gone, data), own) << "a moved data folder opens its own library";
  EXPECT_EQ(app::libraryPathFrom(QStringLiteral("db/other.mdb"), data), data + QStringLiteral("db/other.mdb"));

  EXPECT_EQ(app::libraryStoredValue(own, data), QStringLiteral("db/vexodb.mdb"));
  EXPECT_EQ(app::libraryStoredValue(other, data), other);
  // A folder whose name merely begins like the data folder's is outside it.
  const QString sibling = data.chopped(1) + QStringLiteral("-old/db/vexodb.mdb");
  EXPECT_EQ(app::libraryStoredValue(sibling, data), sibling);
}

TEST_F(DataFolderTest, LibraryPathReadsTheSharedSettingsFile) {
  EXPECT_EQ(app::libraryPath(), root.file(QStringLiteral("db/vexodb.mdb")));
  root.write(QStringLiteral("vexo.ini"), "[options]\ndatabase=db/mine.mdb\n");
  EXPECT_EQ(app::libraryPath(), root.file(QStringLiteral("db/mine.mdb")));
}

}  // namespace

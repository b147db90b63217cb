// The library file's version: what opening does to an unversioned, a current and a newer
// library, and how the upgrade steps run (in order, all or none).

#include "platform/base/VbError.h"
#include "platform/db/Database.h"
#include "platform/db/JetError.h"
#include "platform/db/LibrarySchema.h"
#include "tests/e2e/LibraryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace {

using testing_support::libraryCount;

QByteArray bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LibrarySchemaTest : public ::testing::Test {
protected:
  // A library of one track with the given stored version, in WAL mode as the programs leave it
  // or in the rollback journal mode of a file no program of the suite has opened yet.
  QString makeLibrary(int version, bool wal = true) {
    const QString path = dir.filePath(QStringLiteral("lib%1.mdb").arg(++made_));
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    const QByteArray sql = QByteArray(wal ? "PRAGMA journal_mode=WAL;" : "") +
                           "CREATE TABLE mytable (ID INTEGER PRIMARY KEY AUTOINCREMENT, File TEXT);"
                           "INSERT INTO mytable (File) VALUES ('/a.mp3');"
                           "PRAGMA user_version = " + QByteArray::number(version) + ";";
    EXPECT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    return path;
  }

  QStringList besideLibraries() const {
    return QDir(dir.path()).entryList({QStringLiteral("*.mdb-*")}, QDir::Files);
  }

  QTemporaryDir dir;
  int made_ = 0;
};

TEST_F(LibrarySchemaTest, AnUnversionedOrCurrentLibraryOpensAtTheProgramsVersionWithItsRows) {
  ASSERT_EQ(db::kLibraryVersion, 2) << "a new version needs its own cases here";
  const struct {
    const char* name;
    int stored;
    bool wal;
  } cases[] = {
      {"unversioned, never opened by the suite", 0, false},
      {"unversioned", 0, true},
      {"version 1, made before its disks were known", 1, true},
      {"version 2", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = makeLibrary(c.stored, c.wal);
    db::Database lib;
    lib.open(path);
    EXPECT_EQ(lib.openRecordset(QStringLiteral("select count(*) from mytable")).field(0).toInt(), 1);
    lib.close();
    EXPECT_EQ(libraryCount(path, "PRAGMA user_version"), db::kLibraryVersion);
    EXPECT_EQ(libraryCount(path, "select count(*) from mytable"), 1);
    // Brought up from before version 2: the tables of what it knows of its disks, empty.
    if (c.stored < 2)
      for (const char* table : {"select count(*) from librarydisks", "select count(*) from filedisks"})
        EXPECT_EQ(libraryCount(path, table), 0) << table;
  }
}

TEST_F(LibrarySchemaTest, ANewerLibraryIsRefusedAndLeftByteForByte) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    const QString path = makeLibrary(db::kLibraryVersion + 1, wal);
    const QByteArray before = bytes(path);
    db::Database lib;
    try {
      lib.open(path);
      ADD_FAILURE() << "a newer library was opened";
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), db::ErrNewerLibrary);
      const QString said = e.description();
      for (const QString& part : {path, QStringLiteral("version %1").arg(db::kLibraryVersion + 1),
                                  QStringLiteral("up to version %1").arg(db::kLibraryVersion),
                                  QStringLiteral("Nothing was changed")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString() << " lacks " << part.toStdString();
    }
    EXPECT_FALSE(lib.isOpen());
    EXPECT_TRUE(bytes(path) == before) << "the library was written to";
    EXPECT_EQ(besideLibraries(), QStringList());
  }
}

// The steps of a made-up future: version 2 adds a table, version 3 fills it.
const db::SchemaStep kToTwo{2, "CREATE TABLE moods2 (id INTEGER, name TEXT); INSERT INTO moods2 VALUES (1, 'calm');"};
const db::SchemaStep kToThree{3, "ALTER TABLE moods2 ADD COLUMN colour TEXT; UPDATE moods2 SET colour = 'blue';"};
const db::SchemaStep kFailingThree{3, "INSERT INTO moods2 VALUES (2, 'wild'); INSERT INTO nosuchtable VALUES (1);"};

// Upgrades through a plain connection: the database layer's open would refuse the made-up
// versions as newer than this program's.
class UpgradeTest : public LibrarySchemaTest {
protected:
  void upgrade(const QString& path, std::vector<db::SchemaStep> steps, int version) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    struct Closer {
      sqlite3* h;
      ~Closer() { sqlite3_close(h); }
    } closer{h};
    db::upgradeLibrary(h, steps, version);
  }
};

TEST_F(UpgradeTest, StepsRunInOrderFromTheLibrarysVersionOnly) {
  // Unversioned counts as version 1: both steps run. A version-2 library gets the last step
  // only (running the first again would fail: its table exists).
  const QString old = makeLibrary(0);
  upgrade(old, {kToTwo, kToThree}, 3);
  EXPECT_EQ(libraryCount(old, "PRAGMA user_version"), 3);
  EXPECT_EQ(libraryCount(old, "select count(*) from moods2 where colour = 'blue'"), 1);

  const QString two = makeLibrary(1);
  upgrade(two, {kToTwo}, 2);
  upgrade(two, {kToTwo, kToThree}, 3);
  EXPECT_EQ(libraryCount(two, "PRAGMA user_version"), 3);
  EXPECT_EQ(libraryCount(two, "select count(*) from moods2 where colour = 'blue'"), 1);
  EXPECT_EQ(libraryCount(two, "select count(*) from mytable"), 1);

  // At its version already: nothing to do, nothing written.
  upgrade(two, {kToTwo, kToThree}, 3);
  EXPECT_EQ(libraryCount(two, "select count(*) from moods2"), 1);
}

TEST_F(UpgradeTest, AFailingStepLeavesTheLibraryAtItsOldVersion) {
  const QString path = makeLibrary(1);
  try {
    upgrade(path, {kToTwo, kFailingThree}, 3);
    ADD_FAILURE() << "the failing step went unnoticed";
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.number(), db::ErrNoSuchTable) << e.description().toStdString();
  }
  EXPECT_EQ(libraryCount(path, "PRAGMA user_version"), 1);
  EXPECT_EQ(libraryCount(path, "select count(*) from sqlite_master where name = 'moods2'"), 0) << "step 2 stayed";
  EXPECT_EQ(libraryCount(path, "select count(*) from mytable"), 1);

  // Opened again, the library is as before and usable; the mended steps then run.
  upgrade(path, {kToTwo, kToThree}, 3);
  EXPECT_EQ(libraryCount(path, "PRAGMA user_version"), 3);
}

TEST(LibraryTemplate, CarriesTheProgramsVersion) {
  ASSERT_TRUE(QFile::exists(QStringLiteral(VEXO_DB_TEMPLATE))) << "the build makes it";
  EXPECT_EQ(libraryCount(QStringLiteral(VEXO_DB_TEMPLATE), "PRAGMA user_version"), db::kLibraryVersion);
}

}  // namespace

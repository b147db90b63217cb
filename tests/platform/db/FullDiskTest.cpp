// A library on a disk that fills up under a writer, as the data folder of a small partition does:
// real file systems made with mkfs on loop devices (in a mount namespace of the test's own), a
// second program writing through the database layer as a normal user, one row per statement,
// until the disk refuses. At every amount of free space from none to more than a wal-index region,
// the writer must end on its own with "disk full", never be killed by a signal, and the library
// must read whole afterwards with every row the writer was told was stored. Judged by the
// kernel's word on how the writer ended and by SQLite's own integrity check through the test's
// own connection.

#include "platform/db/LibrarySchema.h"
#include "tests/support/LoopDisks.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using testing_support::LoopDisks;

constexpr int kStatements = 400;  // far more than fits into the free space the test leaves

QString libraryValue(const QString& file, const char* sql) {
  sqlite3* db = nullptr;
  QString value;
  if (sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// Grows or shrinks root's filler until a normal user may write `left` more bytes.
bool leaveFree(const QString& folder, qint64 left) {
  const QString filler = folder + QStringLiteral("/filler");
  for (int round = 0; round < 4; ++round) {
    ::sync();
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return false;
    const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize);
    if (free >= left && free < left + qint64(st.f_frsize)) return true;
    const qint64 size = QFileInfo(filler).size() + free - left;
    QFile file(filler);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(std::max<qint64>(size, 0))) return false;
    file.close();
    if (size > 0 && !testing_support::programOutput(QStringLiteral("fallocate"),
                                                    {QStringLiteral("-l"), QString::number(size), filler}).size())
      return false;
  }
  return false;
}

struct FileSystem {
  const char* name;
  QStringList mkfs;  // the program and its options, before the image
  qint64 size = 16 << 20;
};

TEST(FullDiskLibrary, AWriterThatFillsTheDiskIsToldDiskFullAndNeverKilledAndTheLibraryStaysWhole) {
  if (const QString why = LoopDisks::enter(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) GTEST_SKIP() << "setpriv is not installed";
  const QString writer = testing_support::reachableCopy(QStringLiteral(VEXO_LIBRARY_WRITER));
  ASSERT_FALSE(writer.isEmpty());

  // Blocks smaller than a memory page (the default of a small ext4), and a page-sized control.
  const QList<FileSystem> systems = {
      {"ext4, 1 KB blocks", {QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"), QStringLiteral("1024")}},
      {"ext4, 2 KB blocks", {QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"), QStringLiteral("2048")}},
      {"ext4, 4 KB blocks", {QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"), QStringLiteral("4096")}},
      // Copy on write: every write through the mapping needs new blocks.
      {"btrfs", {QStringLiteral("mkfs.btrfs"), QStringLiteral("-q"), QStringLiteral("-f")}, 120 << 20},
  };
  testing_support::TempRoot root;
  ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ExeOther));
  LoopDisks disks;
  for (const FileSystem& system : systems) {
    SCOPED_TRACE(system.name);
    const QString type = system.mkfs.first().mid(5);
    if (!testing_support::kernelHas(type) ||
        QStandardPaths::findExecutable(system.mkfs.first(), {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty()) {
      std::printf("%s is not here: not tried\n", system.name);
      continue;
    }
    const QString image = root.file(QStringLiteral("disk.img"));
    const QString point = root.file(QStringLiteral("disk"));
    QFile::remove(image);
    {
      QFile file(image);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(system.size));
    }
    QString why;
    ASSERT_FALSE(testing_support::programOutput(system.mkfs.first(), system.mkfs.mid(1) << image, &why).isEmpty()) << qPrintable(why);
    ASSERT_FALSE(disks.mountImage(image, point, {}, &why).isEmpty()) << qPrintable(why);
    ASSERT_EQ(::chown(QFile::encodeName(point).constData(), 65534, 65534), 0);
    const QString library = point + QStringLiteral("/library.db");

    // The writer: the database layer in a program of its own, as a normal user.
    auto write = [&](const QStringList& statements) {
      QProcess process;
      process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                           QStringLiteral("--clear-groups"), QStringLiteral("--"), writer, library,
                                                           QStringLiteral("exec")} + statements);
      process.waitForFinished(120000);
      return std::make_pair(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()));
    };
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(library).constData(), &made), SQLITE_OK);
    // At this program's version, so that opening it writes nothing but the rows.
    const QByteArray schema = "create table t (n integer, b blob); pragma journal_mode=wal; pragma user_version=" +
                              QByteArray::number(db::kLibraryVersion);
    ASSERT_EQ(sqlite3_exec(made, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(made);
    ASSERT_EQ(::chown(QFile::encodeName(library).constData(), 65534, 65534), 0);

    QStringList statements;
    for (int i = 1; i <= kStatements; ++i) statements << QStringLiteral("insert into t values (%1, randomblob(300))").arg(i);
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(QFile::encodeName(point).constData(), &disk), 0);
    // Each block of free space, from none to more than the first region of the wal-index.
    for (qint64 left = 0; left <= 40 * 1024; left += qint64(disk.f_frsize)) {
      SCOPED_TRACE(QStringLiteral("%1 bytes left").arg(left).toStdString());
      const int before = libraryValue(library, "select count(*) from t").toInt();
      ASSERT_TRUE(leaveFree(point, left));
      const auto [code, said] = write(statements);
      // Ended on its own, refused by the disk with its reason (3026, "Not enough space on disk."):
      // not killed by a signal, not a bare I/O error.
      EXPECT_EQ(code, 1) << qPrintable(said);
      EXPECT_TRUE(said.startsWith(QStringLiteral("error 3026 "))) << qPrintable(said);
      // The test's own connection, with the disk given room again, finds the library whole,
      // holding the rows stored before the refusal and nothing torn.
      ASSERT_TRUE(QFile::resize(point + QStringLiteral("/filler"), 0));
      EXPECT_EQ(libraryValue(library, "pragma integrity_check"), QStringLiteral("ok"));
      EXPECT_GE(libraryValue(library, "select count(*) from t").toInt(), before);
      if (HasFailure()) break;
    }
    ASSERT_TRUE(disks.unmount(point));
  }
}

}  // namespace

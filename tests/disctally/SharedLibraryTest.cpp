// disctally indexing a large volume into the library file while a second program does what
// vexo2 does on the same file: neither sees an error, and every row arrives. A library of a
// newer version is refused as vexo2 refuses it.

#include "DisctallyFixture.h"
#include "platform/db/LibrarySchema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <sqlite3.h>

#include <iostream>
#include <string>

using namespace disctally_testing;
namespace modDB = disctally::modDB;

namespace {

// Checks how the indexer shares one library file with another program, first by version and then
// at the same time. The first test raises the version number in the file, starts the window and
// compares the file byte for byte. The second starts a helper process on the same file, indexes a
// large volume meanwhile, then tells the helper to finish and looks for errors on both sides. The
// helper must have reported ready before the indexing begins, or the two might not overlap.
TEST_F(DisctallyTest, ALibraryOfANewerVersionIsRefusedAndLeftAsItWas) {
  installLibrary();
  const QString library = root.file(QStringLiteral("db/vexodb.mdb"));
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(library.toUtf8().constData(), &h), SQLITE_OK);
  // One above the newest version this program knows is the smallest number it has to refuse.
  const std::string newer = "PRAGMA user_version = " + std::to_string(db::kLibraryVersion + 1);
  EXPECT_EQ(sqlite3_exec(h, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
  QFile file(library);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Read after sqlite has closed the file, so the copy already includes the raised version number.
  const QByteArray before = file.readAll();
  file.close();

  auto window = start();
  const auto boxes = errorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("written by a newer version"))) << qPrintable(boxes[0].text);
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Nothing was changed"))) << qPrintable(boxes[0].text);
  EXPECT_FALSE(modDB::CatalogDB.isOpen());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == before);
  // SQLite puts its journal files beside the database under the same name plus a dash and a
  // suffix. None may be left behind.
  EXPECT_EQ(QDir(root.file(QStringLiteral("db"))).entryList({QStringLiteral("vexodb.mdb-*")}, QDir::Files), QStringList());
}

TEST_F(DisctallyTest, IndexingBesideVexo2LosesNothingAndFailsNothing) {
  constexpr int kFiles = 20000;
  constexpr int kTracks = 50;
  installLibrary();
  auto window = start();
  ASSERT_TRUE(started_);
  for (int i = 1; i <= kTracks; ++i)
    modDB::CatalogDB.execute(QStringLiteral("insert into mytable (File, Artist, TrackNumber) values (?1, ?2, 0)"),
                             {QStringLiteral("/music/%1.mp3").arg(i), QStringLiteral("Artist %1").arg(i)});
  const QString vol = mount(QStringLiteral("big"), QStringLiteral("CAFE-0001"), QStringLiteral("BIG"));
  // 500 files to a folder makes 40 folders, d0 to d39.
  for (int i = 0; i < kFiles; ++i) file(vol + QStringLiteral("d%1/file%2.dat").arg(i / 500).arg(i));

  const QString stop = root.file(QStringLiteral("stop"));
  QProcess vexo;
  vexo.start(QStringLiteral(DISCTALLY_VEXO_READER),
             {root.file(QStringLiteral("db/vexodb.mdb")), stop, QString::number(kTracks)});
  ASSERT_TRUE(vexo.waitForReadyRead(30000));
  ASSERT_EQ(vexo.readLine().trimmed(), QByteArray("ready"));

  QElapsedTimer clock;
  clock.start();
  dialogs.answerText(vol);
  window->Toolbar1_ButtonClick(QStringLiteral("indexcd"));
  const qint64 ms = clock.elapsed();
  // The appearance of this file is the signal for the helper to end; its content does not matter.
  QFile(stop).open(QIODevice::WriteOnly);
  ASSERT_TRUE(vexo.waitForFinished(30000));
  const QString output = QString::fromUtf8(vexo.readAllStandardOutput());

  // The output ends with a line break, so the last section is empty and the one before it is the
  // helper's final line.
  std::cout << "indexed " << kFiles << " files in " << ms << " ms beside the other program: "
            << output.section(u'\n', -2).trimmed().toStdString() << '\n';
  EXPECT_FALSE(output.contains(QStringLiteral("error"))) << output.toStdString();
  EXPECT_TRUE(errorBoxes().empty());
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = 'CAFE0001'")), kFiles);
  // The tracks are in the same file, so the count shows that indexing cost the music table no row.
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable")), kTracks);
}

}  // namespace

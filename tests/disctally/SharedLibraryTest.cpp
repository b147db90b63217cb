// disctally indexing a large volume into the library file while a second program does what
// vexo2 does on the same file: neither sees an error, and every row arrives.

#include "DisctallyFixture.h"

#include <QElapsedTimer>
#include <QProcess>

#include <iostream>

using namespace disctally_testing;
namespace modDB = disctally::modDB;

namespace {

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
  QFile(stop).open(QIODevice::WriteOnly);
  ASSERT_TRUE(vexo.waitForFinished(30000));
  const QString output = QString::fromUtf8(vexo.readAllStandardOutput());

  std::cout << "indexed " << kFiles << " files in " << ms << " ms beside the other program: "
            << output.section(u'\n', -2).trimmed().toStdString() << '\n';
  EXPECT_FALSE(output.contains(QStringLiteral("error"))) << output.toStdString();
  EXPECT_TRUE(errorBoxes().empty());
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = 'CAFE0001'")), kFiles);
  EXPECT_EQ(count(QStringLiteral("select count(*) from mytable")), kTracks);
}

}  // namespace

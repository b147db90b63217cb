// Every command of backfill's table whose work writes (Restore DB), started from its own button
// while the data folder refuses every write, says in its box what failed, the file and the
// system's reason, logs that sentence, and shows nothing as made: the old output stays and no
// record shows. As root the data folder is a disk turned read-only by the kernel; the test then
// runs itself again as a normal user (uid 65534), where the folder and its files lose their
// write permission.

#include "BackfillFixture.h"

#include "backfill/BackfillCommands.h"
#include "backfill/modRestore.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"

#include <QLabel>
#include <QProcessEnvironment>

#include <unistd.h>

using namespace backfill_testing;
using namespace testing_support;

namespace {

TEST_F(BackfillTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), reachableCopy(QStringLiteral(VEXO_DB_TEMPLATE)));
    if (!runThisTestAsNormalUser(env)) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  }
  const QString data = root.file(QStringLiteral("data"));
  RefusingFolder refusing(data, root.file(QStringLiteral("logs")));
  if (!refusing.whyNot().isEmpty()) GTEST_SKIP() << refusing.whyNot().toStdString();
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/db/backup")));
  qputenv("VEXO_ROOT", data.toUtf8());
  ASSERT_TRUE(QFile::copy(libraryTemplate(), data + QStringLiteral("/db/backup/vexonewdb.mdb")));
  const auto put = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  put(data + QStringLiteral("/db/vexoxmlbackup.xml"), backupXml({record(music(QStringLiteral("a.mp3")))}));
  const QString old = data + QStringLiteral("/db/vexodb_xmltest.mdb");
  put(old, QByteArray("the old output"));
  auto window = start();
  ASSERT_EQ(backfill::modRestore::OutputPath(), old);

  ASSERT_TRUE(refusing.refuse({old}, {data + QStringLiteral("/db")}));

  RoadWalk<backfill::frmmMain> road{*window, backfill::commands(), &backfill::placesWritten, data + u'/',
                                    lastBoxOf(dialogs)};
  road.shownAsStored = [&](const backfill::Command&) {
    QFile file(old);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == "the old output");
    EXPECT_TRUE(window->Label2->text().isEmpty()) << window->Label2->text().toStdString();
    EXPECT_FALSE(QFile::exists(old + QStringLiteral(".restoring")));
  };
  EXPECT_GT(road.walk(), 0);
}

}  // namespace

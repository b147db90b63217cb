// Every command of disctally's table whose work writes (Index CD, Delete CD, Favorites, Set
// Password, Save CD Info, Copy To), started from its own toolbar item, popup item or button while
// the library's disk and the folder picked for the copy refuse every write, says in its status bar
// what failed, the file and the system's reason, logs that sentence, and shows nothing as made:
// the disc's information stays as stored and nothing says it was updated or copied. As root the
// library and the copy's folder lie on a disk turned read-only by the kernel; the test then runs
// itself again as a normal user (uid 65534), where the copy's folder loses its write permission
// (a library the program holds open cannot be taken from it by permissions, so that run walks
// the copy alone).

#include "DisctallyFixture.h"

#include "disctally/DisctallyCommands.h"
#include "disctally/modTreeview.h"
#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"

#include <QLineEdit>
#include <QProcessEnvironment>

#include <unistd.h>

using namespace disctally_testing;
using namespace testing_support;
namespace modDB = disctally::modDB;

namespace {

TEST_F(DisctallyTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), reachableCopy(QStringLiteral(VEXO_DB_TEMPLATE)));
    if (!runThisTestAsNormalUser(env)) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  }
  RefusingFolder refusing(root.file(QStringLiteral("db")), root.file(QStringLiteral("logs")));
  if (!refusing.whyNot().isEmpty()) GTEST_SKIP() << refusing.whyNot().toStdString();
  installLibrary();
  const QString target = root.file(QStringLiteral("db/out"));
  ASSERT_TRUE(QDir().mkpath(target));
  const QString vol = mount(QStringLiteral("usb"), QStringLiteral("1A2B-3C4D"), QStringLiteral("HOLIDAY"));
  file(vol + QStringLiteral("Pics/a.jpg"), "a");
  const QString other = mount(QStringLiteral("stick"), QStringLiteral("5E6F-7A8B"), QStringLiteral("STICK"));
  file(other + QStringLiteral("b.txt"), "b");
  modDB::Open_Database(root.file(QStringLiteral("db/vexodb.mdb")));
  disctally::CDRecord cd;
  cd.cdid = QStringLiteral("1A2B3C4D");
  cd.label = QStringLiteral("HOLIDAY");
  cd.mylabel = QStringLiteral("Stored");
  ASSERT_TRUE(modDB::Add_CD(cd));
  modDB::addFileRow(cd.cdid, QStringLiteral("a.jpg"), QStringLiteral("/Pics/"), QString(), QStringLiteral("jpg"));
  modDB::CatalogDB.close();
  auto window = start();
  ASSERT_TRUE(started_);
  const auto stored = [&](const QString& sql) { return text(sql); };

  ASSERT_TRUE(refusing.refuse({}, {target}));

  RoadWalk<disctally::frmMain> road{*window, disctally::commands(),
                                    [&](unsigned writes) { return disctally::placesWritten(*window, writes); },
                                    root.path(), [&] {
                                      // disctally tells a command's failure in its status bar.
                                      const QString status = window->StatusBar1->panelText(1);
                                      window->StatusBar1->setPanelText(1, QString());
                                      dialogs.clear();
                                      return status;
                                    }};
  road.leftOut = [&](const disctally::Command& command) {
    // The settings are not on the refusing disk here: "Show:" is walked where they are.
    return (!asRoot && command.writes == disctally::WritesCatalogue) || command.writes == disctally::WritesSettings;
  };
  road.prepare = [&](const disctally::Command& command) {
    const QString name = QString::fromLatin1(command.name);
    // The disc chosen in the tree and its file listed and selected.
    window->TreeView1->setCurrentItem(window->TreeView1->node(QStringLiteral("key=1A2B3C4D")));
    modDB::Search_CDFiles(QString());
    disctally::modListView::Add_toListview(*window->ListView1);
    window->ListView1->setSelected(1, true);
    window->txtmyLabel->setText(QStringLiteral("Typed"));
    if (name == QLatin1String("indexcd")) dialogs.answerText(other);
    if (name == QLatin1String("deletecd")) dialogs.answer(ui::Answer::Yes);
    if (name == QLatin1String("setpassword")) dialogs.answerText(QStringLiteral("secret"));
    if (name == QLatin1String("mnuCopy")) dialogs.answerText(target);
  };
  road.shownAsStored = [&](const disctally::Command&) {
    EXPECT_EQ(stored(QStringLiteral("select mylabel from cds where cdid = '1A2B3C4D'")), QStringLiteral("Stored"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from cds")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("select password from cds where cdid = '1A2B3C4D'")), QString());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/a.jpg")));
  };
  EXPECT_GT(road.walk(), 0);
}

}  // namespace

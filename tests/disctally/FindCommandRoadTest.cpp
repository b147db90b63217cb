// The search window's Exit, which keeps the history of searched texts, started from its own
// button while the history's file refuses every write (read-only, on a full disk), says in the
// status bar what failed, the file and the reason, logs that sentence, and the window closes all
// the same, the history file as it was. As root the read-only folder is a disk the kernel turns
// read-only; the test then runs itself again as a normal user (uid 65534).

#include "DisctallyFixture.h"

#include "disctally/DisctallyCommands.h"
#include "disctally/frmFind.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/RefusingSettings.h"

#include <QComboBox>
#include <QPointer>
#include <QProcessEnvironment>

#include <unistd.h>

using namespace disctally_testing;
using namespace testing_support;

namespace {

TEST_F(DisctallyTest, TheSearchWindowsExitSaysWhyTheHistoryWasNotKeptAndClosesAllTheSame) {
  if (::geteuid() == 0) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), reachableCopy(QStringLiteral(VEXO_DB_TEMPLATE)));
    if (!runThisTestAsNormalUser(env)) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  }
  openLibrary();
  disctally::modDB::CatalogDB.close();
  auto window = start();
  ASSERT_TRUE(started_);
  const auto walk = [&](const WorldAndClosing& each, const QString& folder, RefusingSettings& refusing) {
    const SettingsWorld world = each.world;
    // The history has no lock of its own.
    if (world == SettingsWorld::Locked) return;
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dat")));
    QFile::remove(root.file(QStringLiteral("dat")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/dat"), root.file(QStringLiteral("dat"))));
    const QString history = disctally::frmFind::historyFile();
    ASSERT_TRUE(root.write(QStringLiteral("dat/disctally.dat"), "kept\r\n") == history);

    window->Toolbar1_ButtonClick(QStringLiteral("search"));
    QPointer<disctally::frmFind> find = window->findWindow();
    ASSERT_TRUE(find);
    find->cboSearch->setEditText(QStringLiteral("typed"));
    find->cmdFind_Click();
    ASSERT_TRUE(refusing.refuse({history}));

    RoadWalk<disctally::frmFind> road{*find, disctally::findCommands(), &disctally::findPlacesWritten, root.path(), [&] {
                                        const QString status = window->StatusBar1->panelText(1);
                                        window->StatusBar1->setPanelText(1, QString());
                                        dialogs.clear();
                                        return status;
                                      }};
    road.shownAsStored = [&](const disctally::FindCommand&) {
      EXPECT_EQ(root.read(QStringLiteral("dat/disctally.dat")), QByteArray("kept\r\n"));
      EXPECT_TRUE(!find || !find->isVisible()) << "the search window stayed open";
    };
    EXPECT_EQ(road.walk(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  inEachSettingsWorld(root.path(), QStringLiteral("hist"), walk);
}

}  // namespace

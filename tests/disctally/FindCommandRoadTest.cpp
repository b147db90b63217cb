// The search window's Exit, which keeps the history of searched texts, started from its own
// button while the history's file refuses every write (read-only, on a full disk), says in the
// status bar what failed, the file and the reason, logs that sentence, and the window closes all
// the same, the history file as it was. The main window's "Show:", chosen while the settings
// refuse (read-only, full, locked), is told the same way and the box shows the category kept. As root the read-only folder is a disk the kernel turns
// read-only; the test then runs itself again as a normal user (uid 65534).

#include "DisctallyFixture.h"

#include "disctally/DisctallyCommands.h"
#include "core/modIni.h"
#include "disctally/frmFind.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/RefusingSettings.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QPointer>
#include <QProcessEnvironment>

#include <unistd.h>

using namespace disctally_testing;
using namespace testing_support;

namespace {

class SettingsCommandsTest : public DisctallyTest {
protected:
  // As root, runs the test again as a normal user first; then starts disctally on an empty
  // catalogue.
  std::unique_ptr<disctally::frmMain> startHereAndAsNormalUser() {
    if (::geteuid() == 0) {
      QProcessEnvironment env;
      env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), reachableCopy(QStringLiteral(VEXO_DB_TEMPLATE)));
      if (!runThisTestAsNormalUser(env)) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
    }
    openLibrary();
    disctally::modDB::CatalogDB.close();
    return start();
  }
};

TEST_F(SettingsCommandsTest, TheSearchWindowsExitSaysWhyTheHistoryWasNotKeptAndClosesAllTheSame) {
  auto window = startHereAndAsNormalUser();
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

TEST_F(SettingsCommandsTest, AShowChoiceThatCannotBeStoredSaysWhatFailedAndWhyAndTheBoxShowsWhatIsKept) {
  auto window = startHereAndAsNormalUser();
  ASSERT_TRUE(started_);
  const auto walk = [&](const WorldAndClosing&, const QString& folder, RefusingSettings& refusing) {
    const QString ini = folder + QStringLiteral("/vexo.ini");
    modIni::UseINIFile(ini);
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("options"), QStringLiteral("category"), QStringLiteral("0")));
    {
      const QSignalBlocker quiet(window->cboCategoryShow);
      window->cboCategoryShow->setCurrentIndex(0);
    }
    ASSERT_TRUE(refusing.refuse({ini}));
    const qsizetype linesBefore = errorLogLines(root.path()).size();
    window->StatusBar1->setPanelText(1, QString());

    window->cboCategoryShow->setCurrentIndex(2);

    const QString told = window->StatusBar1->panelText(1);
    const disctally::Command* command = commandroad::find(disctally::commands(), QStringLiteral("cboCategoryShow"));
    ASSERT_NE(command, nullptr) << "\"Show:\" is not a command of the table";
    EXPECT_TRUE(told.startsWith(QLatin1String(command->failure) + QStringLiteral(": "))) << told.toStdString();
    EXPECT_TRUE(givesAReason(told) && told.contains(ini)) << told.toStdString();
    EXPECT_TRUE(errorLogLines(root.path()).mid(linesBefore).join(u'\n').contains(told));
    EXPECT_EQ(window->cboCategoryShow->currentIndex(), 0);
    EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("category")), QStringLiteral("0"));
  };
  inEachSettingsWorld(root.path(), QStringLiteral("settings"), walk);
}

}  // namespace

// Every command of padbank's table whose work writes (saving, deleting and switching boards, the
// view, the join), started from its own button or menu item while the data folder refuses every
// write (read-only, on a full disk; the settings file also locked by another program that hangs),
// says in its box what failed, the file and the system's reason, logs that sentence, and shows
// nothing as made: the board list and the view stay as the settings file holds them.
// As root the read-only data folder is a disk turned read-only by the kernel; the test then runs
// itself again as a normal user (uid 65534), where the folder and its files lose their write
// permission.

#include "PadbankFixture.h"

#include "core/AppGlobals.h"
#include "padbank/PadbankCommands.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/RefusingSettings.h"

#include <QAction>
#include <QDir>
#include <QListWidget>

#include <unistd.h>

using namespace padbank_testing;
using namespace testing_support;

namespace {

TEST_F(PadbankTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !runThisTestAsNormalUser()) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  const auto walk = [&](const WorldAndClosing& each, const QString& data, RefusingSettings& refusing) {
    const SettingsWorld world = each.world;
    qputenv("VEXO_ROOT", data.toUtf8());
    const QString kit = sounds(QStringLiteral("kit"), {QStringLiteral("a.mp3"), QStringLiteral("b.wav")});
    const QByteArray boards = "[settings1]\r\nname=Kit\r\ntotal=2\r\nfolder=" + kit.toUtf8() +
                              "\r\n[settings2]\r\nname=Other\r\ntotal=2\r\nfolder=" + kit.toUtf8() +
                              "\r\n[Options]\r\nViewButtons=1\r\n";
    QFile ini(data + QStringLiteral("/SoundBoard.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(boards);
    ini.close();
    auto window = start();
    ASSERT_EQ(app::RootFolder, data + u'/');
    choose(*window, QStringLiteral("Kit"));
    const QStringList boardsShown = PadbankTest::boards(*window);

    ASSERT_TRUE(refusing.refuse({data + QStringLiteral("/SoundBoard.ini"), data + QStringLiteral("/SoundBoard.bak")}));

    RoadWalk<padbank::frmMain> road{*window, padbank::commands(), &padbank::placesWritten, data + u'/', lastBoxOf(dialogs)};
    // A lock of the settings does not keep the join from its own file.
    road.leftOut = [&](const padbank::Command& command) {
      return world == SettingsWorld::Locked && command.writes == padbank::WritesJoinedFile;
    };
    road.prepare = [&](const padbank::Command& command) {
      const QString name = QString::fromLatin1(command.name);
      choose(*window, QStringLiteral("Kit"));
      // The answers the command's boxes get: the folder picked, the board's name, yes.
      if (name == QLatin1String("cmdSetFolder")) {
        dialogs.answerText(kit);
        dialogs.answerText(QStringLiteral("Picked"));
      }
      if (name == QLatin1String("cmdSaveSettings")) dialogs.answerText(QStringLiteral("Saved"));
      if (name == QLatin1String("cmdDeleteSetting")) dialogs.answer(ui::Answer::Yes);
      if (name == QLatin1String("cmdJoinSelectedFiles")) {
        for (int i = 0; i < window->lstFiles->count(); ++i) window->lstFiles->item(i)->setSelected(true);
      }
    };
    road.shownAsStored = [&](const padbank::Command&) {
      EXPECT_EQ(PadbankTest::boards(*window), boardsShown);
      EXPECT_FALSE(window->mnuViewButtons->isChecked());
      EXPECT_FALSE(window->buttonsViewShown());
      EXPECT_FALSE(QFile::exists(data + QStringLiteral("/temp.mp3")));
      EXPECT_TRUE(played.isEmpty() || !played.contains(data + QStringLiteral("/temp.mp3")));
    };
    EXPECT_GT(road.walk(), 0);
  };
  inEachSettingsWorld(root.path(), QStringLiteral("data"), walk);
}

}  // namespace

// Every command of nookjuke's table (the options window's: the playlist folder, the favourite
// list, the wallpaper, Clear, "Use Wallpaper" and "Run at Start up"), started from its own button or box while the
// settings file refuses every write (read-only, on a full disk, locked by another program that
// hangs), says in its box what failed, the file and the system's reason, logs that sentence,
// and shows nothing as made: the window shows what the file holds.
// As root the read-only data folder is a disk turned read-only by the kernel; the test then runs
// itself again as a normal user (uid 65534), where the folder and the settings file lose their
// write permission.

#include "NookjukeFixture.h"

#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "nookjuke/NookjukeCommands.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/RefusingSettings.h"

#include <QLineEdit>

#include <unistd.h>

using namespace nookjuke_testing;
using namespace testing_support;

namespace {

TEST_F(NookjukeTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !runThisTestAsNormalUser()) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  const auto walk = [&](const WorldAndClosing& each, const QString& data, RefusingSettings& refusing) {
    // The session's autostart entries in the refusing folder too; they have no lock of their own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(data + QStringLiteral("/config")));
    app::RootFolder = data + u'/';
    companion::openErrorLog();
    nookjuke::modINI::InitINI();
    nookjuke::modGeneral::CurrentUser = QStringLiteral("alice");
    const QString lists = root.file(QStringLiteral("music/lists/"));
    const QString fav = root.write(QStringLiteral("music/lists/fav.m3u"), "#EXTM3U# \r\n");
    const QString otherLists = root.file(QStringLiteral("music/other/"));
    const QString otherFav = root.write(QStringLiteral("music/other/other.m3u"), "#EXTM3U# \r\n");
    const QString wall = picture(QStringLiteral("music/wall.jpg"), Qt::blue);
    const QString otherWall = picture(QStringLiteral("music/other.jpg"), Qt::red);
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("PlaylistFolder"), lists));
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("FavPlayList"), fav));
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("wallpaper"), wall));
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("usewallpaper"), QStringLiteral("0")));
    nookjuke::frmOptions options;

    const QString autostart = data + QStringLiteral("/config/autostart");
    ASSERT_TRUE(QDir().mkpath(autostart));
    ASSERT_TRUE(refusing.refuse({nookjuke::modINI::IniFile}, {autostart}));

    RoadWalk<nookjuke::frmOptions> road{options, nookjuke::commands(), &nookjuke::placesWritten, data + u'/',
                                        lastBoxOf(dialogs)};
    road.leftOut = [&](const nookjuke::Command& command) {
      return each.world == SettingsWorld::Locked && command.writes == nookjuke::WritesAutostart;
    };
    road.prepare = [&](const nookjuke::Command& command) {
      const QString name = QString::fromLatin1(command.name);
      if (name == QLatin1String("cmdSetFolder")) dialogs.answerText(otherLists);
      if (name == QLatin1String("cmdSetFavList")) dialogs.answerText(otherFav);
      if (name == QLatin1String("cmdSetWallpaper")) dialogs.answerText(otherWall);
    };
    road.shownAsStored = [&](const nookjuke::Command&) {
      EXPECT_EQ(options.txtPlayListFolder->text(), lists);
      EXPECT_EQ(options.txtFavList->text(), fav);
      EXPECT_EQ(options.txtWallpaper->text(), wall);
      EXPECT_FALSE(options.chkUseWallpaper->isChecked());
      EXPECT_FALSE(options.chkRunAtStartup->isChecked());
      EXPECT_EQ(nookjuke::modGeneral::PlaylistFolder, lists);
      EXPECT_EQ(nookjuke::modGeneral::FavPlayList, fav);
      EXPECT_TRUE(desktop.commands.isEmpty()) << desktop.commands.join(u'\n').toStdString();
    };
    EXPECT_GT(road.walk(), 0);
    modLog::CloseErrorLogFile();
  };
  inEachSettingsWorld(root.path(), QStringLiteral("data"), walk);
}

}  // namespace

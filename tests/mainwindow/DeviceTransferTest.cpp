// Copying the selected tracks onto the portable player: where they go (its root, a PSP's music
// folder, the chosen folder), and the player missing or too full.

#include "platform/ui/ReportListView.h"
#include "core/UiHooks.h"
#include "core/modGeneralDevices.h"
#include "core/modIni.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShownText.h"
#include "tests/support/TempRoot.h"

#include <QFileInfo>
#include <QPushButton>

using testing_support::Prompt;

namespace {

// Fixture with two tracks on disk, listed in the window, and a fake drive list in which a test may
// plug a player. The player is recognised through the settings, so a test that calls plugPlayer
// gets both the drive and its registration.
class DeviceTransferTest : public testing_support::RootTest {
protected:
  void SetUp() override {
    // This flag is global and outlives a test, so it is cleared lest an earlier PSP run decide
    // where the tracks go.
    modGeneral::DeviceIsPSP = false;
    app::setHooks(&shell);
    tracks = {root.write("Music/One.mp3", QByteArray(1000, 'x')), root.write("Music/Two.mp3", QByteArray(2000, 'y'))};
    for (const QString& h : {"File", "Artist"}) window.ListView1->addColumn(h);
    for (int i = 0; i < tracks.size(); ++i) {
      browser::ListItem item;
      // The key joins a running number and the full path, as in "1|" followed by the path of
      // One.mp3.
      item.key = QString::number(i + 1) + '|' + tracks[i];
      item.text = QFileInfo(tracks[i]).fileName();
      window.ListView1->addItem(item, true);
    }
  }
  // TearDown runs before the fixture's members are destroyed, so the hook is gone before shell is.
  void TearDown() override { app::setHooks(nullptr); }

  // Registers the player as the options window does.
  QString plugPlayer(qint64 available) {
    // The drive reports its serial with a dash while the setting stores it without one; the two
    // still have to match.
    const QString drive = drives.add({"PLAYER", "ABCD-1234", 1 << 30, available});
    modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
    modIni::WriteINI("options", "mp3devicedriveletter", drive);
    return drive;
  }
  // The folder must end in a slash, since the file names are appended directly.
  bool copiedInto(const QString& folder) {
    return QFileInfo::exists(folder + "One.mp3") && QFileInfo::exists(folder + "Two.mp3");
  }
  // Needs at least one recorded prompt.
  const Prompt& lastPrompt() { return dialogs.prompts().back(); }

  testing_support::FakeDrives drives;
  testing_support::ScriptedDialogs dialogs;
  frmMain window;
  // Must stay below window, whose address it takes.
  MainWindowShell shell{&window};
  QStringList tracks;
};

TEST_F(DeviceTransferTest, TheTracksGoToTheRootThePspMusicFolderOrTheChosenFolder) {
  const QString player = plugPlayer(1 << 20);
  const struct {
    const char* name;
    const char* makeFolder;    // made on the player first
    const char* deviceFolder;  // [options] mp3devicefolder, below the player
    const char* target;        // where the tracks land, below the player
  } rows[] = {
      {"the player's root", "", "", ""},
      {"a PSP", "PSP/MUSIC", "", "PSP/MUSIC/"},
      {"a PSP with a chosen folder", "Tracks", "Tracks", "Tracks/"},
  };
  // The rows share one player, so their order matters: PSP/MUSIC made for the second row is still
  // there in the third, which shows that the chosen folder wins over it. Each row has its own
  // target, so copies from an earlier row can't satisfy a later one.
  for (const auto& row : rows) {
    QDir().mkpath(player + row.makeFolder);
    // An empty deviceFolder writes an empty setting, meaning no folder was chosen.
    modIni::WriteINI("options", "mp3devicefolder", *row.deviceFolder ? player + row.deviceFolder : QString());
    dialogs.clear();
    // Answers are used in the order they are queued, so the copy question has to come first.
    dialogs.answer(ui::Answer::Yes);  // copy them
    dialogs.answer(ui::Answer::No);   // no folder per artist
    window.cmdTransfertoDevice_Click();
    ASSERT_FALSE(dialogs.prompts().empty()) << row.name;
    EXPECT_TRUE(dialogs.prompts().front().text.contains(player + row.target)) << row.name;
    EXPECT_TRUE(copiedInto(player + row.target)) << row.name;
  }
  EXPECT_TRUE(modGeneral::DeviceIsPSP);
  EXPECT_EQ(window.cmdTransfertoDevice->text(), "Device Transfer : PLAYER");
  EXPECT_FALSE(window.cmdTransfertoDevice->isVisible());
}

TEST_F(DeviceTransferTest, APlayerThatIsNotThereGetsNothing) {
  // Nothing registered.
  window.cmdTransfertoDevice_Click();
  // One prompt means the copy question was never asked.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(lastPrompt().title, "Drive Not Connected");
  // The text ends after "drive " because no drive letter is stored yet.
  EXPECT_EQ(lastPrompt().text, "Portable Device is not Connected on drive ");

  // Registered, but unplugged: the mount point left behind is no player.
  const QString stale = root.file("mnt/gone/");
  // The folder exists on disk but was not added to drives, so a path alone must not count as a
  // player.
  QDir().mkpath(stale);
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  modIni::WriteINI("options", "mp3devicedriveletter", stale);
  window.cmdTransfertoDevice_Click();
  EXPECT_EQ(lastPrompt().text, "Portable Device is not Connected on drive " + stale);
  EXPECT_FALSE(QFileInfo::exists(stale + "One.mp3"));
}

TEST_F(DeviceTransferTest, AFullPlayerSaysHowMuchIsMissing) {
  // The tracks take 1000 + 2000 = 3000 bytes, or 2.93 KB. With 1024 bytes free, 1976 are missing,
  // which is 1.93 KB.
  const QString player = plugPlayer(1024);
  window.cmdTransfertoDevice_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(lastPrompt().title, "Error: Not Enough Space");
  EXPECT_EQ(lastPrompt().text,
            "Error: Not Enough disk space for requested Operation.\r\n\r\n"
            "You need to free up at least 1.93 KB \r\n"
            "There is only 1 KB  space available.\r\n"
            "You require 2.93 KB  for this Transfer.");
  EXPECT_FALSE(QFileInfo::exists(player + "One.mp3"));
}

}  // namespace

TEST_F(DeviceTransferTest, ThePlayersNameShowsOnTheButtonAsItIs) {
  // Only the serial is registered below, without a drive letter, so the player has to be found by
  // its serial.
  drives.add({"Tom&Jerry", "ABCD-1234", 1 << 30, 1 << 20, true, "PLAYER"});
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  ASSERT_FALSE(modGeneral::Get_Mp3DeviceLetter().isEmpty());
  // The caption is compared as drawn, because Qt would take a bare ampersand in a button's text as
  // a shortcut mark and not show it.
  EXPECT_EQ(testing_support::drawnCaption(window.cmdTransfertoDevice->text()), "Device Transfer : Tom&Jerry");
}

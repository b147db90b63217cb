// The options window: the user's settings, autostart and the wallpaper.

#include "NookjukeFixture.h"

#include "nookjuke/modRegistryFunctions.h"
#include "platform/system/Autostart.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace nookjuke_testing;
using nookjuke::frmOptions;
using testing_support::Prompt;

namespace {

// Drives the options window the way a user would: a test queues the answers the dialogs will give,
// clicks a button, then compares the boxes in the window, the stored settings and the recorded
// prompts. Settings are kept under the name in modGeneral::CurrentUser, which the constructor sets
// to alice, so a change of user has to come before the window is built. Several tests close a
// window and build another, because only a fresh one shows what was really stored. Autostart is
// checked through its entry, and the wallpaper through the commands the recording desktop
// collects.
class OptionsTest : public NookjukeTest {
protected:
  OptionsTest() {
    // The tests read and write settings without choosing an INI file themselves, so this has to
    // run before their bodies.
    nookjuke::modINI::InitINI();
    user(QStringLiteral("alice"));
  }
  // Only assigns the global. A window that is already open is not told, so switch users between
  // windows.
  void user(const QString& name) { nookjuke::modGeneral::CurrentUser = name; }
  QString autostartFile() const { return sys::autostart::entryPath(QStringLiteral("nookjukeTrayApp")); }
  // Gives the raw entry, since read() answers with an empty string for an entry that is switched
  // off but still on disk. A file that cannot be opened gives no bytes, and a contains() check on
  // it then simply fails.
  QByteArray autostartText() const {
    QFile f(autostartFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// Two users store different folders, so a value that leaks from one to the other shows up: Bob's
// first window must be empty although Alice's folder was set just before.
TEST_F(OptionsTest, FoldersAndFavouritesAreKeptPerUser) {
  const QString aliceLists = root.file(QStringLiteral("alice/lists/"));
  root.write(QStringLiteral("alice/lists/fav.m3u"), "#EXTM3U# \r\n");
  root.write(QStringLiteral("bob/lists/one.m3u"), "#EXTM3U# \r\n");
  QDir().mkpath(root.file(QStringLiteral("onlyfolders/sub")));
  // The only playlist lies one level down. A check that searched sub-folders would accept this
  // folder, and the one below expects it to be refused.
  root.write(QStringLiteral("onlyfolders/sub/deep.m3u"), "x");
  {
    frmOptions options;
    dialogs.answerText(root.file(QStringLiteral("alice/lists")));
    options.cmdSetFolder->click();
    // The picker answered without a slash at the end, yet alice/lists is kept as alice/lists/.
    // File names are joined straight on to it further down.
    EXPECT_EQ(options.txtPlayListFolder->text(), aliceLists);
    EXPECT_EQ(dialogs.prompts().back().kind, Prompt::Folder);
    EXPECT_EQ(dialogs.prompts().back().text, app::RootFolder);  // opens at the program folder
    EXPECT_EQ(dialogs.prompts().back().title, QStringLiteral("Select folder where playlists are."));

    // A folder holding only sub-folders, and a cancelled picker, change nothing.
    dialogs.answerText(root.file(QStringLiteral("onlyfolders")));
    options.cmdSetFolder->click();
    dialogs.answerText(QString());
    options.cmdSetFolder->click();
    // The folder is held twice, in the stored setting and in the global; both must survive the two
    // picks that came to nothing.
    EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("PlaylistFolder")), aliceLists);
    EXPECT_EQ(nookjuke::modGeneral::PlaylistFolder, aliceLists);

    dialogs.answerText(aliceLists + QStringLiteral("fav.m3u"));
    options.cmdSetFavList->click();
    const Prompt& open = dialogs.prompts().back();
    EXPECT_EQ(open.kind, Prompt::OpenFile);
    EXPECT_EQ(open.title, QStringLiteral("Select Playlist."));
    EXPECT_EQ(open.text, aliceLists);  // starts in the playlist folder
    // With a single filter, join gives just that filter; a second one would be appended and fail
    // the comparison. The brackets let the pattern match m3u in upper or lower case.
    EXPECT_EQ(open.choices.join(QString()), QStringLiteral("Playlists (*.m3u)|*.[mM]3[uU]"));
    EXPECT_EQ(options.txtFavList->text(), aliceLists + QStringLiteral("fav.m3u"));

    // A typed name of a file that does not exist.
    dialogs.answerText(aliceLists + QStringLiteral("typo.m3u"));
    options.cmdSetFavList->click();
    // One box in total, so the refused folder and the cancelled picker before it were passed over
    // silently.
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("No such File dude")});
    EXPECT_EQ(dialogs.prompts().back().icon, ui::Icon::Critical);
    EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("FavPlayList")), aliceLists + QStringLiteral("fav.m3u"));
  }
  user(QStringLiteral("bob"));
  {
    frmOptions options;
    EXPECT_EQ(options.txtPlayListFolder->text(), QString());
    EXPECT_EQ(options.txtFavList->text(), QString());
    dialogs.answerText(root.file(QStringLiteral("bob/lists")));
    options.cmdSetFolder->click();
  }
  user(QStringLiteral("alice"));
  frmOptions options;
  EXPECT_EQ(options.txtPlayListFolder->text(), aliceLists);
  EXPECT_EQ(setting(QStringLiteral("bob"), QStringLiteral("PlaylistFolder")), root.file(QStringLiteral("bob/lists/")));
  // Typing into the boxes stores nothing: they only display.
  EXPECT_TRUE(options.txtFavList->isReadOnly());
  EXPECT_TRUE(options.txtPlayListFolder->isReadOnly());
  EXPECT_TRUE(options.txtWallpaper->isReadOnly());
}

TEST_F(OptionsTest, RunAtStartUpWritesTheAutostartEntry) {
  {
    frmOptions options;
    EXPECT_FALSE(options.chkRunAtStartup->isChecked());
    // Opening the window without an entry must not create one.
    EXPECT_FALSE(QFile::exists(autostartFile()));
    // click() flips the box, so the three clicks mean on, off and on again.
    options.chkRunAtStartup->click();
    EXPECT_EQ(sys::autostart::read(QStringLiteral("nookjukeTrayApp")), QCoreApplication::applicationFilePath());
    options.chkRunAtStartup->click();
    // Switching off keeps the file and marks it hidden, and read() then answers as if there were
    // no entry.
    EXPECT_TRUE(autostartText().contains("Hidden=true"));
    EXPECT_EQ(sys::autostart::read(QStringLiteral("nookjukeTrayApp")), QString());
    options.chkRunAtStartup->click();
  }
  // The program moved: opening the window registers it anew.
  ASSERT_TRUE(sys::autostart::write(QStringLiteral("nookjukeTrayApp"), QStringLiteral("nookjuke"),
                                    QStringLiteral("/old place/nookjuke"), true));
  frmOptions options;
  // No click comes before these checks: building the window both ticks the box from the entry and
  // replaces the old path.
  EXPECT_TRUE(options.chkRunAtStartup->isChecked());
  EXPECT_EQ(sys::autostart::read(QStringLiteral("nookjukeTrayApp")), QCoreApplication::applicationFilePath());
  EXPECT_TRUE(boxes().isEmpty());
}

// Set up on a data folder of its own (VEXO_ROOT), nookjuke is started at login on that folder,
// so it finds its favourite list and wallpaper again; without VEXO_ROOT the entry names none.
TEST_F(OptionsTest, RunAtStartUpKeepsTheDataFolder) {
  // The environment belongs to the whole test process, so the guard puts it back on leaving the
  // test. qgetenv gives a null array for a variable that is not set, which isNull() tells apart
  // from one set to nothing; the first has to be unset again, not set to an empty value.
  const QByteArray saved = qgetenv("VEXO_ROOT");
  const auto restore = qScopeGuard([&] {
    if (saved.isNull()) qunsetenv("VEXO_ROOT");
    else qputenv("VEXO_ROOT", saved);
  });
  for (const bool separate : {true, false}) {
    SCOPED_TRACE(separate);
    if (separate) qputenv("VEXO_ROOT", root.path().toUtf8());
    else qunsetenv("VEXO_ROOT");
    // With the first round's entry still there, the second window would open ticked and the click
    // would switch autostart off instead of on.
    QFile::remove(autostartFile());
    frmOptions options;
    options.chkRunAtStartup->click();
    EXPECT_EQ(sys::autostart::read(QStringLiteral("nookjukeTrayApp")), QCoreApplication::applicationFilePath());
    EXPECT_EQ(sys::autostart::readEnvironment(QStringLiteral("nookjukeTrayApp")),
              separate ? QStringList{QStringLiteral("VEXO_ROOT=") + app::RootFolder} : QStringList());
  }
}

TEST_F(OptionsTest, FailedAutostartWriteIsSaidAndTheBoxShowsTheTruth) {
  QDir().mkpath(root.file(QStringLiteral("config")));
  // A plain file in the folder's place makes the write fail whatever rights the user has; taking
  // away write permission would not stop root.
  root.write(QStringLiteral("config/autostart"), "a file where the folder belongs");
  frmOptions options;
  options.chkRunAtStartup->click();
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Run at Start up could not be changed: ")));
  // The click had already ticked the box, so the window has to take the tick back after the failed
  // write. The single message shows that doing so reported no second failure.
  EXPECT_FALSE(options.chkRunAtStartup->isChecked());
}

// Opening the window may itself write: 7 ticks the box and is stored back as 1. The texts 0, empty
// and one leave it unticked and must stay as they are, so an unticked box writes nothing until it
// is clicked.
TEST_F(OptionsTest, UseWallpaperIsWrittenAsTheBoxStands) {
  const struct {
    const char* stored;
    bool ticked;
    const char* after;
  } cases[] = {{"1", true, "1"}, {"0", false, "0"}, {"", false, ""}, {"one", false, "one"}, {"7", true, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("usewallpaper"), QString::fromLatin1(c.stored));
    frmOptions options;
    EXPECT_EQ(options.chkUseWallpaper->isChecked(), c.ticked);
    EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("usewallpaper")), QString::fromLatin1(c.after));
  }
  // The last row left 1 in the settings, so this window opens ticked and one click has to store 0.
  frmOptions options;
  options.chkUseWallpaper->click();
  EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("usewallpaper")), QStringLiteral("0"));
}

// Follows one picture through places that can differ: the stored setting, the window's box and
// preview, and modGeneral::Wallpaper. Clear empties the first two and leaves the global alone.
TEST_F(OptionsTest, ChoosingAWallpaperAppliesItAndClearForgetsIt) {
  const QString lists = root.file(QStringLiteral("lists/"));
  root.write(QStringLiteral("lists/fav.m3u"), "x");
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("PlaylistFolder"), lists);
  const QString wall = picture(QStringLiteral("pics/blue wall.jpg"), Qt::blue);
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("usewallpaper"), QStringLiteral("0"));
  {
    frmOptions options;
    options.show();
    // The hints depend on mouse moves over the controls, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    EXPECT_EQ(options.lblStatus->text(), QStringLiteral("Label2"));
    // This box has no hint. It has to be tried before the other two, while the label still holds
    // its opening text.
    QTest::mouseMove(options.txtWallpaper);
    EXPECT_EQ(options.lblStatus->text(), QStringLiteral("Label2"));
    QTest::mouseMove(options.txtFavList);
    EXPECT_EQ(options.lblStatus->text(), QStringLiteral("Your favourite Play list."));
    QTest::mouseMove(options.txtPlayListFolder);
    EXPECT_EQ(options.lblStatus->text(), QStringLiteral("The folder where your playlists are stored."));

    // No wallpaper yet: the dialog starts in the playlist folder.
    dialogs.answerText(wall);
    options.cmdSetWallpaper->click();
    const Prompt& open = dialogs.prompts().back();
    EXPECT_EQ(open.text, lists);
    EXPECT_EQ(open.title, QStringLiteral("Select wallpaper"));
    EXPECT_EQ(open.choices.join(QString()), QStringLiteral("Images (*.jpg)|*.[jJ][pP][gG]"));
    // Applied at once although "Use Wallpaper" is off.
    EXPECT_FALSE(options.chkUseWallpaper->isChecked());
    // One choice gives two commands. Later checks compare with the same 2, so a further command
    // would be noticed.
    EXPECT_EQ(desktop.commands.size(), 2);
    EXPECT_EQ(options.txtWallpaper->text(), wall);
    EXPECT_FALSE(options.Image1->pixmap().isNull());
    EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("Wallpaper")), wall);

    options.cmdNone->click();
    EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("Wallpaper")), QString());
    EXPECT_TRUE(options.txtWallpaper->text().isEmpty());
    EXPECT_TRUE(options.Image1->pixmap().isNull());
    EXPECT_EQ(desktop.commands.size(), 2);  // the desktop keeps its picture
    EXPECT_EQ(nookjuke::modGeneral::Wallpaper, wall);

    // Still in memory: the dialog starts in the old picture's folder; cancelled, nothing changes.
    dialogs.answerText(QString());
    options.cmdSetWallpaper->click();
    // The stored setting is empty by now, so the folder can only come from the global: pics/blue
    // wall.jpg without its file name gives pics/.
    EXPECT_EQ(dialogs.prompts().back().text, root.file(QStringLiteral("pics/")));
    EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("usewallpaper")), QStringLiteral("0"));
  }
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("Wallpaper"), wall);
  frmOptions options;
  EXPECT_EQ(options.txtWallpaper->text(), wall);
  EXPECT_TRUE(options.Image1->pixmap().isNull());  // the preview is empty at every opening

  // The picture's folder emptied: the playlist folder again.
  QFile::remove(wall);
  // The name passes the *.jpg filter but the content is no image, so the refusal has to come from
  // reading the file.
  const QString notAPicture = root.write(QStringLiteral("lists/broken.jpg"), "no picture");
  dialogs.answerText(notAPicture);
  options.cmdSetWallpaper->click();
  // The picker and then the message box are recorded, so the picker is the last but one. With
  // fewer than two prompts the unsigned subtraction below would wrap round.
  ASSERT_GE(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[dialogs.prompts().size() - 2].text, lists);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("The picture cannot be read:")));
  EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("Wallpaper")), wall);
  EXPECT_EQ(desktop.commands.size(), 2);
}

TEST_F(OptionsTest, NoWayToSetTheWallpaperIsShownOnTheHintLine) {
  // Records like its base class; blanking the desktop's name is enough to make setting the
  // wallpaper fail.
  struct NoDesktop : RecordingDesktop {
    QString currentDesktop() const override { return QString(); }
  } none;
  // The system keeps a pointer to a local object, so the fixture's desktop has to be put back at
  // the end. The checks in between are EXPECTs, which do not leave the test early; an ASSERT could
  // skip that step.
  sys::setDesktopSystem(&none);
  const QString wall = picture(QStringLiteral("pics/wall.jpg"), Qt::green);
  frmOptions options;
  dialogs.answerText(wall);
  options.cmdSetWallpaper->click();
  EXPECT_TRUE(options.lblStatus->text().startsWith(QStringLiteral("The wallpaper could not be set")));
  // The choice is stored even though it could not be applied, unlike a picture that cannot be
  // read.
  EXPECT_EQ(setting(QStringLiteral("alice"), QStringLiteral("Wallpaper")), wall);
  sys::setDesktopSystem(&desktop);
}

TEST_F(OptionsTest, WindowHasTheDesignedControls) {
  frmOptions options;
  EXPECT_EQ(options.windowTitle(), QStringLiteral("Options"));
  EXPECT_EQ(options.size(), QSize(511, 269));
  const struct {
    const char* name;
    const char* text;
  } buttons[] = {{"cmdExit", "Exit"}, {"cmdSetFolder", "..."}, {"cmdSetFavList", "..."}, {"cmdSetWallpaper", "..."},
                 {"cmdNone", "Clear"}};
  for (const auto& b : buttons) {
    // Found by object name, so the name has to be set on the button and not just on the member.
    auto* button = options.findChild<QPushButton*>(QString::fromLatin1(b.name));
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->text(), QString::fromLatin1(b.text));
  }
  EXPECT_EQ(options.Label2->text(), QStringLiteral("Favoutite Playlist"));
  EXPECT_EQ(options.Label3->text(), QStringLiteral("Wallpaper You Want To Load."));
  // The window is never shown here, so isVisible() would be false for every control. isVisibleTo()
  // asks whether Picture1 would appear if the window did.
  EXPECT_FALSE(options.Picture1->isVisibleTo(&options));
}

}  // namespace

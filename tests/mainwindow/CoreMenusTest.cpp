/*
 * Drives the main window's menus by triggering their actions and reading back menu texts, files,
 * settings and prompts. The fixture hooks a shell up to a real window, so modMRU and modIni calls
 * made by a test show up in that window. Scripted dialogs stand in for the user: answers are
 * queued before the command is triggered, and the recorded prompts are checked after it.
 */
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "core/modMRU.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

class CoreMenusTest : public RootTest {
protected:
  // shell takes the window's address, which works because window is declared first and so is built
  // first.
  CoreMenusTest() : shell(&window) {
    app::setHooks(&shell);
    app::MainWindowLoaded = true;
    app::settings.ShowErrorsEnabled = true;
  }
  // This body runs before the members are destroyed, so the global hook is cleared while shell
  // still exists.
  ~CoreMenusTest() override {
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
  }
  // The recent menus keep a fixed set of actions and hide the unused ones, so only the visible
  // ones are what a user sees, in menu order.
  QStringList visibleTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (a->isVisible()) out << a->text();
    return out;
  }

  frmMain window;
  MainWindowShell shell;
};

TEST_F(CoreMenusTest, RecentMenusShowTheLists) {
  auto* recentFiles = window.findChild<QMenu*>("mnuRecentFiles");
  auto* playlists = window.findChild<QMenu*>("mnuPlaylists");
  auto* views = window.findChild<QMenu*>("mnRecentViews");
  ASSERT_TRUE(recentFiles && playlists && views);
  EXPECT_EQ(recentFiles->title(), "&Recent Files");
  EXPECT_EQ(views->title(), "Recent Views");
  EXPECT_EQ(window.findChild<QMenu*>("mnuFile")->title(), "&File");
  EXPECT_FALSE(playlists->menuAction()->isVisible());
  for (QMenu* menu : {recentFiles, playlists, views}) {
    EXPECT_EQ(menu->actions().size(), 20);
    EXPECT_TRUE(visibleTexts(menu).isEmpty());
  }
  // Slot 0 stays null so that an index equals the number in the action's name: 20 entries plus the
  // empty one make 21.
  ASSERT_EQ(window.mnuFileMRU.size(), 21);
  EXPECT_EQ(window.mnuFileMRU[0], nullptr);
  EXPECT_EQ(window.mnuFileMRU[20]->objectName(), "mnuFileMRU_20");

  const QString track = root.write("music/Rock & Roll.mp3", "x");
  const QString other = root.write("music/b.mp3", "x");
  // The file added last must come first, so b.mp3 goes in before the track expected at number 1.
  modMRU::Add_FileMRU(other);
  modMRU::Add_FileMRU(track);
  // Qt takes a single ampersand in a menu text as the shortcut mark, so the one in the file name
  // is doubled while the one before the number is not.
  EXPECT_EQ(visibleTexts(recentFiles), (QStringList{"&1.  Rock && Roll.mp3", "&2.  b.mp3"}));
  EXPECT_EQ(window.mnuFileMRU[1]->data().toString(), track);
  EXPECT_EQ(window.FileMRU, (QStringList{track, other}));
  modMRU::Add_FileMRU3("Root\\Genre\\Rock");
  EXPECT_EQ(visibleTexts(views), QStringList{"1. Root\\Genre\\Rock"});

  // The next run's window reads the lists back from the settings.
  frmMain next;
  // The loaders take no window argument; the lists are expected in next, the window built after
  // the fixture's own.
  modMRU::Load_FileMRU();
  modMRU::Load_FileMRU2();
  modMRU::Load_FileMRU3();
  EXPECT_EQ(next.FileMRU, (QStringList{track, other}));
  EXPECT_TRUE(next.FileMRU2.isEmpty());
  EXPECT_EQ(next.FileMRU3, QStringList{"Root\\Genre\\Rock"});
  EXPECT_EQ(visibleTexts(next.mnuRecentFiles).size(), 2);
}

TEST_F(CoreMenusTest, ScreenshotSavesTheNextNumber) {
  // The folder has to exist beforehand: without it the command reports an error and saves nothing
  // under a new number.
  QDir().mkpath(root.file("screenshots"));
  // The setting holds the last number used, so 41 leads to file 42 and is then stored as 42.
  modIni::WriteINI("screenshot", "count", "41");
  window.resize(320, 240);
  window.mnuScreenshot->trigger();
  const QImage image(root.file("screenshots/vexoscreenshot_42.bmp"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), window.size());
  EXPECT_EQ(modIni::GetINI("screenshot", "count"), "42");
  EXPECT_EQ(window.StatusBar1->panelText(1), "Screenshot Taken");
  EXPECT_EQ(window.mnuScreenshot->shortcut(), QKeySequence(Qt::Key_F12));

  // Set back by hand: the next one replaces number 1.
  modIni::WriteINI("screenshot", "count", "0");
  window.mnuScreenshot->trigger();
  EXPECT_TRUE(QFile::exists(root.file("screenshots/vexoscreenshot_1.bmp")));
  EXPECT_EQ(modIni::GetINI("screenshot", "count"), "1");
}

TEST_F(CoreMenusTest, FailedScreenshotIsReportedAndNotAnnounced) {
  ScriptedDialogs dialogs;
  modIni::WriteINI("screenshot", "count", "41");
  window.mnuScreenshot->trigger();  // no "screenshots" folder
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // The folder that is not there is named, with the system's words.
  EXPECT_EQ(dialogs.prompts()[0].text, "Error 76 (" + root.file("screenshots/") +
                                           ": No such file or directory) in procedure Take_Screenshot of Module modScreenshot");
  // A failed shot uses up no number, so the count stays at 41.
  EXPECT_EQ(modIni::GetINI("screenshot", "count"), "41");
  EXPECT_NE(window.StatusBar1->panelText(1), "Screenshot Taken");
}

TEST_F(CoreMenusTest, SplitCommandExtractsNextToTheJoinedFile) {
  const QString joined = root.write("joins/j.mp3", "aaabb");
  // The keys 1 and 2 hold byte lengths: the first 3 bytes of "aaabb" become a.mp3 and the next 2
  // become b.mp3.
  root.write("joins/j.ini", "[vexojoinedfile]\r\ntotal=2\r\n1=3\r\n1_filename=a.mp3\r\n2=2\r\n2_filename=b.mp3\r\n");
  ScriptedDialogs dialogs;
  dialogs.answerText(joined);
  window.mnuSplitFromJoinedFile->trigger();
  // The file selection counts as a prompt too, so a successful run records two: the selection,
  // then the result box.
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[0].title, "Select file to Extract Joined Files From.");
  EXPECT_EQ(dialogs.prompts()[1].text, "2 Files Extracted successfully to Folder;\r\n" + root.file("joins/"));
  EXPECT_EQ(dialogs.prompts()[1].title, "Extract Files");
  EXPECT_EQ(root.read("joins/a.mp3"), "aaa");
  EXPECT_EQ(root.read("joins/b.mp3"), "bb");
  EXPECT_EQ(window.ProgressBar1->value(), 100);

  // Cancelled: nothing more; an empty joined file: its box and no success box.
  dialogs.clear();
  // A null text plays the cancelled selection, which leaves that selection as the only prompt.
  dialogs.answerText(QString());
  window.mnuSplitFromJoinedFile->trigger();
  EXPECT_EQ(dialogs.prompts().size(), 1u);
  dialogs.clear();
  // Only the joined file is emptied; j.ini still lists two parts.
  root.write("joins/j.mp3", "");
  dialogs.answerText(joined);
  window.mnuSplitFromJoinedFile->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_TRUE(dialogs.prompts()[1].text.endsWith("Not Found."));
}

}  // namespace

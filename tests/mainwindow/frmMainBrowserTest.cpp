// The main window's browser controls: present under their names, the user's playlist nodes,
// the selected node's name, and the right click on the result list preparing the popup.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "tests/support/TempRoot.h"

#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Runs the main window's category tree, result list and popup menu without the toolbar. The
// fixture connects a shell to the window through the global hooks and then fills the tree; the
// tests set ini entries, nodes or result records and read the controls back. Hooks, the loaded
// flag and the result records are global, so TearDown restores or clears them.
class frmMainBrowserTest : public testing_support::RootTest {
protected:
  void SetUp() override {
    shell = std::make_unique<MainWindowShell>(&window);
    app::setHooks(shell.get());
    savedLoaded = app::MainWindowLoaded;
    app::MainWindowLoaded = true;
    modTreeview::Setup_TreeCategories();
    modTreeview::Setup_Treeview();
  }
  void TearDown() override {
    // The hooks point at the shell, a member of this fixture, and must be dropped while it still
    // exists.
    app::setHooks(nullptr);
    app::MainWindowLoaded = savedLoaded;
    modDB::ResultRecords.clear();
  }

  // Declared before the shell, which holds a pointer to it: members are destroyed in reverse
  // order, so the shell goes first.
  frmMain window;
  std::unique_ptr<MainWindowShell> shell;
  bool savedLoaded = false;
};

TEST_F(frmMainBrowserTest, ControlsCarryTheirNames) {
  for (const char* name : {"TreeView1", "ListView1", "lblTreeviewPath", "mnuPopup", "mnuTreeviewPopup"})
    EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_NE(window.findChild<QObject*>("ImageList1"), nullptr);
  EXPECT_EQ(window.mnuDeletePlayList->text(), "Delete Playlist");
  // The modules work on the window's own controls, not on copies.
  EXPECT_EQ(modListview::listView(), window.ListView1);
  EXPECT_EQ(modTreeview::treeView(), window.TreeView1);
}

TEST_F(frmMainBrowserTest, PlaylistNodesAndTheSelectedNodeName) {
  modIni::WriteINI("tester_PlayLists", "Party", "party.txt");
  // A backslash separates levels in node keys, yet this name must stay one node and show its text
  // unchanged.
  modIni::WriteINI("tester_PlayLists", "Old\\New", "oldnew.txt");
  window.Setup_Playlists();
  const QTreeWidgetItem* lists = window.TreeView1->node("MyPlaylist");
  ASSERT_EQ(lists->childCount(), 2);
  EXPECT_EQ(browser::CategoryTree::keyOf(lists->child(0)), "MyPlaylist\\Party");
  EXPECT_EQ(browser::CategoryTree::imageOf(lists->child(0)), 58);
  EXPECT_EQ(lists->child(1)->text(0), "Old\\New");
  window.Setup_Playlists();  // again: no duplicates
  EXPECT_EQ(lists->childCount(), 2);

  EXPECT_EQ(window.Get_SelectedNodeName(), "");
  window.TreeView1->setCurrentItem(window.TreeView1->node("Year\\80's\\1984"));
  // The name is the node's key with each backslash turned into an underscore.
  EXPECT_EQ(window.Get_SelectedNodeName(), "Year_80's_1984");
}

TEST_F(frmMainBrowserTest, RightClickSetsTheFindByCaptionsAndTheEditorCaption) {
  // Zero bytes hold no tags, hence the empty artist and the genre "Unknown" below.
  const QString file = root.write("music/untagged.mp3", QByteArray(300, '\0'));
  RecordInfo r;
  r.id = 5;
  r.file = file;
  // Results count from 1, so a blank record fills place 0 and two records give one row.
  modDB::ResultRecords = {RecordInfo(), r};
  modListview::Display_SQLResults();
  ASSERT_EQ(window.ListView1->itemCount(), 1);
  window.ListView1->setSelected(1, true);
  app::settings.MusicEditorPath = "/opt/editor/audacity";
  // With the playlist node selected, the popup must offer removal from the playlist.
  window.TreeView1->setCurrentItem(window.TreeView1->node("MyPlaylist"));

  window.ListView1_MouseDown(1, 0, QPoint(10, 10));  // the left button prepares nothing
  EXPECT_EQ(window.mnuPopup->mnuTracksBy->text(), "Tracks By");

  // Button 2 is the right one; 1 above was the left.
  window.ListView1_MouseDown(2, 0, QPoint(10, 10));
  EXPECT_EQ(window.mnuPopup->mnuTracksBy->text(), "Find By Artist:");
  EXPECT_EQ(window.mnuPopup->mnuFindMoreTracks->text(), "Find Similar: ");
  EXPECT_EQ(window.mnuPopup->mnuGenreBy->text(), "Find By Genre:Unknown");
  EXPECT_EQ(window.mnuPopup->mnuGenreBy->data().toString(), "Unknown");
  EXPECT_TRUE(window.mnuPopup->mnuRemoveFromMyPlayList->isVisible());
  // Only the last part of the editor's path is shown.
  EXPECT_EQ(window.mnuPopup->mnuMusicEditor->text(), "Edit With: audacity");
  window.mnuPopup->hide();
}

}  // namespace

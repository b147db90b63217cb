// The portable player in the loaded window: found by its serial at start-up, its folders under
// MyMp3Player in the tree, a folder's files in the list at a click, and the selected library
// tracks copied onto it from the list's popup.

#include "platform/ui/CategoryTree.h"
#include "browser/TrackPopupMenu.h"
#include "core/modIni.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

namespace {

class PlayerWindowTest : public testing_support::LoadedWindowTest {
protected:
  // Clicks a tree node with the mouse, as the user does.
  void clickNode(const QString& key) {
    QTreeWidgetItem* node = window->TreeView1->node(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    window->TreeView1->scrollToItem(node);
    const QRect rect = window->TreeView1->visualItemRect(node);
    QTest::mouseClick(window->TreeView1->viewport(), Qt::LeftButton, {}, rect.center());
    window->ListView1->flush();
  }
  QStringList listedNames() {
    QStringList names;
    for (int i = 1; i <= window->ListView1->itemCount(); ++i) names << window->ListView1->item(i).text;
    return names;
  }

  testing_support::FakeDrives drives;
  testing_support::ScriptedDialogs dialogs;
};

TEST_F(PlayerWindowTest, ThePlayerInTheTreeItsFilesInTheListAndTracksCopiedOntoIt) {
  const QString player = drives.add({"PLAYER", "ABCD-1234", 1 << 30, 1 << 29});
  for (const char* file : {"Music/Song A.mp3", "Music/Rock/Song B.mp3", "U2/One.mp3"})
    ASSERT_TRUE(testing_support::writeMp3(player + file, {"t", "a", "b", "2000"}));
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  root.write("Music/Abba - Waterloo.mp3", testing_support::makeMp3({"Waterloo", "Abba", "Gold", "1974"}));
  root.write("Music/Queen - Killer Queen.mp3", testing_support::makeMp3({"Killer Queen", "Queen", "Sheer", "1974"}));
  loadWindow(2);
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), player);

  const QTreeWidgetItem* top = window->TreeView1->node("MyMp3Player");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(0), "myMp3Player");
  const QString playerKey = "MyMp3Player\\" + player.chopped(1) + "\\";
  for (const QString& below : {"", "Music\\", "Music\\Rock\\", "U2\\"})
    EXPECT_NE(window->TreeView1->node(playerKey + below), nullptr) << below.toStdString();

  clickNode(playerKey + "Music\\");
  EXPECT_EQ(listedNames(), QStringList({"Song A.mp3", "Song B.mp3"}));
  EXPECT_EQ(window->ListView1->item(2).key, "MyMp3Player|" + player + "Music/Rock/Song B.mp3");
  shell->flushStatusTexts();
  EXPECT_EQ(window->StatusBar1->panelText(4), "512 MB Free");
  clickNode(playerKey + "U2\\");
  EXPECT_EQ(listedNames(), QStringList({"One.mp3"}));

  // The library's two tracks onto the player.
  window->Use_Treeview("All");
  window->ListView1->flush();
  for (int i = 1; i <= window->ListView1->itemCount(); ++i) window->ListView1->setSelected(i, true);
  dialogs.answer(ui::Answer::Yes);  // copy them
  dialogs.answer(ui::Answer::No);   // no folder per artist
  window->mnuPopup->mnuTransferToDevice->trigger();
  EXPECT_TRUE(QFileInfo::exists(player + "Abba - Waterloo.mp3"));
  EXPECT_TRUE(QFileInfo::exists(player + "Queen - Killer Queen.mp3"));
}

}  // namespace

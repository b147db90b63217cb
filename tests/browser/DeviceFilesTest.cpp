// The portable player in the browser: a node per folder under MyMp3Player, and a folder's
// files listed level by level with rows the selection routines can read.

#include "browser/modDisplayFiles.h"
#include "tests/browser/BrowserFixture.h"

namespace {

class DeviceFilesTest : public testing_support::BrowserTest {
protected:
  void SetUp() override {
    // The base comes first: it attaches the tree to the modules and sets up the categories before
    // the player's node is added.
    BrowserTest::SetUp();
    // Keeps its closing slash, since the tests append folder names to it directly.
    player = root.file("mnt/PLAYER/");
    QDir().mkpath(player);
    tree.addNode(QString(), "MyMp3Player", "myMp3Player", 4);
  }
  QString playerFile(const QString& name, int bytes = 100) {
    return root.write("mnt/PLAYER/" + name, QByteArray(bytes, 'x'));
  }
  QStringList rowKeys() {
    QStringList keys;
    // List rows count from 1, so the loop includes itemCount itself.
    for (int i = 1; i <= list.itemCount(); ++i) keys << list.item(i).key;
    return keys;
  }

  QString player;
};

TEST_F(DeviceFilesTest, EveryFolderOfThePlayerGetsItsNode) {
  for (const char* folder : {"Music/Rock", "U2/Live", "CD/Disc 1", "AC\\DC", ".Trashes/501"})
    QDir().mkpath(player + folder);
  modDisplayFiles::Load_DeviceTree(player);

  // The key is the root node's name, then the path without its closing slash, each followed by a
  // backslash. Every folder below adds its own segment and backslash.
  const QString top = modDisplayFiles::deviceNodeKey(player);
  EXPECT_EQ(top, "MyMp3Player\\" + player.chopped(1) + "\\");
  ASSERT_NE(tree.node(top), nullptr);
  EXPECT_EQ(tree.node(top)->text(0), player);
  EXPECT_EQ(tree.node(top)->parent(), tree.node("MyMp3Player"));
  // Two-letter names (U2, CD) are folders like any other; a "\" in a name stays in one segment.
  const QString acdc = modTreeview::keySegment("AC\\DC") + "\\";
  const struct {
    QString node, parent;  // below the player's node
  } rows[] = {{"Music\\", ""}, {"Music\\Rock\\", "Music\\"}, {"U2\\", ""}, {"U2\\Live\\", "U2\\"},
              {"CD\\", ""},    {"CD\\Disc 1\\", "CD\\"},     {acdc, ""}};
  // An empty parent means the folder hangs directly under the player's node, since top plus
  // nothing is top.
  for (const auto& row : rows) {
    const QTreeWidgetItem* n = tree.node(top + row.node);
    ASSERT_NE(n, nullptr) << row.node.toStdString();
    EXPECT_EQ(browser::CategoryTree::imageOf(n), 1);
    EXPECT_EQ(browser::CategoryTree::keyOf(n->parent()), top + row.parent) << row.node.toStdString();
  }
  EXPECT_EQ(tree.node(top + acdc)->text(0), "AC\\DC");
  EXPECT_EQ(tree.node(top + ".Trashes\\"), nullptr);
  // Folders made on the way count as well: Music, Rock, U2, Live, CD, Disc 1 and AC\DC make the
  // seven.
  EXPECT_EQ(modDisplayFiles::DeviceFolders.size(), 1 + 7);  // the hidden folder and its sub-folder left out
}

TEST_F(DeviceFilesTest, AFolderListsItsOwnFilesThenThoseBelowLevelByLevel) {
  // Named to sort last and 2048 bytes long: it must still be listed first, as the folder's own
  // file, and its size must read "2 KB ".
  const QString own = playerFile("Music/z last.mp3", 2048);
  const QString sub = playerFile("Music/A sub/first.MP3");
  const QString deeper = playerFile("Music/A sub/Deeper/deep.ogg");
  const QString other = playerFile("Music/B sub/other.mp3");
  playerFile("Music/.hidden.mp3");
  playerFile("Elsewhere/not listed.mp3");
  modDisplayFiles::Load_DeviceTree(player);

  const QString key = modDisplayFiles::deviceNodeKey(player) + "Music\\";
  ASSERT_NE(tree.node(key), nullptr);
  // The listing takes the key without its leading "MyMp3Player\", so that part is cut off here.
  modDisplayFiles::List_DeviceFiles(key.mid(QStringLiteral("MyMp3Player\\").size()));
  // Both first-level folders come before the deeper one, so B sub's file precedes the one in A
  // sub/Deeper.
  EXPECT_EQ(rowKeys(), QStringList({"MyMp3Player|" + own, "MyMp3Player|" + sub, "MyMp3Player|" + other,
                                    "MyMp3Player|" + deeper}));
  ASSERT_EQ(list.columnCount(), 3);
  EXPECT_EQ(QStringList({list.columnText(1), list.columnText(2), list.columnText(3)}),
            QStringList({"File", "Size", "Type"}));
  EXPECT_EQ(QStringList({list.cellText(1, 1), list.cellText(1, 2), list.cellText(1, 3)}),
            QStringList({"z last.mp3", "2 KB ", "mp3"}));
  // The file is first.MP3, so the type column shows the extension in lower case.
  EXPECT_EQ(list.cellText(2, 3), "mp3");
  EXPECT_EQ(list.item(1).smallIcon, 3);

  // The rows are files outside the library: id 0, paths as listed.
  list.setSelected(1, true);
  list.setSelected(4, true);
  ASSERT_EQ(modListview::Get_SelectedFiles(), 2);
  // Slot 0 is an unused filler, so two selected rows give three entries in both lists, while the
  // returned count is 2.
  EXPECT_EQ(modListview::SelectedFiles, QStringList({QString(), own, deeper}));
  EXPECT_EQ(modListview::SelectedIDs, QVector<int>({0, 0, 0}));
  EXPECT_EQ(modListview::Get_SelectedID(), 0);
  EXPECT_EQ(modListview::Get_ListedIDs(), 4);

  // The root node names no folder: the columns and no row.
  modDisplayFiles::List_DeviceFiles("MyMp3Player");
  EXPECT_EQ(list.itemCount(), 0);
  EXPECT_EQ(list.columnCount(), 3);
}

// Checks the way back from node key to folder path, which the listing depends on to find its
// files.
TEST_F(DeviceFilesTest, KeysTurnBackIntoTheirFolders) {
  // The same cut as for listing: keys are given without the root node's name in front.
  const QString top = modDisplayFiles::deviceNodeKey(player).mid(QStringLiteral("MyMp3Player\\").size());
  const struct {
    const char* name;
    QString key, path;
  } rows[] = {
      {"player root", top, player},
      {"folder", top + "Music\\Rock\\", player + "Music/Rock/"},
      {"backslash in a name", top + modTreeview::keySegment("AC\\DC") + "\\", player + "AC\\DC/"},
      {"a plain path", player + "Music", player + "Music/"},
      {"the root node", "MyMp3Player", ""},
      {"nothing", "", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(modDisplayFiles::devicePathOfKey(row.key), row.path) << row.name;
  // For "/" the slash is the whole path, so it stays in the key. On the way back it must not be
  // doubled: "/\Music\" gives "/Music/", not "//Music/".
  EXPECT_EQ(modDisplayFiles::deviceNodeKey("/"), "MyMp3Player\\/\\");
  EXPECT_EQ(modDisplayFiles::devicePathOfKey("/\\Music\\"), "/Music/");
}

}  // namespace

// The category tree: the fixed branches in order with keys and pictures, the key rules of
// Add_Child, the selected node's path and name, node removal.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ImageList.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "library/modPlayHistory.h"
#include "tests/support/TempRoot.h"

#include <QDate>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

using browser::CategoryTree;

// Checks the fixed shape of the category tree and the helpers that work on its string keys. The
// fixture hands a tree to modTreeview and pins today's date, and the tests call Setup_Treeview
// before they look nodes up by key. A key names one node in the whole tree and usually spells out
// its path with backslashes. The last two tests need no tree and check the decade and key
// conversions alone.
QStringList childKeys(const QTreeWidgetItem* n) {
  QStringList keys;
  for (int i = 0; i < n->childCount(); ++i) keys << CategoryTree::keyOf(n->child(i));
  return keys;
}

QStringList childTexts(const QTreeWidgetItem* n) {
  QStringList texts;
  for (int i = 0; i < n->childCount(); ++i) texts << n->child(i)->text(0);
  return texts;
}

class TreeviewTest : public testing_support::RootTest {
protected:
  // The tree must be handed over before Setup_Treeview runs, as that call takes no tree itself.
  // The date decides how many decades the Year branch gets, so it is fixed to keep the expected
  // lists stable.
  void SetUp() override {
    tree.setImageList(&images);
    modTreeview::setTreeView(&tree);
    modTreeview::Setup_TreeCategories();
    modPlayHistory::PlayHistoryDates.clear();  // no library: no days played
    app::setTodayForTests(QDate(2026, 12, 14));
  }
  // The tree pointer and the test date are shared state that outlives the fixture. The tree is a
  // member and is destroyed after this, so the pointer to it has to be dropped here.
  void TearDown() override {
    modTreeview::setTreeView(nullptr);
    app::setTodayForTests(QDate());
  }

  // Members are destroyed in reverse order, so declaring the images first keeps them alive as long
  // as the tree that was given their address.
  browser::ImageList images;
  CategoryTree tree;
};

TEST_F(TreeviewTest, FixedBranchesComeInOrderWithTheirKeysTextsAndPictures) {
  modTreeview::Setup_Treeview();

  QStringList roots, rootImages;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    roots << CategoryTree::keyOf(tree.topLevelItem(i));
    rootImages << QString::number(CategoryTree::imageOf(tree.topLevelItem(i)));
  }
  EXPECT_EQ(roots, QStringList({"NewFiles", "All", "Artist", "Track", "Album", "Year", "Genre", "Playcount", "Ratings",
                                "Moods", "MyPlaylist", "PlayHistory", "Favorites"}));
  EXPECT_EQ(rootImages, QStringList({"4", "1", "1", "1", "1", "1", "1", "4", "4", "4", "58", "58", "4"}));

  // Today, fourteen day nodes and two week nodes make the 17 children counted at the end. 14 Days
  // and 2 Weeks are separate nodes.
  QStringList newFiles{"NewFiles\\Today"};
  for (int n = 1; n <= 14; ++n) newFiles << QStringLiteral("NewFiles\\%1 Days").arg(n);
  newFiles << "NewFiles\\2 Weeks" << "NewFiles\\4 Weeks";
  EXPECT_EQ(childKeys(tree.node("NewFiles")), newFiles);
  EXPECT_EQ(childTexts(tree.node("NewFiles")).mid(0, 3), QStringList({"Today", "1 Days", "2 Days"}));

  EXPECT_EQ(childKeys(tree.node("Year")), QStringList({"Year\\50's", "Year\\60's", "Year\\70's", "Year\\80's",
                                                      "Year\\90's", "Year\\00's", "Year\\10's", "Year\\20's"}));
  // For d = 3 the first year is 1950 + 30 = 1980, so the first key is Year\80's\1980 and the last
  // child reads 1989. For d = 5 the run crosses into 2000.
  for (int d = 0; d < 8; ++d) {
    const QTreeWidgetItem* decade = tree.node("Year")->child(d);
    ASSERT_EQ(decade->childCount(), 10);
    const int first = 1950 + 10 * d;
    EXPECT_EQ(CategoryTree::keyOf(decade->child(0)), CategoryTree::keyOf(decade) + "\\" + QString::number(first));
    EXPECT_EQ(decade->child(9)->text(0), QString::number(first + 9));
  }
  // The pinned date lies in 2026, so the branch ends with the 20's.
  EXPECT_EQ(tree.node("Year\\30's"), nullptr);

  for (const char* cat : {"Artist", "Track", "Album"}) {
    const QTreeWidgetItem* c = tree.node(cat);
    ASSERT_EQ(c->childCount(), 27) << cat;
    EXPECT_EQ(CategoryTree::keyOf(c->child(0)), QString(cat) + "\\A");
    // Letter pictures run on from 26 in alphabetical order: A has 26 and Z has 26 + 25 = 51.
    EXPECT_EQ(CategoryTree::imageOf(c->child(0)), 26);
    EXPECT_EQ(CategoryTree::imageOf(c->child(25)), 51);
    EXPECT_EQ(c->child(25)->text(0), "Z");
    EXPECT_EQ(CategoryTree::keyOf(c->child(26)), QString(cat) + "\\#");  // everything else, after Z
    EXPECT_EQ(CategoryTree::imageOf(c->child(26)), 1);
    // A node in a closed branch still shows its number's picture when drawn.
    EXPECT_EQ(c->child(25)->icon(0).cacheKey(), images.icon(51).cacheKey()) << cat;
  }
  EXPECT_EQ(tree.node("Genre")->childCount(), 0);
  EXPECT_EQ(tree.node("All")->childCount(), 0);

  EXPECT_EQ(childKeys(tree.node("Ratings")),
            QStringList({"Ratings\\NotRated", "Ratings\\Awfull", "Ratings\\Poor", "Ratings\\Average", "Ratings\\Good",
                         "Ratings\\Excellent", "Ratings\\Classic"}));
  // The Top keys do not start with their parent's key, so the parent of a node cannot always be
  // read from its key.
  EXPECT_EQ(childKeys(tree.node("Playcount")),
            QStringList({"Playcount\\NeverPlayed", "Playcount\\MostPlayed", "Top25", "Top50", "Top100",
                         "Top25_ThisWeek", "Top50_ThisWeek", "Top100_ThisWeek", "Top25_ThisMonth",
                         "Top50_ThisMonth", "Top100_ThisMonth"}));
  EXPECT_EQ(childTexts(tree.node("Moods")),
            QStringList({"None", "Aggressive", "Sad", "Mellow", "Romantic", "Upbeat", "Happy"}));
  EXPECT_EQ(CategoryTree::keyOf(tree.node("Moods")->child(6)), "Moods\\Happy");
  EXPECT_EQ(tree.node("MyPlaylist")->childCount(), 0);
  EXPECT_EQ(tree.node("PlayHistory")->childCount(), 0);
  EXPECT_EQ(childKeys(tree.node("Favorites")), QStringList({"Favorites\\Artist", "Favorites\\Album"}));
  EXPECT_EQ(CategoryTree::imageOf(tree.node("Favorites\\Album")), 4);
  EXPECT_EQ(tree.node("MyMp3Player"), nullptr);  // no player connected

  // 13 roots, 17 + 8 + 80 + 3 * 27 + 7 + 11 + 7 + 2 children.
  EXPECT_EQ(tree.nodeCount(), 13 + 17 + 8 + 80 + 81 + 7 + 11 + 7 + 2);
}

TEST_F(TreeviewTest, AddChildSkipsDuplicateKeysAndMissingParentsSilently) {
  modTreeview::Setup_Treeview();
  // The count is taken after setup, so each check below measures only what Add_Child added.
  const int before = tree.nodeCount();
  modTreeview::Add_Child("Artist\\A", "Artist\\A\\Abba", "Abba", 52);
  EXPECT_EQ(tree.nodeCount(), before + 1);

  struct Case {
    const char* name;
    QString parent, key;
  } cases[] = {
      {"same key", "Artist\\A", "Artist\\A\\Abba"},
      {"same key in other case", "Artist\\A", "ARTIST\\a\\ABBA"},
      {"key of a fixed node", "Artist\\A", "Year"},
      {"missing parent", "Artist\\Q\\Nobody", "Artist\\Q\\Nobody\\Album"},
      {"no parent", "", "Loose"},
  };
  // All five calls must leave the count at one more than before. Keys are unique across the whole
  // tree and ignore case, so Year is refused under Artist\A although it stands in another branch.
  for (const Case& c : cases) {
    modTreeview::Add_Child(c.parent, c.key, "other text", 1);
    EXPECT_EQ(tree.nodeCount(), before + 1) << c.name;
  }
  // The refused calls carried another text and picture 1, so these values show that a duplicate
  // does not overwrite the node it collides with.
  EXPECT_EQ(tree.node("Artist\\A\\Abba")->text(0), "Abba");
  EXPECT_EQ(CategoryTree::imageOf(tree.node("Artist\\A\\Abba")), 52);
  EXPECT_EQ(tree.node("Artist\\A")->childCount(), 1);
}

TEST_F(TreeviewTest, SelectedNodePathNameAndChildCount) {
  modTreeview::Setup_Treeview();
  // With nothing selected the path is empty.
  EXPECT_EQ(modTreeview::Get_SelectedNodePath(), "");
  tree.setCurrentItem(tree.node("Year\\80's\\1984"));
  EXPECT_EQ(modTreeview::Get_SelectedNodePath(), "Year\\80's\\1984");
  EXPECT_EQ(modTreeview::nodeFileName("Year\\80's\\1984"), "Year_80's_1984");
  // For a search key only the part after the bar is used. In the other keys each backslash and
  // slash becomes an underscore, which is why the player key has two in a row.
  EXPECT_EQ(modTreeview::nodeFileName("SearchHistory\\artist|alpha"), "alpha");
  EXPECT_EQ(modTreeview::nodeFileName("MyMp3Player\\/media/stick/Music/"), "MyMp3Player__media_stick_Music_");
  EXPECT_EQ(modTreeview::Get_ChildCount("Year\\80's"), 10);
  // An unknown key gives 0 just like a node without children, so the count alone cannot tell
  // whether a node exists.
  EXPECT_EQ(modTreeview::Get_ChildCount("Nowhere"), 0);
  EXPECT_EQ(modTreeview::Get_ChildCount("Year\\80's\\1984"), 0);
}

TEST_F(TreeviewTest, RemoveNodeTakesTheSelectedNodeWithItsChildren) {
  modTreeview::Setup_Treeview();
  modTreeview::Add_Child("MyPlaylist", "MyPlaylist\\Party", "Party", 58);
  // Remove_Node takes no key and works on the current item, so the selection has to be set first.
  tree.setCurrentItem(tree.node("Year\\80's"));
  modTreeview::Remove_Node();
  EXPECT_EQ(tree.node("Year\\80's"), nullptr);
  EXPECT_EQ(tree.node("Year\\80's\\1984"), nullptr);
  // The pinned date gives eight decades, and one is gone.
  EXPECT_EQ(modTreeview::Get_ChildCount("Year"), 7);
  // The keys are free again.
  modTreeview::Add_Child("Year", "Year\\80's", "80's", 1);
  // This add would be skipped as a duplicate if the removal had left the old key registered.
  EXPECT_NE(tree.node("Year\\80's"), nullptr);
}

// The list never ends before the 00's, which gives the six decades from 1950 to 2000. From 2010 on
// it grows on the first day of a decade: 2009-12-31 still gives 6 and 2010-01-01 gives 7.
TEST(TreeDecades, RunFromTheFiftiesToTodaysDecade) {
  struct Case {
    QDate today;
    QString last;
    int count;
  } cases[] = {
      {QDate(1999, 5, 1), "00's", 6},  // a wrong clock still gets the fixed decades
      {QDate(2009, 12, 31), "00's", 6},
      {QDate(2010, 1, 1), "10's", 7},
      {QDate(2019, 6, 1), "10's", 7},
      {QDate(2026, 12, 14), "20's", 8},
  };
  for (const Case& c : cases) {
    const QVector<int> decades = modTreeview::decades(c.today);
    ASSERT_EQ(decades.size(), c.count) << c.today.toString().toStdString();
    EXPECT_EQ(decades.first(), 1950);
    EXPECT_EQ(modTreeview::decadeText(decades.last()), c.last) << c.today.toString().toStdString();
  }

  // A decade text is two digits ending in 0, then a quote and s, where the quote may be doubled as
  // in SQL. 50 to 90 belong to the 1900s and 00 to 40 to the 2000s. Other texts give 0, among them
  // 85's, which is no decade start, and 80s, which lacks the quote.
  struct Text {
    const char* text;
    int start;
  } texts[] = {{"50's", 1950}, {"90's", 1990}, {"00's", 2000}, {"10's", 2010}, {"20''s", 2020}, {"40's", 2040},
               {"1984", 0},     {"5's", 0},     {"85's", 0},   {"80s", 0},     {"", 0}};
  for (const Text& t : texts) EXPECT_EQ(modTreeview::decadeStart(t.text), t.start) << t.text;
}

TEST(TreeKeys, ABackslashInAValueKeepsTheKeyShape) {
  // Keys are split at backslashes, so a value must not bring its own. keySegment replaces it
  // reversibly, and the slash in AC/DC passes unchanged because it does not separate parts.
  const QString seg = modTreeview::keySegment("Up\\Down");
  EXPECT_FALSE(seg.contains('\\'));
  EXPECT_EQ(("Artist\\U\\" + seg).split('\\').size(), 3);
  EXPECT_EQ(modTreeview::segmentValue(seg), "Up\\Down");
  EXPECT_EQ(modTreeview::keySegment("AC/DC"), "AC/DC");
}

}  // namespace

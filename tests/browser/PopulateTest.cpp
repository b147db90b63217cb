// Filling the letter nodes and the Genre branch from a small library on demand.

#include "BrowserFixture.h"
#include "browser/LibraryHooks.h"
#include "library/ModFavs.h"
#include "library/modPlayHistory.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDate>
#include <QLocale>

#include <QDir>

namespace {

using browser::CategoryTree;

// Checks that nodes are filled from library rows only when asked for, and that tree and cache
// files agree. Before each test the fixture opens a library, inserts eight rows and builds the
// bare tree; the tests then pass node keys to Populate_Node and compare the children, their keys
// and the files under dat. The last test takes another path: it adds statistics and play rows
// first, then rebuilds the tree and fills the favourites.
QStringList childTexts(const QTreeWidgetItem* n) {
  QStringList texts;
  for (int i = 0; i < n->childCount(); ++i) texts << n->child(i)->text(0);
  return texts;
}

class PopulateTest : public testing_support::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    openLibrary();
    QDir().mkpath(root.file("dat"));
    // The rows cover the awkward values: two spellings of one artist, an accent, a backslash, a
    // doubled quote that SQL reads as one, NULL and empty fields, and a genre with a leading
    // space. Their order matters, because the favourites test refers to rows 1 and 4 by number.
    for (const char* values : {"'/m/1.mp3', 'Alpha', 'Rock'", "'/m/2.mp3', 'abba', 'Pop'",
                               "'/m/3.mp3', 'Abba', 'Rock'", "'/m/4.mp3', 'Up\\Down', ' Jazz'",
                               "'/m/5.mp3', 'O''Brien', NULL", "'/m/6.mp3', NULL, ''", "'/m/7.mp3', '', 'Pop'",
                               "'/m/8.mp3', 'Ärger', 'Rock'"})
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (File, Artist, Genre) values(%1)").arg(values));
    modTreeview::Setup_Treeview();
  }

  // The line ends stay in the returned text, so a comparison also covers the \r\n after each
  // entry.
  QString cacheLines(const QString& name) { return QString::fromUtf8(root.read("dat/" + name)); }
};

TEST_F(PopulateTest, ALetterGetsItsValuesOnceInOrderAndTheCacheHoldsThemOnce) {
  testing_support::ScriptedDialogs dialogs;  // nothing may be shown
  modTreeview::Populate_Node("Artist\\A");
  const QTreeWidgetItem* a = tree.node("Artist\\A");
  ASSERT_NE(a, nullptr);
  // One of abba/Abba, sorted, case and accents ignored.
  EXPECT_EQ(childTexts(a), QStringList({"abba", "Alpha", "Ärger"}));
  // The order compares b, l, r after the first letter, which puts Alpha at index 1.
  EXPECT_EQ(CategoryTree::keyOf(a->child(1)), "Artist\\A\\Alpha");
  EXPECT_EQ(CategoryTree::imageOf(a->child(1)), 52);
  EXPECT_EQ(cacheLines("artist.dat"), "abba\r\nAlpha\r\nÄrger\r\n");

  // Filling a node again must be harmless, since the same key can be asked for more than once.
  modTreeview::Populate_Node("Artist\\A");
  EXPECT_EQ(a->childCount(), 3);  // no duplicates, in the tree or in the cache
  EXPECT_EQ(cacheLines("artist.dat"), "abba\r\nAlpha\r\nÄrger\r\n");

  modTreeview::Populate_Node("Artist\\U");
  const QTreeWidgetItem* u = tree.node("Artist\\U");
  ASSERT_EQ(u->childCount(), 1);
  EXPECT_EQ(u->child(0)->text(0), "Up\\Down");
  // Three parts are the branch, the letter and the value. A raw backslash from the name would make
  // a fourth and break code that splits keys.
  EXPECT_EQ(CategoryTree::keyOf(u->child(0)).split('\\').size(), 3);

  modTreeview::Populate_Node("Artist\\O");
  EXPECT_EQ(childTexts(tree.node("Artist\\O")), QStringList({"O'Brien"}));

  // A letter without values stays childless.
  modTreeview::Populate_Node("Artist\\Z");
  EXPECT_EQ(tree.node("Artist\\Z")->childCount(), 0);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(PopulateTest, GenreFillsEveryGenreAndTheCacheHoldsEachOnce) {
  modTreeview::Populate_Node("Genre");
  // Rock is in three rows and Pop in two, yet each gives one child. The NULL and the empty genre
  // give none, and the leading space of Jazz is kept, which sorts it first.
  EXPECT_EQ(childTexts(tree.node("Genre")), QStringList({" Jazz", "Pop", "Rock"}));
  EXPECT_EQ(CategoryTree::keyOf(tree.node("Genre")->child(1)), "Genre\\Pop");
  modTreeview::Populate_Node("Genre");
  EXPECT_EQ(tree.node("Genre")->childCount(), 3);
  EXPECT_EQ(cacheLines("genre.dat").count("\r\n"), 3);
}

TEST_F(PopulateTest, KeysThatCannotNameAColumnOrAValueFillNothingAndReportNothing) {
  testing_support::ScriptedDialogs dialogs;
  // Errors are set to be shown, so that an empty prompt list really means none was reported.
  app::settings.ShowErrorsEnabled = true;
  const int before = tree.nodeCount();
  // The keys put a quote or bracket where a letter belongs, name an unknown field, carry SQL in
  // the field part, or are empty. The count of 8 at the end shows that the drop statement did not
  // run.
  for (const char* key : {"Artist\\O'", "Artist\\[", "Nofield\\A", "Artist;drop table mytable\\A", "", "Year\\80's"})
    modTreeview::Populate_Node(key);
  EXPECT_EQ(tree.nodeCount(), before);
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_EQ(modDB::Get_RecordCount(), 8);
}

}  // namespace

namespace {

TEST_F(PopulateTest, PlayedDaysAndFavouritesComeIntoTheTreeWithSafeKeys) {
  ASSERT_TRUE(modDB::Create_UserTable(app::UserName));
  // Row 4 goes in before row 1, so the expected Alpha, Up\Down order below cannot come from
  // insertion order.
  modDB::MusicDB.execute("insert into tester_statstable values(4, 0, 0, 1)");  // Up\Down
  modDB::MusicDB.execute("insert into tester_statstable values(1, 0, 0, 1)");  // Alpha
  browser::installLibraryHooks();
  modPlayHistory::Create_PlayHistoryTable();
  const QDate day(2026, 12, 14);
  modPlayHistory::Add_Playhistory("/m/1.mp3", 1, day);
  modPlayHistory::Add_Playhistory("/m/1.mp3", 1, day);

  // SetUp built the tree before any play was stored, so it is emptied and built again to pick up
  // the day.
  tree.clearNodes();
  modTreeview::Setup_Treeview();
  const QTreeWidgetItem* history = tree.node("PlayHistory");
  ASSERT_EQ(history->childCount(), 1);  // two plays on one day
  // The key holds the ISO date whatever the locale, while the text follows the locale.
  EXPECT_EQ(CategoryTree::keyOf(history->child(0)), "PlayHistory\\2026-12-14");
  EXPECT_EQ(history->child(0)->text(0), QLocale().toString(day, "dd/MMM/yy"));
  EXPECT_EQ(CategoryTree::imageOf(history->child(0)), 58);

  ModFavs::Setup_FavoriteArtistAlbum("Artist");
  const QTreeWidgetItem* artists = tree.node("Favorites\\Artist");
  ASSERT_EQ(childTexts(artists), QStringList({"Alpha", "Up\\Down"}));
  const QString key = CategoryTree::keyOf(artists->child(1));
  EXPECT_EQ(key.split('\\').size(), 3);
  // Section 2 is everything after the second backslash, here the encoded name, and segmentValue
  // turns it back into the name as stored.
  EXPECT_EQ(modTreeview::segmentValue(key.section('\\', 2)), "Up\\Down");
  EXPECT_EQ(CategoryTree::imageOf(artists->child(1)), 4);
}

}  // namespace

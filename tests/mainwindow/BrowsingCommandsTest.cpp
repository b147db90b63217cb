// The main window's filter bar, quick search, Top 40, find-by items, bookmarks, view history,
// recent views and shuffle, on a small library.

#include "browser/TrackPopupMenu.h"
#include "core/modMRU.h"
#include "tests/mainwindow/BrowsingFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

class BrowsingCommandsTest : public testing_support::BrowsingTest {
protected:
  void showAll() {
    modDB::Search_For("All", QString());
  }
  // Entry 0 of the history is no view, so seven views make a list of eight. A cleared list gives
  // -1, which tells "nothing run yet" from any real count.
  int historyCount() const { return int(modDB::ViewHistory.size()) - 1; }
};

}  // namespace

TEST_F(BrowsingCommandsTest, FilterBarFillsItsValuesAndNarrowsTheView) {
  // Id, rating and play count are all r, and the year is 1980 + r, so the expected ids can be read
  // straight from each filter.
  for (int r = 1; r <= 6; ++r) addTrack(QStringLiteral("Artist %1").arg(r), "Album", "Rock", 1980 + r, r, r);
  // The library has six artists and this file two; the count of 2 below shows that the values come
  // from the file.
  root.write("dat/artist.dat", "Artist 1\r\nArtist 2\r\n");
  testing_support::ScriptedDialogs dialogs;
  window.Setup_Filter();
  window.Load_FilterOpCombo();

  window.cbofilter->setCurrentIndex(3);  // "Artist"
  EXPECT_EQ(window.cboFilterVal->count(), 2);
  EXPECT_EQ(window.cboFilterVal->currentIndex(), -1);
  window.cbofilter->setCurrentIndex(0);  // "Rating "
  ASSERT_EQ(window.cboFilterVal->count(), 6);
  EXPECT_EQ(window.cboFilterVal->itemText(0), "Awfull");
  EXPECT_EQ(window.cboFilterVal->itemText(5), "Classic");

  // No view on display: nothing is run, and the user is told.
  window.cmdFilter_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(historyCount(), -1);

  // A filter narrows the view on display, so one has to be run first.
  showAll();
  window.cboFilterOp->setCurrentText(">=");
  // The list starts at rating 1, so index 3 is rating 4 and ">=" leaves tracks 4, 5 and 6.
  window.cboFilterVal->setCurrentIndex(3);  // "Good": rating 4
  window.cmdFilter_Click();
  EXPECT_EQ(listedSet(), (QSet<int>{4, 5, 6}));
  EXPECT_EQ(status(), "Filtered Results");

  window.cbofilter->setCurrentIndex(2);  // "Playcount="
  EXPECT_FALSE(window.txtFilterVal->isHidden());
  EXPECT_TRUE(window.cboFilterVal->isHidden());
  // Text that is no comparison is refused with a second prompt, and the SQL of the view must stay
  // untouched.
  window.txtFilterVal->setText("abc");
  const QString before = modDB::CurrentViewSQL;
  window.cmdFilter_Click();
  EXPECT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(modDB::CurrentViewSQL, before);
  // The text carries its own operator here. It narrows the rating result further: play counts up
  // to 5 alone would give tracks 1 to 5, but only 4 and 5 are still in the view.
  window.txtFilterVal->setText("<=5");
  window.cmdFilter_Click();
  EXPECT_EQ(listedSet(), (QSet<int>{4, 5}));

  window.cbofilter->setCurrentIndex(7);  // "Order By "
  window.cboFilterVal->setCurrentIndex(window.cboFilterVal->findText("Year"));
  window.cmdFilter_Click();
  // Compared as a list, not a set, because the order is the point: 1984 comes before 1985.
  EXPECT_EQ(listedIds(), (QVector<int>{4, 5}));
}

TEST_F(BrowsingCommandsTest, QuickSearchTakesTheTextLiterally) {
  addTrack("Abba", "Gold", "Pop", 1976, 0, 0);
  addTrack("Beck", "Odelay", "Pop", 1996, 0, 0);
  // The text matches inside the file path, and only the second track's file ends this way.
  window.txtQuickSearch->setText("/2.mp3");
  window.cmdQuickSearch_Click();
  EXPECT_EQ(listedIds(), QVector<int>{2});
  // Taken as a wildcard the star would list both tracks; taken as a character it matches neither.
  window.txtQuickSearch->setText("*");
  window.cmdQuickSearch_Click();
  EXPECT_TRUE(listedIds().isEmpty());
  window.txtQuickSearch->setText("");
  // An empty text runs no search, which shows in the history not growing.
  const int entries = historyCount();
  window.cmdQuickSearch_Click();
  EXPECT_EQ(historyCount(), entries);
}

TEST_F(BrowsingCommandsTest, Top40ShowsFortyOrSaysThereAreNone) {
  testing_support::ScriptedDialogs dialogs;
  for (int i = 1; i <= 5; ++i) addTrack("A", "B", "C", 2000, 0, 0);
  showAll();
  window.mnuGetTop20_Click();  // nothing played more than once
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "No Files Found for your Top 40");
  // Finding nothing leaves the earlier view in the list instead of emptying it.
  EXPECT_EQ(window.ListView1->itemCount(), 5);

  // These get ids 6 to 105 with play counts 101 to 200, so id 105 is the most played and must head
  // the list.
  for (int i = 1; i <= 100; ++i) addTrack("A", "B", "C", 2000, 0, 100 + i);
  window.mnuGetTop20_Click();
  ASSERT_EQ(window.ListView1->itemCount(), 40);
  EXPECT_EQ(listedIds().first(), 105);  // the most played first
}

TEST_F(BrowsingCommandsTest, FindByTrimsTagPaddingButNotTheGenre) {
  addTrack("Abba", "Gold", "Pop", 1976, 0, 0);
  addTrack("Abbacadabra", "X", "Pop", 1990, 0, 0);
  addTrack("Beck", "Odelay", " Pop", 1996, 0, 0);
  // The popup's values are those of the row it was opened on.
  showAll();
  selectRows({1});
  // The null characters are the padding. Without them "Abbacad" is a prefix of the second artist
  // only, whereas the leading space of the genre must stay for it to match the third track and not
  // the other two.
  window.mnuPopup->setFindBy(QStringLiteral("Abbacad") + QChar(0) + QChar(0), "Gold", "1976", "Song 1", " Pop");
  window.mnuTracksBy_Click();
  EXPECT_EQ(listedIds(), QVector<int>{2});
  EXPECT_EQ(status(), "Viewing all Files by the Artist Abbacad");
  // The find before this replaced the rows, so a row has to be selected again.
  selectRows({1});
  window.mnuGenreBy_Click();
  EXPECT_EQ(listedIds(), QVector<int>{3});
  EXPECT_EQ(status(), "Viewing All Files in the  Pop Genre");
}

// Tree keys use the backslash as their separator, as in "Artist\A\Abba", so a value holding one
// must not be split: cut at it, the artist would become "DC" and find track 3.
TEST_F(BrowsingCommandsTest, FindByTakesABackslashAsPartOfTheValue) {
  addTrack("AC\\DC", "Back in Black", "Rock", 1980, 0, 0);
  addTrack("AC\\DC Tribute", "Thunder", "Rock\\Pop", 1999, 0, 0);
  addTrack("DC", "Other", "Rock", 1980, 0, 0);
  showAll();
  selectRows({1});
  window.mnuPopup->setFindBy("AC\\DC", "Back in Black", "1980", "Song 1", "Rock\\Pop");
  window.mnuTracksBy_Click();
  EXPECT_EQ(listedSet(), (QSet<int>{1, 2}));  // a prefix, as for any other artist
  EXPECT_EQ(status(), "Viewing all Files by the Artist AC\\DC");
  selectRows({1});
  window.mnuGenreBy_Click();
  EXPECT_EQ(listedIds(), QVector<int>{2});
}

TEST_F(BrowsingCommandsTest, BookmarksAreOneLineEachAndRemovedOnesLeaveTheList) {
  selectNode("Artist\\A");
  window.cmdBookmark_Click();
  // Adding the same node again, this time through the menu, must not give a second line or a
  // second entry.
  window.mnuAddBookmark_Click();
  EXPECT_EQ(root.read("vexo.ini").count("Artist\\A="), 1);
  EXPECT_EQ(window.cboBookmark->count(), 1);
  EXPECT_EQ(status(), "Added Bookmark Artist\\A");
  selectNode("Genre");
  window.cmdBookmark_Click();
  EXPECT_EQ(window.cboBookmark->count(), 2);

  window.cmdRemoveBookMark_Click();
  EXPECT_TRUE(modIni::GetINI("bookmarks", "Genre").isEmpty());
  // Removing empties the value but keeps the key's line in the settings file; an empty value
  // therefore counts as no bookmark.
  EXPECT_TRUE(root.read("vexo.ini").contains("Genre=\r\n"));
  EXPECT_EQ(window.cboBookmark->count(), 1);
  selectNode("Artist\\A");
  window.cmdRemoveBookMark_Click();
  EXPECT_EQ(window.cboBookmark->count(), 0);
}

TEST_F(BrowsingCommandsTest, BookmarkAndRecentViewSelectTheirNodes) {
  addTrack("Abba", "Gold", "Pop", 1976, 0, 0);
  modIni::WriteINI("bookmarks", "Artist\\A\\Abba", "Artist\\A\\Abba");
  window.Setup_Bookmarks();
  window.cboBookmark->setCurrentIndex(0);
  window.cboBookmark_Click();
  ASSERT_NE(window.TreeView1->selectedNode(), nullptr);
  EXPECT_EQ(browser::CategoryTree::keyOf(window.TreeView1->selectedNode()), "Artist\\A\\Abba");
  EXPECT_EQ(listedIds(), QVector<int>{1});

  // Clearing the selection makes sure the check below can't pass on the node the bookmark left
  // selected.
  window.TreeView1->setCurrentItem(nullptr);
  modMRU::Add_FileMRU3("Artist\\A\\Abba");
  window.mnuFileMRU3_Click(1);
  ASSERT_NE(window.TreeView1->selectedNode(), nullptr);
  EXPECT_EQ(browser::CategoryTree::keyOf(window.TreeView1->selectedNode()), "Artist\\A\\Abba");
}

TEST_F(BrowsingCommandsTest, BackAndForwardReplayTheHistoryWithoutCuttingIt) {
  for (int i = 1; i <= 7; ++i) addTrack(QStringLiteral("Artist %1").arg(i), "B", "C", 2000, 0, 0);
  for (int i = 1; i <= 7; ++i)
    modDB::Get_SQLResults(modDB::ViewHead() + QStringLiteral(" where mytable.id = %1").arg(i));
  ASSERT_EQ(historyCount(), 7);
  window.cmdForward_Click();  // at the last entry: nothing
  EXPECT_EQ(modDB::ViewHistoryIndex, 7);
  // Four steps back from entry 7 end at entry 3, whose view lists track 3.
  for (int step = 0; step < 4; ++step) window.cmdBack_Click();
  EXPECT_EQ(modDB::ViewHistoryIndex, 3);
  EXPECT_EQ(status(), "Displaying Previous View: 3/7");
  EXPECT_EQ(listedIds(), QVector<int>{3});
  window.cmdForward_Click();
  EXPECT_EQ(status(), "Displaying Previous View: 4/7");
  EXPECT_EQ(historyCount(), 7);

  // A new view opened from the middle, at entry 4, goes to the end as entry 8. Entries 5 to 7 are
  // kept, so one step back shows track 7.
  window.Use_Treeview("All");
  EXPECT_EQ(historyCount(), 8);
  EXPECT_EQ(modDB::ViewHistoryIndex, 8);
  window.cmdForward_Click();
  EXPECT_EQ(modDB::ViewHistoryIndex, 8);
  window.cmdBack_Click();
  EXPECT_EQ(listedIds(), QVector<int>{7});
  // Ten steps from entry 7 would pass the start; the index stops at 1, the first real entry.
  for (int step = 0; step < 10; ++step) window.cmdBack_Click();
  EXPECT_EQ(modDB::ViewHistoryIndex, 1);
}

TEST_F(BrowsingCommandsTest, ALimitedTopListComesBackWholeAndShuffleKeepsItsRows) {
  for (int i = 1; i <= 30; ++i) addTrack("A", "B", "C", 2000, 0, 2 + i);
  window.Use_Treeview("Top25");
  EXPECT_EQ(window.ListView1->itemCount(), 25);
  window.Use_Treeview("All");
  // The limit of 25 is not part of what the history replays, so going back to the top list shows
  // all 30 tracks.
  window.cmdBack_Click();
  EXPECT_EQ(window.ListView1->itemCount(), 30);

  window.cmdShuffle_Click();
  const QVector<int> ids = listedIds();
  EXPECT_EQ(ids.size(), 30);
  // Thirty rows and thirty different ids together prove that none was lost or doubled. The order
  // itself is not checked, since a shuffle may give any.
  EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 30);
  // The list must not count as sorted once its rows are in random order.
  EXPECT_FALSE(window.ListView1->sorted());
  EXPECT_EQ(modDB::ViewHistoryIndex, 1);  // the history is not touched
}

TEST_F(BrowsingCommandsTest, ControlsAndMenuItemsCarryTheirNames) {
  // The lookup goes by object name, so a control renamed or left unnamed fails here even when its
  // member still exists.
  for (const char* name : {"cboFilterVal", "txtFilterVal", "cmdFilter", "cmdQuickSearch", "cmdRemoveBookMark",
                           "cmdBack", "cmdForward", "cmdShuffle"})
    EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(window.cmdFilter->text(), "Go");
  EXPECT_EQ(window.cmdQuickSearch->text(), "Find");
  EXPECT_EQ(window.mnuAddBookmark->shortcut(), QKeySequence("Ctrl+B"));
  EXPECT_EQ(window.mnuCreateNewPlaylist->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_EQ(window.mnuTop40->actions().size(), 3);
  EXPECT_EQ(window.mnuTop40->actions().at(0)->text(), "Top 40 this Week");
}

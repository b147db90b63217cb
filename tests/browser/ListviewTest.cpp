// The result list: the fill from the result of a view in both column layouts, the row limit,
// the Esc stop, the selection arrays in both modes, sorting by a column and column sizing.

#include "BrowserFixture.h"
#include "browser/LibraryHooks.h"
#include "platform/ui/modListViewEnh.h"
#include "core/modFileFunctions.h"
#include "tests/support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>

namespace {

using testing_support::BrowserTest;

QStringList headers(const browser::ReportListView& list) {
  QStringList h;
  for (int c = 1; c <= list.columnCount(); ++c) h << list.columnText(c);
  return h;
}

QStringList row(const browser::ReportListView& list, int index) {
  QStringList cells;
  for (int c = 1; c <= list.columnCount(); ++c) cells << list.cellText(index, c);
  return cells;
}

QStringList columnTexts(const browser::ReportListView& list, int column) {
  QStringList texts;
  for (int i = 1; i <= list.itemCount(); ++i) texts << list.cellText(i, column);
  return texts;
}

class ListviewTest : public BrowserTest {};

TEST_F(ListviewTest, FillShowsExistingFilesInTheLayoutTheOptionChooses) {
  const QString a = musicFile("a/one.mp3", 1000);
  const QString b = musicFile("b/two.mp3", 24);
  const QString empty = root.write("music/empty.mp3", QByteArray());
  const QVector<RecordInfo> rows{record(7, a, "Abba", 0, 0), record(8, root.file("music/gone.mp3"), "Gone"),
                                 record(9, empty, "Empty"), record(12, b, "Beatles", 3, 5)};
  struct Case {
    const char* name;
    bool showFolders;
    QStringList headers, firstRow;
  } cases[] = {
      {"without folder column", false,
       {"File", "Artist", "Track", "TrackNumber", "Album", "Year", "Genre", "Playcount", "Rating"},
       {"one.mp3", "Abba", "Title 7", "7", "Album", "1984", "Pop", "", ""}},
      {"with folder column", true,
       {"File", "Folder", "Artist", "Track", "TrackNumber", "Album", "Year", "Genre", "Playcount", "Rating"},
       {"one.mp3", root.file("music/a/"), "Abba", "Title 7", "7", "Album", "1984", "Pop", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::settings.ShowFoldersEnabled = c.showFolders;
    setResult(rows);
    modListview::Display_SQLResults(!c.showFolders);  // the caller's flag is not read
    EXPECT_EQ(headers(list), c.headers);
    ASSERT_EQ(list.itemCount(), 2);  // the missing and the empty file get no item
    EXPECT_EQ(row(list, 1), c.firstRow);
    EXPECT_EQ(list.item(1).key, "7|" + a);
    EXPECT_EQ(list.item(1).smallIcon, 59);
    EXPECT_EQ(row(list, 2).mid(c.showFolders ? 8 : 7), QStringList({"3", "5"}));
    EXPECT_EQ(modListview::DisplayedFiles, QStringList({"", a, "", "", b}));
    EXPECT_EQ(panel(4), "4 Files.");  // the rows the fill set out to show
    EXPECT_EQ(panel(5), modFileFunctions::Get_FileSize2(1024));
    // The Esc prompt of the fill does not outlast it.
    EXPECT_EQ(panel(1), "Display File 4 of 4");
  }
}

TEST_F(ListviewTest, ResultNeverFilledLeavesEverythingAndAnEmptyResultEmptiesTheList) {
  const QString a = musicFile("a.mp3");
  setResult({record(1, a)});
  modListview::Display_SQLResults();
  ASSERT_EQ(list.itemCount(), 1);

  modDB::ResultRecords.clear();  // never filled
  modListview::Display_SQLResults();
  EXPECT_EQ(list.itemCount(), 1);
  EXPECT_EQ(modListview::DisplayedFiles.size(), 2);
  EXPECT_EQ(panel(4), "1 Files.");

  setResult({});  // a query without rows
  modListview::Display_SQLResults();
  EXPECT_EQ(list.itemCount(), 0);
  EXPECT_EQ(list.columnCount(), 9);
  EXPECT_EQ(panel(4), "0 Files.");
  EXPECT_EQ(panel(5), modFileFunctions::Get_FileSize2(0));
}

TEST_F(ListviewTest, RowLimitBoundsTheItemsButNotTheDisplayedFiles) {
  const QString a = musicFile("a.mp3");
  QVector<RecordInfo> rows;
  for (int i = 1; i <= 300; ++i) rows << record(i, a);
  setResult(rows);
  modListview::Display_SQLResults(false, false, false, 40);
  EXPECT_EQ(list.itemCount(), 40);
  EXPECT_EQ(panel(4), "40 Files.");
  ASSERT_EQ(modListview::DisplayedFiles.size(), 301);
  EXPECT_EQ(modListview::DisplayedFiles[40], a);
  EXPECT_TRUE(modListview::DisplayedFiles[41].isEmpty());
  EXPECT_TRUE(modListview::DisplayedFiles[300].isEmpty());

  modListview::Display_SQLResults(false, false, false, 500);
  EXPECT_EQ(list.itemCount(), 300);
  EXPECT_EQ(panel(4), "300 Files.");
}

TEST_F(ListviewTest, EscStopsOnlyAFillOfMoreThanAThousandRows) {
  testing_support::ScriptedDialogs dialogs;
  const QString a = musicFile("a.mp3");
  for (int n : {1000, 1500}) {
    SCOPED_TRACE(n);
    dialogs.clear();
    QVector<RecordInfo> rows;
    for (int i = 1; i <= n; ++i) rows << record(i, a);
    setResult(rows);
    QCoreApplication::postEvent(&list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    modListview::Display_SQLResults();
    QCoreApplication::processEvents();  // the Esc left over from the short fill
    if (n <= 1000) {
      EXPECT_EQ(list.itemCount(), n);
      EXPECT_TRUE(dialogs.prompts().empty());
    } else {
      EXPECT_GT(list.itemCount(), 0);
      EXPECT_LT(list.itemCount(), n);
      ASSERT_EQ(dialogs.prompts().size(), 1u);
      EXPECT_EQ(dialogs.prompts()[0].text, "There are too many Files to Load, perhaps refine your search.");
      EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Information);
      EXPECT_EQ(panel(4), "1500 Files.");  // count and size still follow
    }
  }
}

TEST_F(ListviewTest, DuplicateKeysAreSkippedAndTheFirstItemKept) {
  const QString a = musicFile("a.mp3");
  setResult({record(1, a, "First"), record(1, a, "Second"), record(2, a, "Third")});
  modListview::Display_SQLResults();
  EXPECT_EQ(columnTexts(list, 2), QStringList({"First", "Third"}));
  modListview::Add_ListViewItem(record(2, a, "Again"));
  EXPECT_EQ(list.itemCount(), 2);
}

TEST_F(ListviewTest, TheListKeepsShowingItsRowsWhenTheResultChangesOrIsChangedInPlace) {
  const QString a = musicFile("a.mp3"), b = musicFile("b.mp3");
  setResult({record(1, a, "Abba"), record(2, b, "Beatles")});
  modListview::Display_SQLResults();
  // The next view's query replaces the result; a routine changes a row in place.
  setResult({record(3, a, "Cream")});
  modDB::ResultRecords[1].artist = QStringLiteral("Changed");
  EXPECT_EQ(columnTexts(list, 2), QStringList({"Abba", "Beatles"}));
  EXPECT_EQ(list.itemKey(2), "2|" + b);
  EXPECT_EQ(list.textLength(1, 1), QStringLiteral("a.mp3").size());
  // Read in full, sorted and exported the items are the same.
  EXPECT_EQ(list.item(2).subItems.first(), "Beatles");
  ASSERT_EQ(list.sortOrder(), Qt::AscendingOrder);
  modListViewEnh::EnhListView_SortColumns(list, 2, false);  // the first click sorts descending
  EXPECT_EQ(columnTexts(list, 2), QStringList({"Beatles", "Abba"}));
  EXPECT_EQ(modListview::Get_ListedIDs(), 2);
  EXPECT_EQ(modListview::ListedIDs, QVector<int>({0, 2, 1}));
}

class SelectionTest : public ListviewTest {
protected:
  void SetUp() override {
    ListviewTest::SetUp();
    for (int i = 1; i <= 4; ++i) files << musicFile(QStringLiteral("t%1.mp3").arg(i));
    setResult({record(11, files[0]), record(12, files[1]), record(13, files[2]), record(14, files[3])});
    modListview::Display_SQLResults();
  }
  QStringList files;
};

TEST_F(SelectionTest, SelectedItemsFillTheArraysInListOrder) {
  EXPECT_EQ(modListview::Get_SelectedFiles(), 0);
  EXPECT_EQ(modListview::SelectedFiles, QStringList{QString()});  // slot 0 only
  EXPECT_EQ(modListview::Get_ListviewSelectedFilesList(), "");
  EXPECT_EQ(modListview::Get_SelectedID(), 0);

  list.setCurrentIndex(list.model()->index(2, 0));  // item 3, which also selects it
  list.setSelected(2, true);
  EXPECT_EQ(modListview::Get_SelectedFiles(), 2);
  EXPECT_EQ(modListview::SelectedFiles, QStringList({"", files[1], files[2]}));
  EXPECT_EQ(modListview::SelectedIDs, QVector<int>({0, 12, 13}));
  EXPECT_EQ(modListview::Get_ListviewSelectedFilesList(), files[1] + "\r\n" + files[2] + "\r\n");
  EXPECT_EQ(modListview::Get_SelectedFile(), "");  // two chosen
  EXPECT_EQ(modListview::Get_SelectedID(), 13);    // the item holding the selection

  list.setSelected(2, false);
  EXPECT_EQ(modListview::Get_SelectedFile(), files[2]);
  EXPECT_EQ(modListview::SelectedIDs, QVector<int>({0, 13}));

  modListview::Deselect_ListviewItems();
  EXPECT_EQ(modListview::Get_SelectedFiles(), 0);
  EXPECT_EQ(modListview::SelectedIDs, QVector<int>{0});  // the earlier selection is gone
  EXPECT_EQ(modListview::SelectedFiles, QStringList{QString()});
  EXPECT_EQ(modListview::Get_SelectedID(), 0);
}

TEST_F(SelectionTest, WithCheckBoxesTheCheckedItemsCount) {
  list.setCheckboxes(true);
  list.setChecked(1, true);
  list.setChecked(4, true);
  list.setCurrentIndex(list.model()->index(1, 0));  // item 2 highlighted, not checked
  EXPECT_EQ(modListview::Get_SelectedFiles(), 2);
  EXPECT_EQ(modListview::SelectedFiles, QStringList({"", files[0], files[3]}));
  EXPECT_EQ(modListview::Get_SelectedFile(), "");

  list.setChecked(4, false);
  // One checked item: the path is that of the highlighted item.
  EXPECT_EQ(modListview::Get_SelectedFile(), files[1]);
  EXPECT_EQ(modListview::SelectedIDs, QVector<int>({0, 11}));

  // A check through the view's own check box counts the same.
  const QModelIndex third = list.model()->index(2, 0);
  list.model()->setData(third, Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(modListview::Get_SelectedFiles(), 2);
}

TEST_F(SelectionTest, ListedFilesAndIdsFollowTheListOrder) {
  modListViewEnh::EnhListView_SortColumns(list, 1, false);  // descending by file name
  EXPECT_EQ(modListview::Get_DisplayedFiles(), 4);
  EXPECT_EQ(modListview::DisplayedFiles, QStringList({"", files[3], files[2], files[1], files[0]}));
  EXPECT_EQ(modListview::Get_ListedIDs(), 4);
  EXPECT_EQ(modListview::ListedIDs, QVector<int>({0, 14, 13, 12, 11}));
  EXPECT_EQ(modListview::Get_ListViewFile(2), files[2]);

  setResult({});
  modListview::Display_SQLResults();
  EXPECT_EQ(modListview::Get_ListedIDs(), 0);
  EXPECT_EQ(modListview::ListedIDs.size(), 5);  // unchanged
  EXPECT_EQ(modListview::Get_DisplayedFiles(), 0);
  EXPECT_EQ(modListview::DisplayedFiles, QStringList({""}));
  EXPECT_EQ(panel(4), "0 Files.");
}

TEST_F(ListviewTest, ColumnClicksSortByTextAndFlipTheOneDirection) {
  const QString a = musicFile("a.mp3");
  app::settings.ShowFoldersEnabled = false;
  setResult({record(1, a, "b", 9), record(2, a, "C", 10), record(3, a, "a", 2)});
  modListview::Display_SQLResults();
  const int artist = 2, playcount = 8;
  EXPECT_TRUE(modListViewEnh::EnhListView_SortColumns(list, artist, false));
  EXPECT_EQ(columnTexts(list, artist), QStringList({"C", "b", "a"}));  // first click: descending
  EXPECT_TRUE(modListViewEnh::EnhListView_SortColumns(list, artist, false));
  EXPECT_EQ(columnTexts(list, artist), QStringList({"a", "b", "C"}));  // case ignored
  EXPECT_TRUE(modListViewEnh::EnhListView_SortColumns(list, playcount, false));
  EXPECT_EQ(columnTexts(list, playcount), QStringList({"9", "2", "10"}));  // text order, descending
  EXPECT_TRUE(modListViewEnh::EnhListView_SortColumns(list, playcount, false));
  EXPECT_EQ(columnTexts(list, playcount), QStringList({"10", "2", "9"}));

  // Sorting stays on: the next fill comes in the list's order, and so do single adds.
  setResult({record(4, a, "x", 5), record(5, a, "y", 11)});
  modListview::Display_SQLResults();
  EXPECT_EQ(columnTexts(list, playcount), QStringList({"11", "5"}));
  modListview::Add_ListViewItem(record(6, a, "z", 3), 59, true, true, false);
  EXPECT_EQ(columnTexts(list, playcount), QStringList({"11", "3", "5"}));

  // A click on the header does the same as the column click handler.
  list.setSorted(false);
  QObject::connect(&list, &browser::ReportListView::columnClicked,
                   [this](int c) { modListViewEnh::EnhListView_SortColumns(list, c, false); });
  list.show();
  QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {},
                    QPoint(list.header()->sectionViewportPosition(1) + 5, 5));
  EXPECT_EQ(list.sortKey(), 1);
  EXPECT_EQ(list.sortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(columnTexts(list, artist), QStringList({"z", "y", "x"}));

  browser::ReportListView empty;
  EXPECT_TRUE(modListViewEnh::EnhListView_SortColumns(empty, 1, false));
  EXPECT_FALSE(empty.sorted());
}

TEST_F(ListviewTest, ColumnSizingOnlyWidens) {
  const QString a = musicFile("a.mp3");
  app::settings.ShowFoldersEnabled = false;
  setResult({record(1, a, QString(30, 'w'))});
  modListview::Display_SQLResults();  // sizes the columns
  EXPECT_GE(list.columnWidthTwips(2), 30 * 80);
  EXPECT_LT(list.columnWidthTwips(2), 30 * 80 + 15);
  EXPECT_EQ(list.columnWidthTwips(9), 1440);  // empty cells keep the default width

  list.setColumnWidthTwips(2, 6000);
  list.setColumnWidthTwips(3, 150);
  EXPECT_TRUE(modListViewEnh::EnhListView_ResizeColumns(list, false));
  EXPECT_EQ(list.columnWidthTwips(2), 6000);                  // never narrowed
  EXPECT_GE(list.columnWidthTwips(3), QString("Title 1").size() * 80);  // widened

  browser::ReportListView empty;
  empty.addColumn("File");
  empty.setColumnWidthTwips(1, 150);
  EXPECT_TRUE(modListViewEnh::EnhListView_ResizeColumns(empty, false));
  EXPECT_EQ(empty.columnWidthTwips(1), 150);
}

// The column sizing measures the rows without making their texts: each column's longest length
// must be the longest text the list shows in it, in both layouts, for rows of the result and
// for an item added beside them.
TEST_F(ListviewTest, LongestTextsAreTheLongestShownCells) {
  RecordInfo big = record(2, musicFile("deep/er/a much longer file name.mp3"), "Artist");
  big.year = -1234;
  big.TrackNumber = 123456;
  big.playcount = 0;
  big.rating = 10;
  RecordInfo played = record(3, musicFile("b.mp3"), QString(40, 'w'), 1000000, 0);
  played.genre = QString();
  for (bool showFolders : {false, true}) {
    SCOPED_TRACE(showFolders ? "with folder column" : "without folder column");
    app::settings.ShowFoldersEnabled = showFolders;
    setResult({record(1, musicFile("a.mp3")), big, played});
    modListview::Display_SQLResults();
    RecordInfo added = record(4, musicFile("c.mp3"));
    added.genre = QString(25, 'g');
    modListview::Add_ListViewItem(added, 59, true, true, showFolders);
    ASSERT_EQ(list.itemCount(), 4);
    QVector<int> expected(list.columnCount() + 1, 0);
    for (int i = 1; i <= list.itemCount(); ++i)
      for (int c = 1; c <= list.columnCount(); ++c)
        expected[c] = std::max(expected[c], int(list.cellText(i, c).size()));
    EXPECT_EQ(list.longestTextLengths(), expected);
  }
}

// A fill in the layout already shown keeps the header's sections but sets them back as new
// ones: default widths widened to the texts, every column in its own place and shown.
TEST_F(ListviewTest, ARefillInTheSameLayoutSetsTheColumnsBack) {
  app::settings.ShowFoldersEnabled = true;
  setResult({record(1, musicFile("a.mp3"), QString(30, 'w'))});
  modListview::Display_SQLResults();
  QVector<double> widths;
  for (int c = 1; c <= list.columnCount(); ++c) widths << list.columnWidthTwips(c);

  list.setColumnWidthTwips(3, 9000);
  list.setColumnWidthTwips(5, 150);
  list.header()->moveSection(0, 4);
  list.header()->setSectionHidden(6, true);
  modListview::Display_SQLResults();
  QVector<double> again;
  for (int c = 1; c <= list.columnCount(); ++c) again << list.columnWidthTwips(c);
  EXPECT_EQ(again, widths);
  for (int c = 0; c < list.columnCount(); ++c) {
    EXPECT_EQ(list.header()->visualIndex(c), c);
    EXPECT_FALSE(list.header()->isSectionHidden(c));
  }
  EXPECT_EQ(headers(list).at(1), "Folder");
}

TEST_F(ListviewTest, AutomaticWidthsNeverPassHalfTheListAndFollowItsWidth) {
  const QString a = musicFile("a.mp3");
  app::settings.ShowFoldersEnabled = false;
  list.resize(600, 300);
  setResult({record(1, a, QString(200, 'w'))});  // 200 characters: 16000 twips asked
  modListview::Display_SQLResults();
  EXPECT_EQ(list.columnWidthTwips(2), 300 * 15);  // half of 600 pixels
  EXPECT_GE(list.columnWidthTwips(3), QString("Title 1").size() * 80);  // short texts as before

  // The list grows and shrinks: the column follows, up to the width its text asks for.
  list.show();
  list.resize(900, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.columnWidthTwips(2), 450 * 15);
  list.resize(5000, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.columnWidthTwips(2), 1067 * 15);  // 16000 twips, rounded up to whole pixels
  list.resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.columnWidthTwips(2), 200 * 15);

  // A column the user dragged keeps its width.
  list.header()->resizeSection(1, 50);
  list.resize(900, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.columnWidthTwips(2), 50 * 15);
  list.hide();
}

TEST_F(ListviewTest, TheFileCountFollowsTheList) {
  const QString a = musicFile("a.mp3");
  const QString b = musicFile("b.mp3");
  setResult({record(1, a), record(2, b)});
  modListview::Display_SQLResults();
  EXPECT_EQ(panel(4), "2 Files.");

  // Emptied: no file.
  modListview::Clear_Listview(list);
  EXPECT_EQ(panel(4), "0 Files.");
  // Another list emptied leaves the count of this one.
  modListview::Display_SQLResults();
  browser::ReportListView other;
  modListview::Clear_Listview(other);
  EXPECT_EQ(panel(4), "2 Files.");

  // The library's own fills add row by row; the count follows once they are done.
  browser::installLibraryHooks();
  library::browserHooks().clearListItems();
  EXPECT_EQ(panel(4), "0 Files.");
  for (int id : {3, 4, 5}) library::browserHooks().addListViewItem(record(id, a), false);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.itemCount(), 3);
  EXPECT_EQ(panel(4), "3 Files.");

  // An empty result (an empty favourites view) empties the list and counts 0.
  setResult({});
  modListview::Display_SQLResults();
  EXPECT_EQ(list.itemCount(), 0);
  EXPECT_EQ(panel(4), "0 Files.");
}

}  // namespace

// Shuffling the result on display: the same rows in another order, all of them listed.

#include "browser/Shuffle.h"
#include "core/modIni.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QSet>
#include <numeric>

namespace {

// Checks that a shuffle reorders the records, the file paths and the list together. The tests fill
// the result arrays through fill, shuffle them, and read the order back with resultIds.
class ShuffleTest : public testing_support::BrowserTest {
protected:
  void fill(int n) {
    QVector<RecordInfo> rows;
    for (int i = 1; i <= n; ++i) rows << record(i, musicFile(QStringLiteral("%1.mp3").arg(i)));
    setResult(rows);
    // Both result arrays count rows from 1. Slot 0 is an unused placeholder, so index i means the
    // same row in each.
    modDB::ResultFiles = QVector<QString>(1);
    for (const RecordInfo& r : rows) modDB::ResultFiles << r.file;
  }
  QVector<int> resultIds() const {
    QVector<int> ids;
    for (int i = 1; i < modDB::ResultRecords.size(); ++i) ids << modDB::ResultRecords[i].id;
    return ids;
  }
};

}  // namespace

TEST_F(ShuffleTest, EveryRowOnceAndTheListFollows) {
  fill(300);
  // The list starts cut to 40 items, so finding 300 later proves that the shuffle refills it
  // without that limit.
  modListview::Display_SQLResults(false, false, false, 40);
  ASSERT_EQ(list.itemCount(), 40);
  modGeneral::Shuffle_Results(modDB::ResultRecords);
  const QVector<int> ids = resultIds();
  ASSERT_EQ(ids.size(), 300);
  // A set drops duplicates, so 300 ids in it mean that no row was lost or repeated.
  EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 300);
  QVector<int> inOrder(300);
  std::iota(inOrder.begin(), inOrder.end(), 1);
  EXPECT_NE(ids, inOrder);
  // The whole result is listed, in the new order, and the paths stay with their rows.
  ASSERT_EQ(list.itemCount(), 300);
  for (int i = 1; i <= 300; ++i) {
    EXPECT_EQ(modDB::ResultFiles[i], modDB::ResultRecords[i].file);
    EXPECT_EQ(modListview::DisplayedFiles[i], modDB::ResultRecords[i].file);
  }
  EXPECT_EQ(panel(4), "300 Files.");
}

TEST_F(ShuffleTest, OneRowStaysAndNoRowsIsReportedWithTheListLeftAlone) {
  fill(1);
  modGeneral::Shuffle_Results(modDB::ResultRecords);
  EXPECT_EQ(resultIds(), QVector<int>{1});
  EXPECT_EQ(list.itemCount(), 1);

  testing_support::ScriptedDialogs dialogs;
  app::settings.ShowErrorsEnabled = true;
  // A single element is slot 0 alone, a result without rows. The one item listed before must
  // survive.
  modDB::ResultRecords = QVector<RecordInfo>(1);
  modGeneral::Shuffle_Results(modDB::ResultRecords);
  EXPECT_EQ(list.itemCount(), 1);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
}

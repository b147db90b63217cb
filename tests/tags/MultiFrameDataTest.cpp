/*
 * Checks a list of frame values, indexed from 1, by adding, placing, replacing, removing and
 * clearing items. A helper copies the list out through Count and Item, so the tests can compare
 * its whole content and order at once. The placement cases start from a fresh three-item list,
 * because an earlier insertion would shift the indexes.
 */
#include "platform/base/VbError.h"
#include "tags/MultiFrameData.h"

#include <gtest/gtest.h>

namespace {

QStringList items(const MultiFrameData& list) {
  QStringList out;
  for (int i = 1; i <= list.Count(); ++i) out << list.Item(i);
  return out;
}

MultiFrameData abc() {
  MultiFrameData list;
  for (const char* s : {"a", "b", "c"}) list.Add(s);
  return list;
}

TEST(MultiFrameData, DuplicatesAreDroppedByKeyAndTextItemsAreTrimmedAndCut) {
  MultiFrameData list;
  list.Add("http://x");
  list.Add(" http://x ");
  list.Add(QString("http://x") + QChar(0) + "junk");
  list.Add("http://y");
  EXPECT_EQ(items(list), QStringList({"http://x", "http://y"}));
  // Byte items keep every byte.
  list.AddBytes(QByteArray("\0\xFF pic ", 7));
  // Trimming would lose the last space, and a cut at the zero byte would leave nothing.
  EXPECT_EQ(list.ItemBytes(3), QByteArray("\0\xFF pic ", 7));
}

TEST(MultiFrameData, PlacementBeforeAndAfter) {
  const struct {
    const char* name;
    std::optional<int> before, after;
    QStringList expected;
  } rows[] = {
    {"before 0", 0, std::nullopt, {"x", "a", "b", "c"}},
    {"before 2", 2, std::nullopt, {"a", "x", "b", "c"}},
    {"before 9", 9, std::nullopt, {"a", "b", "c", "x"}},
    {"after 0", std::nullopt, 0, {"a", "x", "b", "c"}},
    {"after 3", std::nullopt, 3, {"a", "b", "c", "x"}},
    {"after 7", std::nullopt, 7, {"a", "b", "c", "x"}},
    {"after 1", std::nullopt, 1, {"a", "x", "b", "c"}},
  };
  for (const auto& row : rows) {
    MultiFrameData list = abc();
    // A before index of 0 goes to the front, and an index past the end appends. An after index of
    // 0 acts like 1, so x lands behind a.
    list.Add("x", row.before, row.after);
    EXPECT_EQ(items(list), row.expected) << row.name;
  }
  MultiFrameData empty;
  empty.Add("x", 5, 5);
  EXPECT_EQ(items(empty), QStringList({"x"}));
}

TEST(MultiFrameData, ItemLetRemoveAndBadIndexes) {
  MultiFrameData list = abc();
  list.Item(3, "z");
  EXPECT_EQ(items(list), QStringList({"a", "b", "z"}));
  list.Item(1, "y");
  EXPECT_EQ(items(list), QStringList({"y", "b", "z"}));
  list.Add("z");  // the replaced item has no key: the same text can be added again
  EXPECT_EQ(list.Count(), 4);
  list.Remove(2);
  EXPECT_EQ(items(list), QStringList({"y", "z", "z"}));
  // Three items are left, so 4 is the first index past the end.
  for (int bad : {0, 4, -1}) {
    try {
      list.Item(bad);
      ADD_FAILURE() << bad;
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.number(), 5);
    }
    EXPECT_THROW(list.Remove(bad), vb::VbError);
    EXPECT_THROW(list.Item(bad, "q"), vb::VbError);
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace

// The values type-ahead completes from: read once, searched by prefix without regard to case,
// every typed character taken literally.

#include "library/TypeAheadValues.h"
#include "platform/base/VbError.h"
#include "tests/library/QueryFixture.h"

namespace {

using testing_support::QueryTest;

TEST_F(QueryTest, TypeAheadFindsTheFirstValueBeginningWithTheTypedText) {
  library::TypeAheadValues values;
  values.open(modDB::DatabasePath, "mytable", "artist");
  ASSERT_TRUE(values.isOpen());
  struct Case {
    QString typed;
    bool found;
    QString value;
  };
  const std::vector<Case> cases{
      {"o'b", true, "O'Brien"}, {"[l", true, "[Live]"}, {"50%", true, "50%"},  {"a*", true, "A*Star"},
      {"who?", true, "Who?"},   {"#", true, "#1 Hits"}, {"up\\", true, "Up\\Down"}, {"zz", false, ""},
      {"queen", true, "Queen"}, {"A", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QString value;
    EXPECT_EQ(values.findFirst(c.typed, value), c.found);
    if (c.found && !c.value.isEmpty()) {
      EXPECT_EQ(value, c.value);
    }
    if (c.found) {
      EXPECT_TRUE(value.startsWith(c.typed, Qt::CaseInsensitive));
    }
  }

  // Read once: an artist added later is not offered until the values are read again.
  insert({41000, "/music/new.mp3", "Zappa", "Peaches", "Hot Rats", 1969, "Rock"});
  QString value;
  EXPECT_FALSE(values.findFirst("zap", value));
  values.open(modDB::DatabasePath, "mytable", "artist");
  EXPECT_TRUE(values.findFirst("zap", value));
  EXPECT_EQ(value, "Zappa");

  // Table and field go into the statement as they are: anything but a plain name is refused
  // before the values read so far are let go.
  for (const auto& [table, field] : {std::pair<QString, QString>{"mytable", "artist, file"},
                                     {"mytable where 1=1", "artist"}, {"mytable", ""}}) {
    EXPECT_THROW(values.open(modDB::DatabasePath, table, field), vb::VbError);
    EXPECT_TRUE(values.findFirst("zap", value));
  }
}

TEST_F(QueryTest, TypeAheadReadsItsValuesAtTheFirstLookUp) {
  library::TypeAheadValues values;
  values.open(modDB::DatabasePath, "mytable", "artist");
  // Added after the open but before anything was typed: the first look-up reads it.
  insert({41000, "/music/new.mp3", "Zappa", "Peaches", "Hot Rats", 1969, "Rock"});
  QString value;
  EXPECT_TRUE(values.findFirst("zap", value));
  EXPECT_EQ(value, "Zappa");
}

TEST(TypeAheadValues, UnreadValuesRaise) {
  library::TypeAheadValues values;
  QString value;
  EXPECT_FALSE(values.isOpen());
  EXPECT_THROW(values.findFirst("a", value), vb::VbError);
  EXPECT_THROW(values.open("/nonexistent/db.mdb", "mytable", "artist"), vb::VbError);
}

}  // namespace

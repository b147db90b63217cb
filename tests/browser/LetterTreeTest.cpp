// The letter nodes of the Artist, Track and Album branches: which letter a name stands under,
// and that every track stands under exactly one letter of each branch, in the node's children
// and in the node's view. Also the views the tree builds itself: decades and values holding "\".

#include "BrowserFixture.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/SqlQuote.h"

#include <QSet>

namespace {

struct Name {
  const char* name;  // nullptr: Null in the library
  const char* letter;
};

// Names as real libraries hold them, with the letter node each belongs to.
const Name names[] = {
    {"Abba", "A"},
    {"abba lower", "A"},
    {"Édith Piaf", "E"},      // an accent: the base letter
    {"émile", "E"},
    {"ö", "O"},               // one letter alone, small
    {"Ærøskøbing", "A"},      // letters Unicode does not decompose
    {"Øresund", "O"},
    {"Łódź", "L"},
    {"ｚｅｎ", "Z"},           // fullwidth
    {"1000 Maniacs", "#"},    // a digit
    {"'Til Tuesday", "#"},    // punctuation
    {"日本", "#"},             // another script
    {"Ωmega", "#"},
    {"Юля", "#"},
    {" Blank", "#"},          // a leading blank
    {"", "#"},                // empty
    {nullptr, "#"},           // Null
    {"AC\\DC", "A"},
};

TEST(IndexLetter, AccentsGoToTheirBaseLetterAndEverythingElseToHash) {
  for (const Name& n : names) {
    if (!n.name) continue;
    EXPECT_EQ(db::indexLetter(QString::fromUtf8(n.name)), QString::fromLatin1(n.letter)) << n.name;
  }
  // A character outside the basic plane: another script.
  EXPECT_EQ(db::indexLetter(QString::fromUcs4(U"\U0001D400bc")), "A");  // mathematical bold A
  EXPECT_EQ(db::indexLetter(QString::fromUcs4(U"\U0001F3B5 note")), "#");
  EXPECT_EQ(modTreeview::indexLetters().size(), 27);
  EXPECT_EQ(modTreeview::indexLetters().last(), "#");
}

class LetterTreeTest : public testing_support::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    openLibrary();
    ASSERT_TRUE(modDB::Create_UserTable(app::UserName));
    int id = 0;
    for (const Name& n : names) {
      ++id;
      const QString value = n.name ? db::sqlQuote(QString::fromUtf8(n.name)) : QStringLiteral("Null");
      // Year: one track per year from 1950 on, so the decades have tracks too.
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track, Album, Year) values "
                                            "(%1, '/m/%1.mp3', %2, %2, %2, %3)")
                                 .arg(id)
                                 .arg(value)
                                 .arg(1950 + 5 * (id - 1)));
      modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values(%1, 0, 0, 0)").arg(id));
    }
    QDir().mkpath(root.file("dat"));
    app::setTodayForTests(QDate(2026, 12, 14));
    modTreeview::Setup_Treeview();
  }
  void TearDown() override {
    app::setTodayForTests(QDate());
    BrowserTest::TearDown();
  }

  static QSet<int> viewIds(const QString& sql) {
    EXPECT_FALSE(sql.isEmpty());
    modDB::Get_SQLResults(sql);
    QSet<int> ids;
    for (int i = 1; i < modDB::ResultRecords.size(); ++i) ids.insert(modDB::ResultRecords[i].id);
    return ids;
  }
};

TEST_F(LetterTreeTest, EveryTrackStandsUnderExactlyOneLetterOfEachBranch) {
  const int tracks = static_cast<int>(std::size(names));
  for (const char* branch : {"Artist", "Track", "Album"}) {
    QHash<int, QString> letterOf;  // track id -> the letter whose view shows it
    for (const QString& letter : modTreeview::indexLetters()) {
      const QString key = QString::fromLatin1(branch) + u'\\' + letter;
      modTreeview::Populate_Node(key);
      for (int id : viewIds(modTreeview::categoryViewSql(branch, letter, true))) {
        EXPECT_FALSE(letterOf.contains(id)) << branch << " " << id << " under " << letter.toStdString() << " and "
                                            << letterOf.value(id).toStdString();
        letterOf.insert(id, letter);
      }
    }
    ASSERT_EQ(letterOf.size(), tracks) << branch;  // no track is unreachable
    for (int id = 1; id <= tracks; ++id) {
      const Name& n = names[id - 1];
      EXPECT_EQ(letterOf.value(id), QString::fromLatin1(n.letter)) << branch << " " << (n.name ? n.name : "Null");
      // A name has its node under its letter; an empty or Null name has none (its track is
      // reached through the "#" node's view).
      if (n.name && *n.name) {
        const QString value = QString::fromUtf8(n.name);
        const QString key = QString::fromLatin1(branch) + u'\\' + QString::fromLatin1(n.letter) + u'\\' +
                            modTreeview::keySegment(value);
        ASSERT_NE(tree.node(key), nullptr) << key.toStdString();
        EXPECT_EQ(tree.node(key)->text(0), value);
      }
    }
  }
  // The "#" node holds the names that start with no letter, in the collation's order.
  const QTreeWidgetItem* other = tree.node("Artist\\#");
  QStringList texts;
  for (int i = 0; i < other->childCount(); ++i) texts << other->child(i)->text(0);
  EXPECT_EQ(texts.size(), 6);
  EXPECT_TRUE(texts.contains(QString::fromUtf8("日本")));
  EXPECT_TRUE(texts.contains("'Til Tuesday"));
}

TEST_F(LetterTreeTest, DecadesAndValuesHoldingABackslashGetTheirOwnViews) {
  // The decades up to today's, each the ten years from its first.
  for (const char* decade : {"50's", "00's", "10's", "20's"}) {
    const int from = modTreeview::decadeStart(decade);
    QSet<int> expected;
    for (int id = 1; id <= int(std::size(names)); ++id) {
      const int year = 1950 + 5 * (id - 1);
      if (year >= from && year <= from + 9) expected.insert(id);
    }
    ASSERT_FALSE(expected.isEmpty()) << decade;
    EXPECT_EQ(viewIds(modTreeview::categoryViewSql("Year", decade, true)), expected) << decade;
  }
  EXPECT_NE(tree.node("Year\\20's\\2026"), nullptr);

  // A value holding "\" lists the tracks that start with the whole value, in any branch; its
  // key segment carries the stand-in character and maps back before the query.
  const int acdc = int(std::size(names));
  for (const char* branch : {"Artist", "Track", "Album", "Genre"}) {
    const QString segment = modTreeview::keySegment("AC\\DC");
    const QSet<int> ids = viewIds(modTreeview::categoryViewSql(branch, segment, false));
    if (QByteArray(branch) == "Genre")
      EXPECT_TRUE(ids.isEmpty());
    else
      EXPECT_EQ(ids, QSet<int>{acdc}) << branch;
  }
  modTreeview::Populate_Node("Artist\\A");
  EXPECT_NE(tree.node("Artist\\A\\" + modTreeview::keySegment("AC\\DC")), nullptr);

  // Everything else is the library's category search.
  struct Plain {
    const char* category;
    const char* segment;
    bool secondLevel;
  } plain[] = {{"Artist", "Abba", false}, {"Artist", "A", false},  {"Year", "1984", false},
               {"Year", "80's", false},   {"Ratings", "A", true}, {"Genre", "A", true}};
  for (const Plain& p : plain)
    EXPECT_TRUE(modTreeview::categoryViewSql(p.category, p.segment, p.secondLevel).isEmpty()) << p.segment;
}

}  // namespace

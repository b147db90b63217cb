// Type-ahead on a text box: completion with the untyped part selected, Backspace and Delete
// without a new suggestion, apostrophes and pattern characters typed safely, failures shown.

#include "browser/AutoComplete.h"
#include "platform/db/SqlQuote.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testing_support::RootTest;
using testing_support::ScriptedDialogs;

class AutoCompleteTest : public RootTest {
protected:
  void SetUp() override {
    path = root.file("artists.db");
    // A small table of artists, written with SQLite itself.
    QString sql = "create table mytable (ID integer primary key, artist text collate nocase);"
                  "insert into mytable (artist) values (Null);";
    for (const QString artist : {"ABBA", "ABC", "O'Brien", "[Live]", "50%", "Queen"})
      sql += "insert into mytable (artist) values (" + db::sqlQuote(artist) + ");";
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);

    ac.setDatabasePathName(path);
    ac.setTableName("mytable");
    ac.setFieldName("artist");
    ac.setTheTextbox(&box);
    ac.Init();
    ac.connectTextbox();
  }

  QString path;
  ScriptedDialogs dialogs;
  QLineEdit box;
  AutoComplete ac;
};

TEST_F(AutoCompleteTest, TypingCompletesWithTheRestSelected) {
  QTest::keyClicks(&box, "ab");
  EXPECT_TRUE(box.text() == "ABBA" || box.text() == "ABC") << box.text().toStdString();
  EXPECT_EQ(box.selectionStart(), 2);
  EXPECT_EQ(box.selectedText(), box.text().mid(2));

  // The next character replaces the suggestion and completes again from three characters.
  QTest::keyClicks(&box, "c");
  EXPECT_EQ(box.text(), "ABC");
  EXPECT_EQ(box.selectedText(), "");
  QTest::keyClick(&box, Qt::Key_Backspace);
  QTest::keyClicks(&box, "b");
  EXPECT_EQ(box.text(), "ABBA");
  EXPECT_EQ(box.selectedText(), "A");
  EXPECT_TRUE(dialogs.prompts().empty());
}

// A box that goes first (its window closing) still sends focus and hide events while it is
// destroyed; the type-ahead lets it go and completes a new box. The sanitizer pass of
// scripts/test checks nothing reads the dying box as a text box.
TEST_F(AutoCompleteTest, ABoxDestroyedWhileWatchedIsLetGo) {
  auto* window = new QWidget;
  auto* shortLived = new QLineEdit(window);
  ac.setTheTextbox(shortLived);
  ac.connectTextbox();
  window->show();
  shortLived->setFocus();
  QTest::keyClicks(shortLived, "qu");
  EXPECT_EQ(shortLived->text(), "Queen");
  delete window;
  EXPECT_EQ(ac.theTextbox(), nullptr);

  ac.setTheTextbox(&box);
  ac.connectTextbox();
  QTest::keyClicks(&box, "o'");
  EXPECT_EQ(box.text(), "O'Brien");
}

TEST_F(AutoCompleteTest, BackspaceAndDeleteRemoveTheSuggestionWithoutANewOne) {
  QTest::keyClicks(&box, "que");
  EXPECT_EQ(box.text(), "Queen");
  QTest::keyClick(&box, Qt::Key_Backspace);  // removes the selected "en"
  EXPECT_EQ(box.text(), "Que");
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.text(), "Qu");

  box.clear();
  QTest::keyClicks(&box, "o'");
  EXPECT_EQ(box.text(), "O'Brien");
  QTest::keyClick(&box, Qt::Key_Delete);
  EXPECT_EQ(box.text(), "O'");
  EXPECT_EQ(box.selectedText(), "");
  EXPECT_TRUE(ac.CheckKey(46));
  EXPECT_TRUE(ac.CheckKey(8));
  EXPECT_FALSE(ac.CheckKey(65));
  EXPECT_FALSE(ac.CheckKey(190));  // the full stop is no Delete
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(AutoCompleteTest, ApostrophesAndPatternCharactersAreTypedSafely) {
  struct Case {
    QString typed, completed;
  };
  for (const Case& c : std::vector<Case>{{"o'b", "O'Brien"}, {"[", "[Live]"}, {"50%", "50%"}, {"x'", "x'"},
                                         {"*", "*"}, {"q?", "Q?"}}) {
    SCOPED_TRACE(c.typed.toStdString());
    box.clear();
    QTest::keyClicks(&box, c.typed);
    EXPECT_EQ(box.text(), c.completed);
  }
  EXPECT_TRUE(dialogs.prompts().empty());
  box.clear();
  EXPECT_FALSE(ac.autoComplete());  // an empty box is left alone
}

TEST_F(AutoCompleteTest, WithoutItsValuesEachCallShowsItsFailure) {
  AutoComplete broken;
  broken.setDatabasePathName(root.file("missing.mdb"));
  broken.setTableName("mytable");
  broken.setFieldName("artist");
  QLineEdit other;
  broken.setTheTextbox(&other);
  broken.Init();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.startsWith("Unexpected Error #3024 "));
  EXPECT_EQ(dialogs.prompts()[0].title, "Error!");
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);

  other.setText("ab");
  EXPECT_FALSE(broken.autoComplete());
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_TRUE(dialogs.prompts()[1].text.startsWith("AutoComplete(): Unexpected Error #91 "));
  EXPECT_EQ(other.text(), "ab");
}

}  // namespace

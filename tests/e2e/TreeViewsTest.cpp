// The main window's tree clicks on a small library of real files: values holding "\", the "#"
// and accented letters, the decades up to today's, and the file count of views that empty
// the list or fill it row by row.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "library/modDB.h"
#include "library/modPlayHistory.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

// One library row to insert. The text is UTF-8 and has to go through QString::fromUtf8, as the
// accented and Japanese names would not survive as Latin-1.
struct Track {
  const char* artist;
  const char* album;
  int year;
};

// A track's place counted from 1 is its ID and its file name: Eagles stands sixth, so it is ID 6
// in music/6.mp3. The row counts in the tests are worked out from this table, so a track added
// here changes them: 2012 and 2019 make the 2 rows of "Year\10's".
const Track tracks[] = {
    {"AC\\DC", "Back\\In Black", 1980},  {"AC\\DC", "Back\\In Black", 1980}, {"AC\\DC", "Powerage", 1978},
    {"ACDC Tribute", "Covers", 2012},    {"Édith Piaf", "La Vie", 1946},     {"Eagles", "Hotel", 1976},
    {"50 Cent", "Massacre", 2005},       {"日本", "東京", 2021},              {"Öl", "Bier", 2019},
};

// Builds a fresh library from the template for each test, with the window, its shell and the tree
// on top. Tests pass a node's key to the window, then compare the list's rows with the count in
// the status bar.
class TreeViewsTest : public testing_support::RootTest {
protected:
  void SetUp() override {
    shell = std::make_unique<MainWindowShell>(&window);
    app::setHooks(shell.get());
    // Saved ahead of the first ASSERT: a fatal failure in SetUp still leads to TearDown, which
    // writes this value back.
    savedLoaded = app::MainWindowLoaded;
    app::MainWindowLoaded = true;
    // A fixed day keeps the year nodes the same whenever the test runs.
    app::setTodayForTests(QDate(2026, 12, 14));

    const QString library = root.file("db/vexodb.mdb");
    QDir().mkpath(root.file("db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), library));
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // library that cannot be written.
    QFile(library).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(modDB::Open_Database(library));
    ASSERT_TRUE(modDB::Create_UserTable(app::UserName));
    int id = 0;
    for (const Track& t : tracks) {
      ++id;
      const QString file = root.write(QStringLiteral("music/%1.mp3").arg(id), QByteArray(100, 'x'));
      // The title is 'Song' for each row, which is why "Track\S" lists 9 and "Track\#" none.
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track, Album, Year) values "
                                            "(%1, %2, %3, 'Song', %4, %5)")
                                 .arg(id)
                                 .arg(db::sqlQuote(file), db::sqlQuote(QString::fromUtf8(t.artist)),
                                      db::sqlQuote(QString::fromUtf8(t.album)))
                                 .arg(t.year));
      modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values(%1, 0, 0, 0)").arg(id));
    }
    QDir().mkpath(root.file("dat"));
    modTreeview::Setup_TreeCategories();
    modTreeview::Setup_Treeview();
  }
  void TearDown() override {
    // The hooks hold a bare pointer to the shell, which is destroyed after TearDown, so they are
    // cleared first.
    app::setHooks(nullptr);
    app::MainWindowLoaded = savedLoaded;
    app::setTodayForTests(QDate());
    modDB::ResultRecords.clear();
    modDB::Close_Database();
  }

  int listed() { return window.ListView1->itemCount(); }
  // The panel's text can lag behind the list: pending events run and the shell's held texts are
  // flushed before panel 4 is read.
  QString count() {
    QCoreApplication::processEvents();
    shell->flushStatusTexts();
    return window.StatusBar1->panelText(4);
  }
  // "\" separates the parts of a key, so a value that holds one, such as AC\DC, must be turned
  // into a single part first.
  static QString seg(const char* value) { return modTreeview::keySegment(QString::fromUtf8(value)); }

  // Declared before the shell, which points to it: members are destroyed in reverse order, so the
  // window outlives the shell.
  frmMain window;
  std::unique_ptr<MainWindowShell> shell;
  bool savedLoaded = false;
};

TEST_F(TreeViewsTest, ClicksListTheTracksOfEveryNode) {
  testing_support::ScriptedDialogs dialogs;
  struct Click {
    QString key;
    int rows;
    // Left empty, the path label is not checked.
    QString label;
  } clicks[] = {
      {"Artist\\A", 4, "Artist - A"},  // AC\DC three times and its tribute
      {"Artist\\A\\" + seg("AC\\DC"), 3, "Artist - A - AC\\DC"},
      {"Artist\\A\\" + seg("AC\\DC") + "\\" + seg("Back\\In Black"), 2, ""},
      {"Album\\B", 3, "Album - B"},  // the album holding "\" twice, and Bier
      {"Album\\B\\" + seg("Back\\In Black"), 2, "Album - B - Back\\In Black"},
      {"Artist\\E", 2, "Artist - E"},  // Eagles and Édith Piaf
      {QString::fromUtf8("Artist\\E\\Édith Piaf"), 1, QString::fromUtf8("Artist - E - Édith Piaf")},
      {"Artist\\O", 1, "Artist - O"},
      {"Artist\\#", 2, "Artist - #"},  // 50 Cent, 日本
      {QString::fromUtf8("Artist\\#\\日本"), 1, QString::fromUtf8("Artist - # - 日本")},
      {"Album\\#", 1, "Album - #"},
      {"Track\\S", 9, "Track - S"},
      {"Track\\#", 0, "Track - #"},
      {"Year\\10's", 2, "Year - 10's"},
      {"Year\\20's", 1, "Year - 20's"},
      {"Year\\20's\\2021", 1, "Year - 20's - 2021"},
      {"Year\\70's", 2, "Year - 70's"},
      {"Year\\00's", 1, "Year - 00's"},
  };
  // The order of the table matters: clicks fill the nodes below a letter, so a parent's key stands
  // before those of its children.
  for (const Click& c : clicks) {
    window.UseTreeviewNode(c.key);
    EXPECT_EQ(listed(), c.rows) << c.key.toStdString();
    EXPECT_EQ(count(), QString::number(c.rows) + " Files.") << c.key.toStdString();
    if (!c.label.isEmpty()) EXPECT_EQ(window.lblTreeviewPath->text(), c.label) << c.key.toStdString();
  }
  // The clicks filled the letters: every artist stands under one letter.
  EXPECT_EQ(window.TreeView1->node("Artist\\#")->childCount(), 2);
  EXPECT_NE(window.TreeView1->node("Artist\\A\\" + seg("AC\\DC") + "\\" + seg("Back\\In Black")), nullptr);
  // No track is from 2026; this node comes from the day set in SetUp.
  EXPECT_NE(window.TreeView1->node("Year\\20's\\2026"), nullptr);

  // A stored key (the last view, a bookmark) shows the same views.
  window.Use_Treeview("Artist\\A\\" + seg("AC\\DC"));
  EXPECT_EQ(listed(), 3);
  window.Use_Treeview("Year\\10's");
  EXPECT_EQ(listed(), 2);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(TreeViewsTest, TheFileCountFollowsViewsThatEmptyOrFillTheList) {
  testing_support::ScriptedDialogs dialogs;
  // "All" stands between the other views to bring the count back to 9, so a view that failed to
  // update it would show 9 instead of its own number.
  struct Step {
    QString key;
    int rows;
  } steps[] = {
      {"All", 9},
      {"MyPlaylist", 0},           // the playlists' root empties the list
      {"All", 9},
      {"MyPlaylist\\gone", 0},     // a playlist without its list
      {"All", 9},
      {"Favorites", 0},            // no favourites
      {"All", 9},
      {"Favorites\\Artist\\Nobody", 0},
      {"All", 9},
      {"SearchHistory\\artist|Eagles,Öl", 2},
  };
  for (const Step& s : steps) {
    window.Use_Treeview(s.key);
    EXPECT_EQ(listed(), s.rows) << s.key.toStdString();
    EXPECT_EQ(count(), QString::number(s.rows) + " Files.") << s.key.toStdString();
  }

  // A day's plays are listed row by row; the count follows.
  modPlayHistory::Create_PlayHistoryTable();
  const QDate day(2026, 12, 1);
  // The path and the ID must name the same track, here the sixth.
  modPlayHistory::Add_Playhistory(root.file("music/6.mp3"), 6, day);  // Eagles
  // Starts the count at 9, so the 1 read below can only come from the day's view.
  window.Use_Treeview("All");
  window.Use_Treeview("PlayHistory\\2026-12-01");
  EXPECT_EQ(listed(), 1);
  EXPECT_EQ(count(), "1 Files.");
  EXPECT_TRUE(dialogs.prompts().empty());
}

}  // namespace

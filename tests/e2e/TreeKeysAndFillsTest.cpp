// An arrow key in the tree leaves its node's view waiting for the keys to rest; a command that
// fills the list meanwhile (the quick search, the filter, Shuffle) ends that wait, so does the
// focus leaving the tree, and a waiting view never starts inside a fill that lets window events
// run (over 1,000 rows): the list shows what the command asked for, and the fill is never left
// reading a result another view replaced. Keys and clicks made during such a fill take effect
// after it, in order.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <functional>
#include <utility>

namespace {

// Rows of the one file the quick search finds; enough for a fill that lets events run.
constexpr int kRows = 2048;

class TreeKeysAndFillsTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    testing_support::Mp3Tags tags;
    tags.artist = QStringLiteral("Band");
    ASSERT_TRUE(testing_support::writeMp3(root.file(QStringLiteral("Music/found.mp3")), tags));
    tags.artist = QStringLiteral("Other");
    ASSERT_TRUE(testing_support::writeMp3(root.file(QStringLiteral("Music/other.mp3")), tags));
    loadWindow(2);
    // The one track of "found.mp3" doubled until the file stands in kRows rows.
    for (int n = 1; n < kRows; n *= 2)
      modDB::MusicDB.execute(QStringLiteral("insert into mytable (File, Artist, Track, Album, Year, Genre, TrackNumber, mood) "
                                            "select File, Artist, Track, Album, Year, Genre, TrackNumber, mood from mytable "
                                            "where Artist = 'Band'"));
    const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
    modDB::MusicDB.execute(QStringLiteral("insert into %1 (id, playcount, rating, fav) select ID, 0, 0, 0 from mytable "
                                          "where ID not in (select id from %1)")
                               .arg(stats));
    ASSERT_EQ(modDB::Get_RecordCount(), kRows + 1);
    control<QLineEdit>("txtQuickSearch")->setText(QStringLiteral("found.mp3"));
  }

  // The arrow key that leaves the whole library's view waiting: from the root above "All".
  void arrowToAll() {
    window->TreeView1->setCurrentItem(window->TreeView1->node(QStringLiteral("NewFiles")));
    window->TreeView1->setFocus();
    QTest::keyClick(window->TreeView1, Qt::Key_Down);
    ASSERT_EQ(browser::CategoryTree::keyOf(window->TreeView1->currentItem()).toStdString(), "All");
  }
  QString lastView() const { return modIni::GetINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode")); }
  // The view the list shows: its SQL, and rows that all name the file, as many as asked.
  void expectShown(const QString& sql, const QString& file, int rows) {
    window->ListView1->flush();
    EXPECT_EQ(modDB::CurrentViewSQL.toStdString(), sql.toStdString());
    EXPECT_EQ(window->ListView1->itemCount(), rows);
    int found = 0;
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).text == file) ++found;
    EXPECT_EQ(found, rows) << "rows of another view are listed";
  }
};

// Passes the status texts on to the window, and runs a step at the first progress text of a fill.
class ProgressStep : public app::MainWindowHooks {
public:
  ProgressStep(app::MainWindowHooks& window, std::function<void()> step) : window_(window), step_(std::move(step)) {}
  void setStatusText(int panel, const QString& text) override {
    if (step_ && text.startsWith(QStringLiteral("Display File"))) std::exchange(step_, nullptr)();
    window_.setStatusText(panel, text);
  }
  void setSplashStatus(const QString& text) override { window_.setSplashStatus(text); }
  void showPercent(const QString& caption) override { window_.showPercent(caption); }
  void unloadAndEnd() override { window_.unloadAndEnd(); }

private:
  app::MainWindowHooks& window_;
  std::function<void()> step_;
};

TEST_F(TreeKeysAndFillsTest, AFillStartedByAnyCommandEndsTheTreesWaitingView) {
  struct Command {
    const char* name;
    std::function<void(frmMain&)> run;
  };
  const Command commands[] = {
      {"quick search", [](frmMain& w) { w.cmdQuickSearch->click(); }},
      {"filter", [](frmMain& w) {
         w.cbofilter->setCurrentIndex(7);  // "Order By "
         w.cboFilterVal->setCurrentIndex(w.cboFilterVal->findText(QStringLiteral("Artist")));
         w.cmdFilter->click();
       }},
      {"shuffle", [](frmMain& w) { w.cmdShuffle->click(); }},
  };
  // A view of one row: its fill lets no window events run, so the tree's wait can only end
  // because the fill ended it.
  control<QLineEdit>("txtQuickSearch")->setText(QStringLiteral("other.mp3"));
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // The search's row on show, the last view a root that shows none.
    window->cmdQuickSearch->click();
    modIni::WriteINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"), QStringLiteral("NewFiles"));
    ASSERT_NO_FATAL_FAILURE(arrowToAll());
    command.run(*window);
    const QString sql = modDB::CurrentViewSQL;
    QTest::qWait(600);  // well past the keys' rest
    EXPECT_EQ(lastView().toStdString(), "NewFiles") << "the tree's waiting view was shown after the command's";
    expectShown(sql, QStringLiteral("other.mp3"), 1);
  }
}

TEST_F(TreeKeysAndFillsTest, AViewTheTreeKeysLeftWaitingNeverStartsInsideAFill) {
  modIni::WriteINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"), QStringLiteral("NewFiles"));
  // The favourites (none): a view far smaller than the one the fill lists.
  QTreeWidgetItem* favorites = window->TreeView1->node(QStringLiteral("Favorites"));
  ASSERT_NE(favorites, nullptr);
  // A key reaches the tree once the fill has begun and the fill then runs past the keys' rest,
  // so the tree's wait ends while the fill lets window events run.
  ProgressStep steps(*shell, [&] {
    window->TreeView1->setCurrentItem(favorites);
    Q_EMIT window->TreeView1->nodeKeyed(favorites, false);
    QThread::msleep(400);
  });
  app::setHooks(&steps);
  window->cmdQuickSearch->click();
  const QString sql = modDB::CurrentViewSQL;
  QTest::qWait(600);
  app::setHooks(shell.get());
  EXPECT_EQ(lastView().toStdString(), "NewFiles") << "the tree's view started inside the fill";
  expectShown(sql, QStringLiteral("found.mp3"), kRows);
}

TEST_F(TreeKeysAndFillsTest, TheFocusLeavingTheTreeEndsItsWaitingView) {
  modIni::WriteINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"), QStringLiteral("NewFiles"));
  ASSERT_NO_FATAL_FAILURE(arrowToAll());
  control<QLineEdit>("txtQuickSearch")->setFocus();
  ASSERT_TRUE(control<QLineEdit>("txtQuickSearch")->hasFocus());
  QTest::qWait(600);  // well past the keys' rest
  EXPECT_EQ(lastView().toStdString(), "NewFiles") << "the tree's waiting view was shown after the focus left";
}

TEST_F(TreeKeysAndFillsTest, KeysAndClicksDuringALongFillTakeEffectAfterItInOrder) {
  // While the search's many rows fill the list: a click in the search box, the box emptied, a
  // new search typed and Enter. None of it may act inside the fill; all of it acts after it.
  QLineEdit* box = control<QLineEdit>("txtQuickSearch");
  window->ListView1->setFocus();
  QString textDuringFill;
  ProgressStep steps(*shell, [&] {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
    for (int i = 0; i < 9; ++i) QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QStringLiteral("other.mp3"));
    QTest::keyClick(box, Qt::Key_Return);
    textDuringFill = box->text();
  });
  app::setHooks(&steps);
  window->cmdQuickSearch->click();
  app::setHooks(shell.get());
  const QString bigSql = modDB::CurrentViewSQL;
  EXPECT_EQ(textDuringFill.toStdString(), "found.mp3") << "keys acted inside the fill";
  ASSERT_TRUE(QTest::qWaitFor([&] { return modDB::CurrentViewSQL != bigSql; }, 5000)) << "the typed search never ran";
  // The box completes typed words from the library's values in their own case.
  EXPECT_EQ(box->text().toLower().toStdString(), "other.mp3");
  EXPECT_TRUE(box->hasFocus());
  expectShown(modDB::CurrentViewSQL, QStringLiteral("other.mp3"), 1);
}

}  // namespace

// disctally as a user meets it: a USB stick indexed, browsed, described, locked, indexed
// again, and the window started anew.

#include "DisctallyFixture.h"

#include "browser/CategoryTree.h"
#include "browser/ReportListView.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace disctally_testing;

namespace {

void clickNode(disctally::frmMain& w, const QString& key) {
  QTreeWidgetItem* node = w.TreeView1->node(key);
  ASSERT_NE(node, nullptr) << key.toStdString();
  w.TreeView1->scrollToItem(node);
  const QRect place = w.TreeView1->visualItemRect(node);
  QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, place.center());
}

QStringList column(const disctally::frmMain& w, int c) {
  QStringList texts;
  for (int i = 1; i <= w.ListView1->itemCount(); ++i) texts << w.ListView1->cellText(i, c);
  texts.sort();
  return texts;
}

TEST_F(DisctallyTest, IndexBrowseDescribeLockAndRestart) {
  installLibrary();
  const QString stick = mount(QStringLiteral("STICK"), QStringLiteral("5E6F-7A8B"), QStringLiteral("STICK"));
  file(stick + QStringLiteral("notes.txt"), QByteArray(1500, 'n'));
  file(stick + QStringLiteral("Pics/Summer/beach.jpg"), QByteArray(2048, 'j'));
  file(stick + QStringLiteral("Pics/Summer/sea.jpg"), QByteArray(100, 'j'));
  {
    auto w = start();
    ASSERT_TRUE(started_);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vexo CD/Disc Indexer  BUILD :  0.6.48"));
    EXPECT_EQ(w->cboCategoryShow->currentText(), QStringLiteral("All"));

    QAction* index = w->Toolbar1->findChild<QAction*>(QStringLiteral("indexcd"));
    dialogs.answerText(stick + QStringLiteral("Pics/"));
    index->trigger();
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Done "));
    QTreeWidgetItem* disc = w->TreeView1->node(QStringLiteral("key=5E6F7A8B"));
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->text(0), QStringLiteral("STICK"));
    ASSERT_NE(w->TreeView1->node(QStringLiteral("key=5E6F7A8B/Pics/Summer")), nullptr);

    w->TreeView1->expandAll();
    clickNode(*w, QStringLiteral("key=5E6F7A8B/Pics/Summer"));
    EXPECT_EQ(column(*w, 1), (QStringList{QStringLiteral("beach.jpg"), QStringLiteral("sea.jpg")}));
    EXPECT_EQ(column(*w, 3), (QStringList{QStringLiteral("100  Bytes "), QStringLiteral("2 KB ")}));
    clickNode(*w, QStringLiteral("key=5E6F7A8B"));
    EXPECT_EQ(column(*w, 3), QStringList{QStringLiteral("1.46 KB ")});

    w->txtComment->setPlainText(QStringLiteral("Holiday '26"));
    QTest::mouseClick(w->CmdSave, Qt::LeftButton);
    EXPECT_EQ(text(QStringLiteral("select comment from cds where cdid = '5E6F7A8B'")), QStringLiteral("Holiday '26"));

    dialogs.answerText(QStringLiteral("s3cret"));
    w->Toolbar1->findChild<QAction*>(QStringLiteral("setpassword"))->trigger();
    w->cboCategoryShow->setCurrentIndex(1);  // "Misc": the disc's category
    w->TreeView1->expandAll();
    dialogs.answerText(QStringLiteral("wrong"));
    clickNode(*w, QStringLiteral("key=5E6F7A8B/Pics/Summer"));
    EXPECT_EQ(w->ListView1->itemCount(), 0);
    dialogs.answerText(QStringLiteral("s3cret"));
    clickNode(*w, QStringLiteral("key=5E6F7A8B/Pics/Summer"));
    EXPECT_EQ(w->ListView1->itemCount(), 2);

    dialogs.answerText(stick);
    dialogs.answer(ui::Answer::Yes);
    index->trigger();
    EXPECT_NE(w->TreeView1->node(QStringLiteral("key=5E6F7A8B_002")), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = '5E6F7A8B_002'")), 3);
    EXPECT_TRUE(errorBoxes().empty());
    disctally::modDB::CatalogDB.close();
  }
  auto w = start();
  EXPECT_EQ(w->cboCategoryShow->currentText(), QStringLiteral("Misc"));
  EXPECT_EQ(w->TreeView1->nodeCount() > 0, true);
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace

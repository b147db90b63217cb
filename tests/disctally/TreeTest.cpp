// The tree of discs and folders, the file list behind passwords, the category filter and the
// start-up.

#include "DisctallyFixture.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/modIni.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/HungLockHolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <sqlite3.h>

using namespace disctally_testing;
using disctally::CDRecord;
namespace modDB = disctally::modDB;

namespace {

// Drives the main window over catalogues written before it starts, from clicks in the tree to the
// start-up itself. catalogue() opens the library, stores a disc with its files and closes it
// again; start() then loads the tree, and click() selects a node and runs its handler. What a
// click does shows in the file list, the info panel, the status bar and the recorded prompts.
// Answers have to be queued before the action that asks for them. The tests at the end use the
// base fixture directly, because they need a library that is missing, damaged or foreign.
class TreeTest : public DisctallyTest {
protected:
  void SetUp() override { installLibrary(); }
  // A catalogue written the way indexing writes it, before the window starts.
  void catalogue(const QString& id, const QString& label, const QStringList& files, const QString& password = QString(),
                 int category = 0) {
    modDB::Open_Database(root.file(QStringLiteral("db/vexodb.mdb")));
    CDRecord cd;
    cd.cdid = id;
    cd.label = label;
    cd.password = password;
    ASSERT_TRUE(modDB::Add_CD(cd));
    // Add_CD gives a new disc category 0, so any other category takes a second step. This record
    // carries nothing else.
    CDRecord changed;
    changed.category = category;
    modDB::Update_Record(id, changed);
    for (const QString& f : files) {
      // For "/Pics/Summer/a.jpg" the last slash is at 12: the name is what follows from 13,
      // "a.jpg", and the folder is the first 13 characters, "/Pics/Summer/" with its closing
      // slash.
      const qsizetype slash = f.lastIndexOf(u'/');
      modDB::addFileRow(id, f.mid(slash + 1), f.left(slash + 1), QStringLiteral("1 KB "), QString());
    }
    // Closed again so that the window opens the library on its own, as in a normal start.
    modDB::CatalogDB.close();
  }
  QStringList listed(const disctally::frmMain& w) const {
    QStringList names;
    // Rows count from 1 to itemCount(), and sorting frees the tests from the order on screen.
    for (int i = 1; i <= w.ListView1->itemCount(); ++i) names << w.ListView1->item(i).text;
    names.sort();
    return names;
  }
  void click(disctally::frmMain& w, const QString& key) {
    QTreeWidgetItem* node = w.TreeView1->node(key);
    // A missing node ends this helper but not the calling test, so the key is printed to show
    // which click failed.
    ASSERT_NE(node, nullptr) << key.toStdString();
    w.TreeView1->setCurrentItem(node);
    // Changing the current item is not a click, so the handler is called as well. The selection
    // comes first, as it would with the mouse.
    w.TreeView1_NodeClick(node);
  }
};

TEST_F(TreeTest, DiscAndFolderNodesListTheirOwnFiles) {
  catalogue(QStringLiteral("1A2B3C4D"), QStringLiteral("HOLIDAY"),
            {QStringLiteral("/root.txt"), QStringLiteral("/Pics/Summer/a.jpg"), QStringLiteral("/Pics/Summer/b.jpg")});
  // This disc has no label and no file at its root, so its top node must fall back to the id and
  // list nothing.
  catalogue(QStringLiteral("99"), QString(), {QStringLiteral("/Deep/Only/x.txt")});
  auto w = start();
  ASSERT_TRUE(started_);
  const struct {
    const char* key;
    const char* text;
    QStringList files;
  } nodes[] = {
      {"key=1A2B3C4D", "HOLIDAY", {QStringLiteral("root.txt")}},
      {"key=1A2B3C4D/Pics", "Pics", {}},  // a level holding only folders still has its node
      {"key=1A2B3C4D/Pics/Summer", "Summer", {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}},
      {"key=99", "99", {}},  // no label: the node shows the id
      {"key=99/Deep/Only", "Only", {QStringLiteral("x.txt")}},
  };
  for (const auto& n : nodes) {
    SCOPED_TRACE(n.key);
    click(*w, QString::fromLatin1(n.key));
    EXPECT_EQ(w->TreeView1->node(QString::fromLatin1(n.key))->text(0), QString::fromLatin1(n.text));
    // A node lists the files directly in its folder and none from the folders below: HOLIDAY shows
    // root.txt but not the two pictures.
    EXPECT_EQ(listed(*w), n.files);
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Displaying %1 File(s).").arg(n.files.size()));
  }
  click(*w, QStringLiteral("key=1A2B3C4D/Pics/Summer"));
  const browser::ListItem& item = w->ListView1->item(1);
  // The key goes on after a second bar, so just its first two parts, the node key and the full
  // file name, are compared.
  EXPECT_EQ(item.key.section(u'|', 0, 1), QStringLiteral("key=1A2B3C4D|/Pics/Summer/a.jpg"));
  // The columns after the name are folder, size, disc label and disc id.
  EXPECT_EQ(item.subItems, (QStringList{QStringLiteral("/Pics/Summer/"), QStringLiteral("1 KB "), QStringLiteral("HOLIDAY"),
                                        QStringLiteral("1A2B3C4D")}));
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TreeTest, PasswordsAskOnceForEachPasswordAndAWrongOneListsNothing) {
  // AAAA and BBBB share a password, but each hash has its own salt, so the stored texts differ.
  // Being asked once for both therefore depends on testing the remembered password against each
  // disc.
  catalogue(QStringLiteral("AAAA"), QStringLiteral("A"), {QStringLiteral("/a.txt"), QStringLiteral("/Sub/s.txt")},
            modDB::hashPassword(QStringLiteral("one")));
  catalogue(QStringLiteral("BBBB"), QStringLiteral("B"), {QStringLiteral("/b.txt")}, modDB::hashPassword(QStringLiteral("one")));
  catalogue(QStringLiteral("CCCC"), QStringLiteral("C"), {QStringLiteral("/c.txt")}, modDB::hashPassword(QStringLiteral("two")));
  auto w = start();
  ASSERT_TRUE(started_);

  dialogs.answerText(QStringLiteral("wrong"));
  click(*w, QStringLiteral("key=AAAA"));
  EXPECT_TRUE(listed(*w).isEmpty());
  EXPECT_EQ(w->txtDsicId->text(), QStringLiteral("AAAA")) << "the panel shows the disc";
  // A wrong password is not asked for a second time within the same click.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].kind, testing_support::Prompt::Password);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Enter Password."));

  dialogs.answerText(QStringLiteral("one"));
  click(*w, QStringLiteral("key=AAAA"));
  EXPECT_EQ(listed(*w), QStringList{QStringLiteral("a.txt")});
  // No answer is queued for this click or the next, as neither may open a prompt.
  click(*w, QStringLiteral("key=AAAA/Sub"));
  click(*w, QStringLiteral("key=BBBB"));
  EXPECT_EQ(listed(*w), QStringList{QStringLiteral("b.txt")});
  EXPECT_EQ(dialogs.prompts().size(), 2u) << "the same password is not asked again";

  dialogs.answerText(QStringLiteral("two"));
  click(*w, QStringLiteral("key=CCCC"));
  EXPECT_EQ(listed(*w), QStringList{QStringLiteral("c.txt")});
  // One password is remembered at a time. "two" has pushed out "one", so AAAA asks again, which
  // makes four prompts: wrong, one, two, one.
  dialogs.answerText(QStringLiteral("one"));
  click(*w, QStringLiteral("key=AAAA"));
  EXPECT_EQ(dialogs.prompts().size(), 4u) << "the new password replaced the remembered one";
}

TEST_F(TreeTest, ALegacyPlainPasswordIsAcceptedAndThenStoredHashed) {
  // The password goes in unhashed, the way an older catalogue holds it.
  catalogue(QStringLiteral("OLD1"), QStringLiteral("Old"), {QStringLiteral("/o.txt")}, QStringLiteral("it's old"));
  auto w = start();
  dialogs.answerText(QStringLiteral("it's old"));
  click(*w, QStringLiteral("key=OLD1"));
  EXPECT_EQ(listed(*w), QStringList{QStringLiteral("o.txt")});
  // Opening the disc with the right password is what replaces the plain text by a hash; no
  // separate command is needed.
  const QString stored = text(QStringLiteral("select password from cds"));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$"))) << stored.toStdString();
  EXPECT_TRUE(modDB::passwordMatches(stored, QStringLiteral("it's old")));
}

TEST_F(TreeTest, SetPasswordKeepsTheOldOneOnAnEmptyAnswer) {
  catalogue(QStringLiteral("AAAA"), QStringLiteral("A"), {QStringLiteral("/a.txt")});
  auto w = start();
  // The toolbar commands work on the selected node, so selecting is enough and the files need not
  // be listed.
  w->TreeView1->setCurrentItem(w->TreeView1->node(QStringLiteral("key=AAAA")));
  dialogs.answerText(QStringLiteral("p'w"));
  w->Toolbar1_ButtonClick(QStringLiteral("setpassword"));
  const QString stored = text(QStringLiteral("select password from cds"));
  EXPECT_TRUE(modDB::passwordMatches(stored, QStringLiteral("p'w")));
  dialogs.answerText(QString());
  w->Toolbar1_ButtonClick(QStringLiteral("setpassword"));
  // The texts are compared directly: hashing even the same password again would bring a new salt
  // and a different text.
  EXPECT_EQ(text(QStringLiteral("select password from cds")), stored);
  // Nothing selected: nothing asked.
  w->TreeView1->clearNodes();
  // With an empty tree none of the three commands has a disc to work on, so the count stays at the
  // two password prompts from above.
  w->Toolbar1_ButtonClick(QStringLiteral("setpassword"));
  w->Toolbar1_ButtonClick(QStringLiteral("deletecd"));
  w->Toolbar1_ButtonClick(QStringLiteral("fav"));
  EXPECT_EQ(dialogs.prompts().size(), 2u);
}

TEST_F(TreeTest, ACategoryWithoutDiscsEmptiesTheTreeAndIsRemembered) {
  // The "Show:" box begins with "All", so its positions are one ahead of the categories: category
  // 2 is "Music" at position 3. The settings keep the position, not the category.
  catalogue(QStringLiteral("AAAA"), QStringLiteral("Music disc"), {QStringLiteral("/a.txt")}, QString(), 2);
  {
    auto w = start();
    EXPECT_EQ(w->cboCategoryShow->currentText(), QStringLiteral("All"));
    EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("category")), QStringLiteral("0"));
    EXPECT_EQ(w->TreeView1->nodeCount(), 1);
    w->cboCategoryShow->setCurrentIndex(2);  // "Games"
    EXPECT_EQ(w->TreeView1->nodeCount(), 0);
    EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("category")), QStringLiteral("2"));
    w->cboCategoryShow->setCurrentIndex(3);  // "Music"
    EXPECT_EQ(w->TreeView1->nodeCount(), 1);
    // The first window has to be gone and its library closed before the second starts, so that the
    // choice can come back from the settings file alone.
    modDB::CatalogDB.close();
  }
  auto w = start();
  EXPECT_EQ(w->cboCategoryShow->currentIndex(), 3);
  EXPECT_EQ(w->TreeView1->nodeCount(), 1);
}

// A choice of "Show:" that cannot be stored (another program of the suite stopped while it holds
// the settings lock) is not shown as made: the box and the tree stay as they were, and the status
// bar says why, at once.
TEST_F(TreeTest, AShowChoiceThatCannotBeStoredIsUndoneAndTold) {
  // The disc is in "Music", so a switch to "Games" that took effect would empty the tree.
  catalogue(QStringLiteral("AAAA"), QStringLiteral("Music disc"), {QStringLiteral("/a.txt")}, QString(), 2);
  auto w = start();
  ASSERT_EQ(w->cboCategoryShow->currentIndex(), 0);
  ASSERT_EQ(w->TreeView1->nodeCount(), 1);
  testing_support::HungLockHolder holder(modIni::IniFile);
  // Without the lock really being held the choice would simply be stored, and the test would prove
  // nothing.
  ASSERT_TRUE(holder.holds());
  QElapsedTimer clock;
  clock.start();
  w->cboCategoryShow->setCurrentIndex(2);  // "Games"
  EXPECT_LT(clock.elapsed(), 2000) << "the window waited for the stopped program";
  EXPECT_EQ(w->cboCategoryShow->currentIndex(), 0);
  // One node still there means that the tree was not filtered by the failed choice.
  EXPECT_EQ(w->TreeView1->nodeCount(), 1);
  EXPECT_TRUE(w->StatusBar1->panelText(1).startsWith(QStringLiteral("Could not choose the category to show: ")) &&
              w->StatusBar1->panelText(1).contains(QStringLiteral("locked")))
      << qPrintable(w->StatusBar1->panelText(1));
  holder.goOn();
  // The same choice can be made again because the box went back to 0. Had it stayed at 2, setting
  // 2 would be no change and nothing would be stored.
  w->cboCategoryShow->setCurrentIndex(2);
  EXPECT_EQ(w->cboCategoryShow->currentIndex(), 2);
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("category")), QStringLiteral("2"));
  modDB::CatalogDB.close();
}

TEST_F(TreeTest, CtrlClickKeepsThePanelAndSaveStoresApostrophes) {
  // The same file name on both discs gives the duplicates list two rows, one from either disc.
  catalogue(QStringLiteral("AAAA"), QStringLiteral("A"), {QStringLiteral("/a.txt")});
  catalogue(QStringLiteral("BBBB"), QStringLiteral("B"), {QStringLiteral("/a.txt")});
  auto w = start();
  w->Toolbar1_ButtonClick(QStringLiteral("duplicates"));
  ASSERT_EQ(w->ListView1->itemCount(), 2);
  w->ListView1_ItemClick(1);
  // The order of the two rows is not fixed, so the id is noted and compared instead of being
  // written out.
  const QString first = w->txtDsicId->text();
  w->ListView1_ItemClick(2, 2);  // Ctrl held
  EXPECT_EQ(w->txtDsicId->text(), first);
  w->ListView1_ItemClick(2);
  // The same row without Ctrl does change the panel, so the click before was held back by the key
  // and not by the row.
  EXPECT_NE(w->txtDsicId->text(), first);

  // The panel now belongs to the disc of row 2, and saving goes to that disc. The query below
  // takes its id from the panel for the same reason.
  w->txtComment->setPlainText(QStringLiteral("Kate's party"));
  w->txtmyLabel->setText(QStringLiteral("Don't"));
  w->CmdSave_Click();
  EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Updated CD Info"));
  EXPECT_EQ(text(QStringLiteral("select comment from cds where cdid = '") + w->txtDsicId->text() + u'\''),
            QStringLiteral("Kate's party"));
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TreeTest, DeleteAsksAndEmptiesTheTreeOfThatDisc) {
  catalogue(QStringLiteral("AAAA"), QStringLiteral("Only disc"), {QStringLiteral("/a.txt")});
  auto w = start();
  w->TreeView1->setCurrentItem(w->TreeView1->node(QStringLiteral("key=AAAA")));
  // The answer waits in the queue before the button is pressed, because the question opens during
  // that call.
  dialogs.answer(ui::Answer::Yes);
  w->Toolbar1_ButtonClick(QStringLiteral("deletecd"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Are you sure you want to delete the CD Titled Only disc"));
  EXPECT_EQ(w->TreeView1->nodeCount(), 0);
  // The tree could be empty while file rows remain, so the table is checked as well.
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files")), 0);
  EXPECT_TRUE(errorBoxes().empty());
}

// --- start-up ----------------------------------------------------------------------------

TEST_F(DisctallyTest, WithoutALibraryFileTheProgramWarnsAndEnds) {
  // No library has been installed, so there is nothing to open.
  auto w = start();
  EXPECT_FALSE(started_);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Please Run Vexo 2 before running this program"));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
}

TEST_F(DisctallyTest, AForeignOrEmptyDatabaseGivesTheFormLoadReport) {
  {
    // Bytes that are no database are reported as an error while loading, yet the program counts as
    // started. The empty file below ends it instead.
    file(root.file(QStringLiteral("db/vexodb.mdb")), QByteArray("not a database at all"));
    auto w = start();
    EXPECT_TRUE(started_);
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_TRUE(errorBoxes()[0].text.contains(QStringLiteral(") in procedure Form_Load of Form frmMain")));
    EXPECT_EQ(errorBoxes()[0].title, QStringLiteral("disctally"));
  }
  // An empty file is no library at all: said as such, and vexo2 named as the program that
  // replaces it; the program ends.
  {
    // The prompts of the block before would otherwise be counted again here.
    dialogs.clear();
    file(root.file(QStringLiteral("db/vexodb.mdb")), QByteArray());
    auto w = start();
    EXPECT_FALSE(started_);
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_TRUE(dialogs.prompts()[0].text.contains(QStringLiteral("is empty (0 bytes). Start vexo2")))
        << dialogs.prompts()[0].text.toStdString();
  }
  // A database of another program: no catalogue tables.
  dialogs.clear();
  QFile::remove(root.file(QStringLiteral("db/vexodb.mdb")));
  {

    // This makes a valid database whose one table has nothing to do with a catalogue. Opening it
    // succeeds, so the failure comes from reading the discs.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(root.file(QStringLiteral("db/vexodb.mdb")).toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "create table t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  auto w = start();
  // One report, although more than one catalogue table is missing.
  ASSERT_EQ(errorBoxes().size(), 1u);
  EXPECT_TRUE(errorBoxes()[0].text.contains(QStringLiteral("Form_Load of Form frmMain")));
}

TEST_F(DisctallyTest, TheCaptionAndTheVersionFile) {
  installLibrary();
  auto w = start();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Vexo CD/Disc Indexer  BUILD :  0.6.48"));
  // The version is read from vexover.ini instead of the usual settings file, and it has to be the
  // number shown in the caption.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("disctally"), QStringLiteral("version"), root.file(QStringLiteral("vexover.ini"))),
            QStringLiteral("0.6.48"));
  // The folder for thumbnails is there once the window has started.
  EXPECT_TRUE(QFileInfo(root.file(QStringLiteral("temp/disctallyThumbs"))).isDir());
}

}  // namespace

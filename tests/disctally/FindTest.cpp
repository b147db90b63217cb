// The search window: filters by text, disc and extension over the open discs, the history
// kept by "Exit" only, and the completion of typed text from the history.

#include "DisctallyFixture.h"

#include "platform/ui/ReportListView.h"
#include "disctally/frmFind.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace disctally_testing;
namespace modDB = disctally::modDB;

namespace {

// Runs the search window against a small catalogue of two discs and five files that is written and
// closed before the main window starts. A test opens the search through the toolbar, sets its
// boxes, presses Find and reads the result from the main window's list, because that is where the
// matches land. The disc lists and the remembered password are shared state in modDB, and two
// tests change them directly to see how the open search window copes. Reopening the search needs
// the closed window to be gone first, so the pending deletions are delivered by hand.
class FindTest : public DisctallyTest {
protected:
  void SetUp() override {
    openLibrary();
    for (const auto& [cdid, label] : {std::pair{"AAAA1111", "ALPHA"}, std::pair{"BBBB2222", "BETA"}}) {
      disctally::CDRecord cd;
      cd.cdid = QString::fromLatin1(cdid);
      cd.label = QString::fromLatin1(label);
      modDB::Add_CD(cd);
    }
    // "song" occurs on both discs, so a text filter alone cannot tell them apart, and "[2001]"
    // holds characters that a pattern match would treat as special.
    const struct {
      const char *cdid, *name, *ext;
    } files[] = {{"AAAA1111", "song.mp3", "mp3"},
                 {"AAAA1111", "[2001] Live.mp3", "mp3"},
                 {"AAAA1111", "pic.jpg", "jpg"},
                 {"BBBB2222", "other.mp3", "mp3"},
                 {"BBBB2222", "song.txt", "txt"}};
    for (const auto& f : files)
      modDB::addFileRow(QString::fromLatin1(f.cdid), QString::fromLatin1(f.name), QStringLiteral("/"), QString(),
                        QString::fromLatin1(f.ext));
    // The window opens the library itself, so the connection used for filling it is closed first.
    modDB::CatalogDB.close();
    w = start();
  }
  disctally::frmFind* openSearch() {
    w->Toolbar1_ButtonClick(QStringLiteral("search"));
    return w->findWindow();
  }
  // The file names the main list shows, sorted.
  QStringList listed() const {
    QStringList names;
    // List rows count from 1, so the last one is itemCount() itself. Sorting makes the comparison
    // independent of the order in which the list shows them.
    for (int i = 1; i <= w->ListView1->itemCount(); ++i) names << w->ListView1->item(i).text;
    names.sort();
    return names;
  }
  QString history() const { return QString::fromUtf8(root.read(QStringLiteral("dat/disctally.dat"))); }
  // A key pressed in the search box: the box has the focus and hands keys to its line edit.
  static void type(QComboBox* box, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers the key at once, so the line edit has already changed when type()
    // returns.
    QCoreApplication::sendEvent(box, &press);
  }
  std::unique_ptr<disctally::frmMain> w;
};

TEST_F(FindTest, FindsByTextDiscAndExtensionLiterally) {
  disctally::frmFind* find = openSearch();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->windowTitle(), QStringLiteral("Search"));
  EXPECT_EQ(find->cboCDList->itemText(0), QStringLiteral("All"));
  // Expected names stand in the order listed() sorts them: "[" comes before the small letters, so
  // "[2001] Live.mp3" leads. "SONG" on BETA gives song.txt alone, since song.mp3 is on ALPHA, and
  // "s?ng" gives nothing because the question mark is an ordinary character here.
  const struct {
    const char* text;
    const char* disc;
    const char* ext;
    QStringList names;
  } cases[] = {
      {"", "All", "All", {"[2001] Live.mp3", "other.mp3", "pic.jpg", "song.mp3", "song.txt"}},
      {"", "All", "mp3", {"[2001] Live.mp3", "other.mp3", "song.mp3"}},
      {"SONG", "BETA", "All", {"song.txt"}},
      {"", "ALPHA", "jpg", {"pic.jpg"}},
      {"[2001]", "All", "All", {"[2001] Live.mp3"}},
      {"s?ng", "All", "All", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Rows left from the case before must not count for this one, above all in the last case,
    // which expects an empty list.
    w->ListView1->clearItems();
    // findText gives -1 for a text the box does not hold, which would clear the selection rather
    // than stop the test.
    find->cboCDList->setCurrentIndex(find->cboCDList->findText(QString::fromLatin1(c.disc)));
    find->cboExt->setCurrentIndex(find->cboExt->findText(QString::fromLatin1(c.ext)));
    find->cboSearch->setEditText(QString::fromLatin1(c.text));
    find->cmdFind_Click();
    EXPECT_EQ(listed(), c.names);
    EXPECT_EQ(find->lblStatus->text(), c.names.isEmpty() ? QStringLiteral("No Files Found")
                                                         : QString::number(c.names.size()) + QStringLiteral(" Files Found"));
  }
}

TEST_F(FindTest, TheDiscBoxKeepsItsDiscsWhenTheMainListChangesAndLockedDiscsStayHidden) {
  disctally::frmFind* find = openSearch();
  find->cboExt->setCurrentIndex(0);  // an earlier Exit in this run may have left another
  find->cboCDList->setCurrentIndex(find->cboCDList->findText(QStringLiteral("BETA")));
  // The main window's filter now lists the discs the other way round.
  std::reverse(modDB::CDList.begin() + 1, modDB::CDList.end());
  // Both lists turn together so that ids and labels stay paired, and entry 0 keeps its place
  // because it is no disc. With two discs, positions 1 and 2 swap: a search that looked up the box
  // position in the changed list would return ALPHA's files for BETA.
  std::reverse(modDB::CDLabelList.begin() + 1, modDB::CDLabelList.end());
  find->cmdFind_Click();
  EXPECT_EQ(listed(), (QStringList{"other.mp3", "song.txt"}));

  modDB::Update_Password(QStringLiteral("BBBB2222"), QStringLiteral("secret"));
  // With no remembered password BETA counts as locked, so even a search over "All" leaves out its
  // two files.
  modDB::LastPassword.clear();
  find->cboCDList->setCurrentIndex(0);
  find->cmdFind_Click();
  EXPECT_EQ(listed(), (QStringList{"[2001] Live.mp3", "pic.jpg", "song.mp3"}));
  modDB::LastPassword = QStringLiteral("secret");
  find->cmdFind_Click();
  // Three files of ALPHA plus two of BETA, now that the remembered password opens it.
  EXPECT_EQ(listed().size(), 5);
}

TEST_F(FindTest, HistoryGrowsByNewTextsAndIsWrittenByExitOnly) {
  disctally::frmFind* find = openSearch();
  // The check runs one way: "so" lies inside "song" and is dropped, while "songs" lies inside no
  // entry and is added. Entry 0 of the history is an empty placeholder that reaches neither the
  // file nor the box.
  for (const char* text : {"song", "so", "songs"}) {
    find->cboSearch->setEditText(QString::fromLatin1(text));
    find->cmdFind_Click();
  }
  EXPECT_EQ(find->SearchHistory, (QStringList{"", "song", "songs"})) << "a text inside an entry adds nothing";
  find->cboExt->setCurrentIndex(find->cboExt->count() - 1);
  find->Command1_Click();
  EXPECT_EQ(history(), QStringLiteral("song\r\nsongs\r\n"));

  // Reopened: the history is back; a search then the close box leaves the file alone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  find = openSearch();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->cboSearch->count(), 2);
  EXPECT_EQ(find->cboExt->currentIndex(), find->cboExt->count() - 1) << "the position is remembered";
  // "pic" is a new text, so it would show up in the file if the close box wrote the history.
  find->cboSearch->setEditText(QStringLiteral("pic"));
  find->cmdFind_Click();
  find->close();
  EXPECT_EQ(history(), QStringLiteral("song\r\nsongs\r\n"));

  // A remembered position beyond a shorter list is ignored and the history still loads.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // One entry leaves position 0 alone, so the last position remembered above no longer exists.
  modDB::ExtensionList = QStringList{QString()};
  find = openSearch();
  EXPECT_EQ(find->cboExt->currentIndex(), 0);
  EXPECT_EQ(find->cboSearch->count(), 2);
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(FindTest, TypingIsLowerCasedAndCompletedFromTheHistory) {
  disctally::frmFind* find = openSearch();
  // The entry has capitals, which shows below that matching ignores case and that the suggested
  // part keeps the case of the entry.
  find->Add_To_SearchHistory(QStringLiteral("Summer Pics"), *find->cboSearch);
  QLineEdit* edit = find->cboSearch->lineEdit();
  edit->clear();
  type(find->cboSearch, Qt::Key_A, QStringLiteral("A"));
  EXPECT_EQ(edit->text(), QStringLiteral("a"));
  edit->clear();
  type(find->cboSearch, Qt::Key_S, QStringLiteral("S"));
  // The typed "S" becomes "s" and the rest of the entry is appended. That rest is selected, so the
  // next key overwrites it.
  EXPECT_EQ(edit->text(), QStringLiteral("summer Pics"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("ummer Pics"));
  type(find->cboSearch, Qt::Key_U, QStringLiteral("u"));
  // After "u" the box suggests "mmer Pics" again. "x" replaces that selection, and as no entry
  // begins with "sux" nothing is added.
  type(find->cboSearch, Qt::Key_X, QStringLiteral("x"));
  EXPECT_EQ(edit->text(), QStringLiteral("sux")) << "typing replaces the suggestion";
  EXPECT_FALSE(edit->hasSelectedText());
  // Backspace turns "sux" into "su", which matches again, so the completion also runs after a
  // deletion.
  type(find->cboSearch, Qt::Key_Backspace, QString());
  EXPECT_EQ(edit->text(), QStringLiteral("su") + QStringLiteral("mmer Pics"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("mmer Pics"));
}

}  // namespace

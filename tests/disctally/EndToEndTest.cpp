// disctally as a user meets it: a USB stick indexed, browsed, described, locked, indexed
// again, and the window started anew; a stick of pictures and songs searched, its pictures
// shown, opened, asked for while the stick is out, and copied.

#include "DisctallyFixture.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "disctally/frmFind.h"
#include "platform/ui/StatusPanels.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <functional>

using namespace disctally_testing;

namespace {

// Sends a real mouse click to the node with this key. The node is scrolled into view first,
// because visualItemRect answers in viewport coordinates and a centre outside the viewport would
// hit nothing. A failed ASSERT leaves only this helper, and the calling test goes on.
void clickNode(disctally::frmMain& w, const QString& key) {
  QTreeWidgetItem* node = w.TreeView1->node(key);
  ASSERT_NE(node, nullptr) << key.toStdString();
  w.TreeView1->scrollToItem(node);
  const QRect place = w.TreeView1->visualItemRect(node);
  QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, place.center());
}

// Finds the action by its object name and clicks the widget the toolbar shows for it, so the click
// takes the same way as a user's instead of calling trigger().
void clickTool(disctally::frmMain& w, const char* key) {
  QAction* action = w.Toolbar1->findChild<QAction*>(QString::fromLatin1(key));
  ASSERT_NE(action, nullptr) << key;
  QTest::mouseClick(w.Toolbar1->widgetForAction(action), Qt::LeftButton);
}

// The list row showing the file name, 0 when none does.
int rowOf(const disctally::frmMain& w, const QString& name) {
  // List rows count from 1, which leaves 0 free for "not found". The comparison minds case:
  // "beach.jpg" does not find "Beach.JPG".
  for (int i = 1; i <= w.ListView1->itemCount(); ++i)
    if (w.ListView1->item(i).text == name) return i;
  return 0;
}

// Turns a list row counted from 1 into a model row counted from 0: row 1 is index(0, 0). Row 0
// would give an invalid index, so a row from rowOf has to be checked first. The point is in
// viewport coordinates and nothing scrolls here.
QPoint rowCentre(const disctally::frmMain& w, int row) {
  return w.ListView1->visualRect(w.ListView1->model()->index(row - 1, 0)).center();
}

// With no modifier the click starts a new selection; Qt::ControlModifier adds the row to the one
// there is.
void clickRow(disctally::frmMain& w, const QString& name, Qt::KeyboardModifiers keys = {}) {
  const int row = rowOf(w, name);
  ASSERT_GT(row, 0) << name.toStdString();
  QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, keys, rowCentre(w, row));
}

void doubleClickRow(disctally::frmMain& w, const QString& name) {
  const int row = rowOf(w, name);
  ASSERT_GT(row, 0) << name.toStdString();
  QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, rowCentre(w, row));
}

// Answers the dialogs as scripted, after running the test's step when a box of that title comes
// up: the user puts the stick back while "Insert Disc" waits.
class StepOnPrompt : public ui::Dialogs {
public:
  // Takes the place of the scripted dialogs for as long as the object lives. It holds them by
  // reference, so they must outlive it.
  StepOnPrompt(ui::Dialogs& scripted, QString title, std::function<void()> step)
      : scripted_(scripted), title_(std::move(title)), step_(std::move(step)) {
    ui::setDialogs(this);
  }
  ~StepOnPrompt() override { ui::setDialogs(&scripted_); }
  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon) override {
    // The step runs before the scripted answer is fetched, so whatever it changes is in place when
    // the caller acts on that answer. It runs at each message box with this title, not just the
    // first.
    if (title == title_) step_();
    return scripted_.message(text, title, buttons, icon);
  }
  // The other kinds of dialog go straight to the script and never start the step, even under the
  // same title.
  int choose(const QString& text, const QString& title, const QStringList& buttons, ui::Icon icon) override {
    return scripted_.choose(text, title, buttons, icon);
  }
  QString input(const QString& prompt, const QString& title, const QString& defaultText) override {
    return scripted_.input(prompt, title, defaultText);
  }
  QString password(const QString& prompt, const QString& title) override { return scripted_.password(prompt, title); }
  QString openFile(const QString& title, const QString& filter, const QString& start) override {
    return scripted_.openFile(title, filter, start);
  }
  QString saveFile(const QString& title, const QString& filter, const QString& start, const QString& name) override {
    return scripted_.saveFile(title, filter, start, name);
  }
  QString pickFolder(const QString& title, const QString& start) override { return scripted_.pickFolder(title, start); }

private:
  ui::Dialogs& scripted_;
  QString title_;
  std::function<void()> step_;
};

// Sorted, so that the checks do not depend on the order of the list. Two columns read this way no
// longer match row by row.
QStringList column(const disctally::frmMain& w, int c) {
  QStringList texts;
  for (int i = 1; i <= w.ListView1->itemCount(); ++i) texts << w.ListView1->cellText(i, c);
  texts.sort();
  return texts;
}

TEST_F(DisctallyTest, IndexBrowseDescribeLockAndRestart) {
  installLibrary();
  // The serial without its dash is the disc's id in the catalogue and in the tree's keys:
  // 5E6F-7A8B becomes 5E6F7A8B.
  const QString stick = mount(QStringLiteral("STICK"), QStringLiteral("5E6F-7A8B"), QStringLiteral("STICK"));
  // The sizes are picked for their display: 1500 / 1024 shows as 1.46 KB, 2048 / 1024 as 2 KB, and
  // 100 stays in bytes.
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
    // The answer is scripted before the trigger because the dialog comes up inside it. A subfolder
    // is given, yet the whole volume gets indexed: notes.txt from its root is listed further down.
    dialogs.answerText(stick + QStringLiteral("Pics/"));
    index->trigger();
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Done "));
    QTreeWidgetItem* disc = w->TreeView1->node(QStringLiteral("key=5E6F7A8B"));
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->text(0), QStringLiteral("STICK"));
    ASSERT_NE(w->TreeView1->node(QStringLiteral("key=5E6F7A8B/Pics/Summer")), nullptr);

    // Summer lies two levels below the disc, so the branches are opened before it is clicked.
    w->TreeView1->expandAll();
    clickNode(*w, QStringLiteral("key=5E6F7A8B/Pics/Summer"));
    EXPECT_EQ(column(*w, 1), (QStringList{QStringLiteral("beach.jpg"), QStringLiteral("sea.jpg")}));
    EXPECT_EQ(column(*w, 3), (QStringList{QStringLiteral("100  Bytes "), QStringLiteral("2 KB ")}));
    clickNode(*w, QStringLiteral("key=5E6F7A8B"));
    // The disc's own node lists just the files in its root, here notes.txt, and not those of its
    // subfolders.
    EXPECT_EQ(column(*w, 3), QStringList{QStringLiteral("1.46 KB ")});

    // The apostrophe checks that a quote in the text survives the way into the SQL and back.
    w->txtComment->setPlainText(QStringLiteral("Holiday '26"));
    QTest::mouseClick(w->CmdSave, Qt::LeftButton);
    EXPECT_EQ(text(QStringLiteral("select comment from cds where cdid = '5E6F7A8B'")), QStringLiteral("Holiday '26"));

    dialogs.answerText(QStringLiteral("s3cret"));
    w->Toolbar1->findChild<QAction*>(QStringLiteral("setpassword"))->trigger();
    // This choice is also what the window started at the end must come back with.
    w->cboCategoryShow->setCurrentIndex(1);  // "Misc": the disc's category
    w->TreeView1->expandAll();
    // One answer for each click: the wrong password leaves the list empty, and the next click asks
    // again and lists both files.
    dialogs.answerText(QStringLiteral("wrong"));
    clickNode(*w, QStringLiteral("key=5E6F7A8B/Pics/Summer"));
    EXPECT_EQ(w->ListView1->itemCount(), 0);
    dialogs.answerText(QStringLiteral("s3cret"));
    clickNode(*w, QStringLiteral("key=5E6F7A8B/Pics/Summer"));
    EXPECT_EQ(w->ListView1->itemCount(), 2);

    // Two answers for one command, the folder and then Yes. The disc is already catalogued, so it
    // gets a second entry under its id with _002, holding all three files.
    dialogs.answerText(stick);
    dialogs.answer(ui::Answer::Yes);
    index->trigger();
    EXPECT_NE(w->TreeView1->node(QStringLiteral("key=5E6F7A8B_002")), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = '5E6F7A8B_002'")), 3);
    EXPECT_TRUE(errorBoxes().empty());
    // The catalogue is closed and the first window destroyed at the end of this block, so the
    // second window has to read everything from what was stored.
    disctally::modDB::CatalogDB.close();
  }
  auto w = start();
  EXPECT_EQ(w->cboCategoryShow->currentText(), QStringLiteral("Misc"));
  EXPECT_EQ(w->TreeView1->nodeCount() > 0, true);
  // Every scripted answer was asked for; one left over would mean that an expected dialog never
  // came up.
  EXPECT_EQ(dialogs.pending(), 0u);
}

// The parts build on each other: the three rows found by the search stay in the list for the
// thumbnail, the missing stick and the copy, so their order matters.
TEST_F(DisctallyTest, SearchShowOpenAskForAndCopyTheFilesOfAStick) {
  installLibrary();
  struct Desktop : testing_support::UrlRecorder {
    // File URLs go to this recorder instead of a viewer on the desktop. The handler holds for the
    // whole process, so the destructor takes it off again.
    Desktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~Desktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  } desktop;
  const QString uuid = QStringLiteral("5E6F-7A8B");
  const QString stick = mount(QStringLiteral("STICK"), uuid, QStringLiteral("HOLIDAY"));
  auto picture = [&](const QString& path, Qt::GlobalColor colour) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(stick + path).absolutePath());
    ASSERT_TRUE(image.save(stick + path, "JPG"));
  };
  picture(QStringLiteral("Pics/beach.jpg"), Qt::red);
  picture(QStringLiteral("Pics/beach night.jpg"), Qt::blue);
  picture(QStringLiteral("Pics/Summer/Beach.JPG"), Qt::red);
  picture(QStringLiteral("Pics/sea.jpg"), Qt::green);
  // "beach party.mp3" fits the text but not the extension, and "waves.mp3" fits neither, so both
  // parts of the search are put to the test.
  for (const char* name : {"Music/beach party.mp3", "Music/waves.mp3"}) {
    QDir().mkpath(stick + QStringLiteral("Music"));
    testing_support::Mp3Tags tags;
    tags.title = QString::fromLatin1(name);
    ASSERT_TRUE(testing_support::writeMp3(stick + QString::fromLatin1(name), tags));
  }
  // In the order column() sorts them: capitals come before small letters, and the space in "beach
  // night.jpg" before the dot in "beach.jpg".
  const QStringList pictures{QStringLiteral("Beach.JPG"), QStringLiteral("beach night.jpg"), QStringLiteral("beach.jpg")};

  auto w = start();
  ASSERT_TRUE(started_);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  dialogs.answerText(stick);
  clickTool(*w, "indexcd");
  // Four pictures and two songs.
  ASSERT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = '5E6F7A8B'")), 6);

  // Search: a text and the extension "jpg" list the three beach pictures; Exit keeps the text.
  clickTool(*w, "search");
  disctally::frmFind* find = w->findWindow();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(find));
  QTest::keyClicks(find->cboSearch, QStringLiteral("Beach"));  // where the focus puts the keys
  // The box turns the typed "Beach" into small letters, and the search still finds Beach.JPG, so
  // case does not count in it.
  EXPECT_EQ(find->cboSearch->currentText(), QStringLiteral("beach"));
  QTest::mouseClick(find->cmdAdvanced, Qt::LeftButton);
  ASSERT_TRUE(find->cboExt->isVisible());
  const int jpg = find->cboExt->findText(QStringLiteral("jpg"));
  // Above 0 rules out both findText's -1 for a missing entry and the first entry of the box.
  ASSERT_GT(jpg, 0) << "the extensions of the disc indexed in this run are offered";
  find->cboExt->setCurrentIndex(jpg);
  QTest::mouseClick(find->cmdFind, Qt::LeftButton);
  EXPECT_EQ(find->lblStatus->text(), QStringLiteral("3 Files Found"));
  EXPECT_EQ(column(*w, 1), pictures);
  QTest::mouseClick(find->Command1, Qt::LeftButton);
  EXPECT_EQ(root.read(QStringLiteral("dat/disctally.dat")), QByteArray("beach\r\n"));

  // A click shows the picture's thumbnail from the cache; a double click opens the picture.
  clickRow(*w, QStringLiteral("beach.jpg"));
  // The path singles out the picture in Pics, as Summer holds one whose name differs only in case.
  // The CRC names the thumbnail's file in the disc's cache folder.
  const QString crc =
      text(QStringLiteral("select CRC from cd_files where filename = 'beach.jpg' and path = '/Pics/'"));
  ASSERT_FALSE(crc.isEmpty());
  const QString thumb = root.file(QStringLiteral("temp/disctallyThumbs/5E6F7A8B/") + crc + QStringLiteral(".tmp"));
  ASSERT_TRUE(QFileInfo::exists(thumb));
  // Both images are brought to one pixel format, since QImage counts images of different formats
  // as unequal.
  const QImage cached = QImage(thumb).convertToFormat(QImage::Format_RGB32);
  auto shown = [&] { return w->Picture2->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
  EXPECT_EQ(shown(), cached);
  // A threshold rather than pure red, because JPEG does not keep colours exactly.
  EXPECT_GT(qRed(cached.pixel(50, 56)), 200) << "the red picture";
  EXPECT_EQ(w->Picture2->toolTip(), stick + QStringLiteral("Pics/beach.jpg"));
  doubleClickRow(*w, QStringLiteral("beach.jpg"));
  ASSERT_EQ(desktop.opened.size(), 1);
  EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(stick + QStringLiteral("Pics/beach.jpg")));

  // The stick taken out: the cached thumbnail, a cleared box for a picture never shown, and
  // "Insert Disc" for a double click; Retry once the stick is back opens the picture.
  const QString away = root.file(QStringLiteral("away"));
  ASSERT_TRUE(QDir().rename(stick, away));
  // Renaming the folder takes the files away and this empties the mount table, so neither the path
  // nor the disc can be found.
  unmountAll();
  clickRow(*w, QStringLiteral("beach night.jpg"));
  EXPECT_TRUE(w->Picture2->pixmap().isNull());
  clickRow(*w, QStringLiteral("beach.jpg"));
  EXPECT_EQ(shown(), cached);
  // The tooltip holds the picture's path on the stick, so it is empty while the stick is out,
  // although the thumbnail still shows.
  EXPECT_TRUE(w->Picture2->toolTip().isEmpty());
  // Forgets the earlier prompts, so that the count below covers this double click alone.
  dialogs.clear();
  dialogs.answer(ui::Answer::Retry);
  {
    StepOnPrompt putBack(dialogs, QStringLiteral("Insert Disc"), [&] {
      ASSERT_TRUE(QDir().rename(away, stick));
      // The stick comes back as sdc1 where it was sdb1, because the fixture gives each mount a new
      // device; the same serial makes it the same disc.
      mount(QStringLiteral("STICK"), uuid, QStringLiteral("HOLIDAY"));
    });
    doubleClickRow(*w, QStringLiteral("beach.jpg"));
  }
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Insert Disc"));
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Please insert the Disc labeled:  HOLIDAY\r\nFile:  /Pics/beach.jpg"));
  ASSERT_EQ(desktop.opened.size(), 2);
  EXPECT_EQ(desktop.opened[1], QUrl::fromLocalFile(stick + QStringLiteral("Pics/beach.jpg")));

  // Copy To from the list's menu: three pictures into a folder already holding one of the
  // names; the one question is answered No and that file keeps its bytes.
  const QString target = root.write(QStringLiteral("copies/beach.jpg"), "mine").section(u'/', 0, -2) + u'/';
  // The first click, without Control, drops the old selection and the next two add to it.
  clickRow(*w, pictures[0]);
  clickRow(*w, pictures[1], Qt::ControlModifier);
  clickRow(*w, pictures[2], Qt::ControlModifier);
  ASSERT_EQ(w->ListView1->selectedItemIndexes().size(), 3);
  QTest::mouseClick(w->ListView1->viewport(), Qt::RightButton, {}, rowCentre(*w, rowOf(*w, pictures[1])));
  ASSERT_TRUE(w->mnuPopUp->isVisible());
  ASSERT_EQ(w->ListView1->selectedItemIndexes().size(), 3) << "a right click keeps the selection";
  QAction* copy = w->mnuPopUp->findChild<QAction*>(QStringLiteral("mnuCopy"));
  ASSERT_NE(copy, nullptr);
  dialogs.clear();
  dialogs.answerText(target);
  dialogs.answerChoice(2);  // No
  // Clicks the entry where the menu draws it, which needs the menu to be open.
  QTest::mouseClick(w->mnuPopUp, Qt::LeftButton, {}, w->mnuPopUp->actionGeometry(copy).center());
  int questions = 0;
  // Only choice boxes count, as picking the folder is a dialog too. Beach.JPG and beach.jpg are
  // different names here, so just one of the three files is asked about.
  for (const auto& p : dialogs.prompts()) questions += p.kind == testing_support::Prompt::Choice;
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(root.read(QStringLiteral("copies/beach.jpg")), QByteArray("mine"));
  EXPECT_EQ(QDir(target).entryList(QDir::Files, QDir::Name), pictures);
  EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Done Copying Files"));
  EXPECT_TRUE(errorBoxes().empty());
}

}  // namespace

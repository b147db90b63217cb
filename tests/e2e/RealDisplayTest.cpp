// The main window on a real X server with a window manager (Xvfb and openbox), driven by real
// clicks and keys (xdotool) as a user drives it: a file deleted from the list's popup and with
// the Delete key, its question answered with the mouse and with the keyboard, or declined; a
// skin chosen from Options > Skins; Alt+A; the tree's views from the arrow keys, Enter and Space;
// the rows' check boxes on a skin. Offscreen windows have no stacking, focus or window manager,
// so what a real screen shows over what cannot be seen there.
//
// The scenarios run in a child test process on that display (the test programs themselves run
// offscreen); the parent starts the display and the window manager and skips when either cannot
// run. With VEXO_SCREENSHOTS naming a folder, the screen is saved there while each question is
// open.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "platform/system/ShellFileOperation.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "platform/ui/FileOpProgressDialog.h"
#include "platform/ui/QtDialogs.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/VirtualDisplay.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

const char* const kChildVariable = "VEXO_ON_REAL_DISPLAY";

template <class Predicate>
bool waitFor(Predicate predicate, int ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!predicate() && waited.elapsed() < ms) QTest::qWait(50);
  return predicate();
}

// Real input through the X server, as from the user's mouse and keyboard.
void xdotool(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }
void clickAt(const QPoint& global, int button = 1) {
  xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()), QStringLiteral("click"),
           QString::number(button)});
}
void pressKeys(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

QString screenshotFolder() { return qEnvironmentVariable("VEXO_SCREENSHOTS"); }

void saveScreen(const QString& name) {
  const QString folder = screenshotFolder();
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

// Waits, inside the question's own event loop, until the box with that title has been up for a
// second (long enough for anything that would cover it to turn up), notes what the screen shows,
// and answers it with the given input.
class QuestionAnswerer : public QObject {
public:
  enum class How { ClickYes, ClickNo, AltY, Return };
  QuestionAnswerer(QString title, How how, QString screenshot)
      : title_(std::move(title)), how_(how), screenshot_(std::move(screenshot)) {
    connect(&poll_, &QTimer::timeout, this, [this] { look(); });
    poll_.start(50);
  }

  bool answered = false;
  bool boxActive = false;    // the box held the keyboard focus
  bool yesReachable = false; // the pixel in the middle of Yes belongs to Yes
  QStringList otherWindows;  // visible windows in front of the main window other than the box
  QString text;

private:
  void look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->windowTitle() != title_) {
      seen_.invalidate();
      return;
    }
    if (!seen_.isValid()) seen_.start();
    if (seen_.elapsed() < 1000) return;
    poll_.stop();
    text = box->text();
    boxActive = QApplication::activeWindow() == box;
    QAbstractButton* yes = box->button(QMessageBox::Yes);
    QAbstractButton* no = box->button(QMessageBox::No);
    const QPoint yesCentre = yes ? yes->mapToGlobal(yes->rect().center()) : QPoint();
    yesReachable = yes && QApplication::widgetAt(yesCentre) == yes;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != box && w->isWindow() && w->windowType() != Qt::Window &&
          w->windowType() != Qt::ToolTip)
        otherWindows << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    saveScreen(screenshot_);
    answered = true;
    switch (how_) {
      case How::ClickYes: clickAt(yesCentre); break;
      case How::ClickNo: clickAt(no->mapToGlobal(no->rect().center())); break;
      case How::AltY: pressKeys(QStringLiteral("alt+y")); break;
      case How::Return: pressKeys(QStringLiteral("Return")); break;
    }
  }

  QString title_;
  How how_;
  QString screenshot_;
  QTimer poll_;
  QElapsedTimer seen_;
};

class RealDisplayTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kChildVariable))
      GTEST_SKIP() << "runs inside RealDisplay.Scenarios on a display of its own";
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X display";
    // The trash and the settings of the desktop in the test's own folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.file(QStringLiteral("xdg-data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.file(QStringLiteral("xdg-config"))));
    previousProgress = fileops::setProgressFactory(&ui::FileOpProgressDialog::create);
  }
  void TearDown() override {
    LoadedWindowTest::TearDown();
    ui::setDialogs(nullptr);
    if (qEnvironmentVariableIsSet(kChildVariable)) fileops::setProgressFactory(previousProgress);
  }

  // The files with their years and track numbers (none when not given).
  void load(const QStringList& names, const QStringList& years = {}, const QStringList& trackNumbers = {}) {
    for (qsizetype i = 0; i < names.size(); ++i) {
      const QString& name = names[i];
      testing_support::Mp3Tags tags;
      tags.title = QFileInfo(name).completeBaseName();
      tags.artist = QStringLiteral("Band");
      tags.year = years.value(i);
      tags.track = trackNumbers.value(i);
      ASSERT_TRUE(testing_support::writeMp3(root.file(QStringLiteral("Music/") + name), tags));
    }
    loadWindow(static_cast<int>(names.size()));
    // From here on the program's own dialogs, as main() installs them (and its progress window).
    qtDialogs.setOwner(window.get());
    ui::setDialogs(&qtDialogs);
    window->resize(1100, 800);
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); }))
        << "the window manager gave the window no focus";
  }

  QPoint rowCentre(int row) {
    const QModelIndex index = window->ListView1->model()->index(row - 1, 0);
    return window->ListView1->viewport()->mapToGlobal(window->ListView1->visualRect(index).center());
  }
  // Clicks the row of the file and waits until it is the one selected.
  void selectByClick(const QString& name) {
    const int row = rowOf(name);
    ASSERT_GT(row, 0) << name.toStdString();
    clickAt(rowCentre(row));
    ASSERT_TRUE(waitFor([&] {
      const QVector<int> selected = window->ListView1->selectedItemIndexes();
      return selected.size() == 1 && selected.first() == rowOf(name);
    })) << "the click did not select " << name.toStdString();
  }
  // Clicks the item of a menu that is open on the screen.
  void clickMenuItem(QMenu* menu, QAction* item) {
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); })) << menu->objectName().toStdString() << " did not open";
    clickAt(menu->mapToGlobal(menu->actionGeometry(item).center()));
  }
  // The node of the tree, scrolled into view, on the screen.
  QPoint nodeCentre(const QString& key) {
    QTreeWidgetItem* node = window->TreeView1->node(key);
    EXPECT_NE(node, nullptr) << key.toStdString();
    if (!node) return {};
    window->TreeView1->scrollToItem(node);
    return window->TreeView1->viewport()->mapToGlobal(window->TreeView1->visualItemRect(node).center());
  }
  QString caption() const { return window->lblTreeviewPath->text(); }
  // The text of the row's cell under the header.
  QString cell(int row, const QString& header) {
    window->ListView1->flush();
    const browser::ListItem item = window->ListView1->item(row);
    for (int c = 1; c <= window->ListView1->columnCount(); ++c)
      if (window->ListView1->columnText(c) == header) return c == 1 ? item.text : item.subItems.value(c - 2);
    return QStringLiteral("(no column %1)").arg(header);
  }
  QString lastView() const { return modIni::GetINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode")); }
  QStringList listed() {
    window->ListView1->flush();
    QStringList names;
    for (int i = 1; i <= window->ListView1->itemCount(); ++i) names << window->ListView1->item(i).text;
    names.sort();
    return names;
  }
  QString trashed(const QString& name) const {
    return root.file(QStringLiteral("xdg-data/Trash/files/")) + name;
  }

  ui::QtDialogs qtDialogs;
  fileops::ProgressFactory previousProgress;
};

TEST_F(RealDisplayTest, DeleteAsksAQuestionTheMouseAndTheKeyboardCanAnswer) {
  const QStringList names = {QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3"),
                             QStringLiteral("d.mp3"), QStringLiteral("e.mp3")};
  load(names);
  using How = QuestionAnswerer::How;
  struct Row {
    const char* name;
    const char* file;
    bool fromPopup;  // else the Delete key
    How how;
    bool deleted;
  };
  const Row rows[] = {
      {"popup, Yes clicked", "a.mp3", true, How::ClickYes, true},
      {"Delete key, Alt+Y", "b.mp3", false, How::AltY, true},
      {"Delete key, Return", "c.mp3", false, How::Return, true},
      {"popup, No clicked", "d.mp3", true, How::ClickNo, false},
      {"Delete key, No clicked", "e.mp3", false, How::ClickNo, false},
  };
  int tracks = static_cast<int>(names.size());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromLatin1(row.file);
    const QString path = root.file(QStringLiteral("Music/") + name);
    selectByClick(name);
    QuestionAnswerer answerer(QStringLiteral("Confirm File Delete"), row.how,
                              QStringLiteral("delete-") + QString::fromLatin1(row.name).replace(u' ', u'-').remove(u','));
    if (row.fromPopup) {
      clickAt(rowCentre(rowOf(name)), 3);
      clickMenuItem(window->mnuPopup, window->mnuPopup->mnuDeleteFile);
    } else {
      pressKeys(QStringLiteral("Delete"));
    }
    ASSERT_TRUE(waitFor([&] { return answerer.answered; })) << "no question came";
    EXPECT_EQ(answerer.text, QStringLiteral("Are you sure you want to move '") + name + QStringLiteral("' to the Trash?"));
    EXPECT_TRUE(answerer.boxActive) << "the question did not hold the keyboard";
    EXPECT_TRUE(answerer.yesReachable) << "Yes was covered";
    EXPECT_TRUE(answerer.otherWindows.isEmpty()) << "also on screen: " << answerer.otherWindows.join(u' ').toStdString();

    if (row.deleted) {
      tracks -= 1;
      EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(path) && rowOf(name) == 0; }));
      EXPECT_TRUE(QFileInfo::exists(trashed(name))) << "not in the trash";
    } else {
      QTest::qWait(500);
      EXPECT_TRUE(QFileInfo::exists(path));
      EXPECT_GT(rowOf(name), 0);
      EXPECT_FALSE(QFileInfo::exists(trashed(name)));
    }
    EXPECT_EQ(modDB::Get_RecordCount(), tracks);
    EXPECT_EQ(window->ListView1->itemCount(), tracks);
  }
}

// The colour the screen shows in the list below its last row.
QColor listBackground(frmMain& window) {
  QWidget* viewport = window.ListView1->viewport();
  const QPoint spot = viewport->mapToGlobal(QPoint(viewport->width() / 2, viewport->height() - 20));
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, spot.x(), spot.y(), 1, 1).toImage();
  return shot.pixelColor(0, 0);
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
         std::abs(a.blue() - b.blue()) <= 24;
}

TEST_F(RealDisplayTest, SkinChosenFromTheMenuDressesTheListAtOnceAndKeepsTheWindowSize) {
  const struct {
    const char* name;
    QColor colour;
  } skins[] = {{"clouds", QColor(40, 200, 220)}, {"night", QColor(150, 20, 30)}};
  for (const auto& skin : skins) {
    const QString folder = root.file(QStringLiteral("skins/") + QString::fromLatin1(skin.name) + u'/');
    QDir().mkpath(folder);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(skin.colour);
    for (const char* file : {"background.jpg", "header.jpg", "id3.jpg"})
      ASSERT_TRUE(image.save(folder + QString::fromLatin1(file), "JPG"));
    root.write(QStringLiteral("skins/") + QString::fromLatin1(skin.name) + QStringLiteral("/style.ini"),
               "[listview]\nsize=10\n");
  }
  // With grid lines, drawn through a style sheet that holds on to the palettes it finds.
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("UseGridLines"), QStringLiteral("1"));
  load({QStringLiteral("a.mp3")});
  ASSERT_TRUE(waitFor([&] { return near(listBackground(*window), skins[0].colour); }))
      << "the start did not dress the list: " << listBackground(*window).name().toStdString();
  const QSize size = window->size();

  QMenu* options = window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuOptions"));
  ASSERT_NE(options, nullptr);
  for (int pick : {1, 0, 1}) {
    SCOPED_TRACE(skins[pick].name);
    clickAt(window->menuBar()->mapToGlobal(window->menuBar()->actionGeometry(options->menuAction()).center()));
    clickMenuItem(options, window->mnuSkinsHeader->menuAction());
    clickMenuItem(window->mnuSkinsHeader, window->mnuSkin[pick]);
    EXPECT_TRUE(waitFor([&] { return near(listBackground(*window), skins[pick].colour); }))
        << "the list shows " << listBackground(*window).name().toStdString();
    QTest::qWait(300);
    EXPECT_EQ(window->size(), size);
    saveScreen(QStringLiteral("skin-") + QString::fromLatin1(skins[pick].name));
  }
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path")),
            root.file(QStringLiteral("skins/night/")));
}

TEST_F(RealDisplayTest, AltAOpensTheAboutMenu) {
  load({QStringLiteral("a.mp3")});
  selectByClick(QStringLiteral("a.mp3"));
  QMenu* about = window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuHelp"));
  ASSERT_NE(about, nullptr);
  pressKeys(QStringLiteral("alt+a"));
  EXPECT_TRUE(waitFor([&] { return about->isVisible(); })) << "Alt+A did not open About";
  pressKeys(QStringLiteral("Escape"));
  // Nothing was played: Play All writes its playlist under temp/.
  QTest::qWait(300);
  EXPECT_TRUE(QDir(root.file(QStringLiteral("temp"))).entryList({QStringLiteral("vexoplayall_*")}).isEmpty());
}

// How many views since the start ran this query.
int timesShown(const QString& sql) {
  int n = 0;
  for (const ViewHistoryEntry& entry : modDB::ViewHistory) n += entry.sql == sql ? 1 : 0;
  return n;
}

void pressKeyList(const QStringList& keys) { xdotool(QStringList{QStringLiteral("key")} + keys); }

TEST_F(RealDisplayTest, KeysInTheTreeShowTheViewOfTheNodeTheyReachAndNoViewIsShownTwice) {
  const QString y1995 = QStringLiteral("Year\\90's\\1995");
  // The previous run ended on 1995.
  modIni::WriteINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"), y1995);
  load({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3"), QStringLiteral("d.mp3")},
       {QStringLiteral("1996"), QStringLiteral("1996"), QStringLiteral("1995"), QStringLiteral("2001")});
  EXPECT_EQ(browser::CategoryTree::keyOf(window->TreeView1->currentItem()), y1995);

  // From 1990 down to 1996 with the arrow key, quickly as a key held down.
  clickAt(nodeCentre(QStringLiteral("Year\\90's\\1990")));
  ASSERT_TRUE(waitFor([&] { return caption() == QStringLiteral("Year - 90's - 1990"); })) << caption().toStdString();
  pressKeyList(QStringList(6, QStringLiteral("Down")));
  ASSERT_TRUE(waitFor([&] { return caption() == QStringLiteral("Year - 90's - 1996"); }))
      << "the keys showed no view: " << caption().toStdString();
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
  EXPECT_EQ(lastView(), QStringLiteral("Year\\90's\\1996"));
  const QString view1996 = modDB::ViewHistory.last().sql;
  saveScreen(QStringLiteral("tree-keys-1996"));

  // A click moves the selection too; the view is shown once all the same.
  clickAt(nodeCentre(y1995));
  ASSERT_TRUE(waitFor([&] { return caption() == QStringLiteral("Year - 90's - 1995"); })) << caption().toStdString();
  QTest::qWait(600);
  EXPECT_EQ(listed(), QStringList{QStringLiteral("c.mp3")});
  const QString view1995 = modDB::ViewHistory.last().sql;
  EXPECT_EQ(timesShown(view1995), 2) << "once at the start (selecting the node showed nothing more), once by the click";
  EXPECT_EQ(timesShown(view1996), 1);

  // Enter and Space show the selected node's view again, as a click on it does.
  pressKeys(QStringLiteral("Return"));
  EXPECT_TRUE(waitFor([&] { return timesShown(view1995) == 3; }));
  pressKeys(QStringLiteral("space"));
  EXPECT_TRUE(waitFor([&] { return timesShown(view1995) == 4; }));
  QTest::qWait(600);
  EXPECT_EQ(timesShown(view1995), 4);
}

// What the screen shows at the left end of a row (its check box): how many pixels are near
// black and how many near the application's base colour.
struct BoxPixels {
  int dark = 0;
  int base = 0;
};
BoxPixels boxPixels(frmMain& window, int row) {
  const QModelIndex index = window.ListView1->model()->index(row - 1, 0);
  const QRect cell = window.ListView1->visualRect(index);
  const QPoint topLeft = window.ListView1->viewport()->mapToGlobal(cell.topLeft());
  const QImage shot =
      QGuiApplication::primaryScreen()->grabWindow(0, topLeft.x(), topLeft.y(), cell.height() + 6, cell.height()).toImage();
  const QColor base = QApplication::palette(window.ListView1).color(QPalette::Base);
  BoxPixels counted;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++counted.dark;
      if (near(c, base)) ++counted.base;
    }
  return counted;
}

TEST_F(RealDisplayTest, CheckBoxesShowOnASkinAndATickedRowWithNoneHighlightedIsNoError) {
  // The skin a first start puts on, in a dark red.
  const QString folder = root.file(QStringLiteral("skins/clouds/"));
  QDir().mkpath(folder);
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(QColor(150, 20, 30));
  ASSERT_TRUE(image.save(folder + QStringLiteral("background.jpg"), "JPG"));
  root.write(QStringLiteral("skins/clouds/style.ini"), "[listview]\nsize=10\n");
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("UseCheckBoxes"), QStringLiteral("1"));
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("showerrors"), QStringLiteral("1"));
  load({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
  ASSERT_TRUE(window->ListView1->checkboxes());
  testing_support::ScriptedDialogs boxes;
  boxes.setAutoOk(true);

  // One row ticked, none highlighted.
  window->ListView1->setChecked(1, true);
  window->ListView1->clearSelection();
  ASSERT_TRUE(waitFor([&] { return near(listBackground(*window), QColor(150, 20, 30)); })) << "the skin is not on";
  QTest::qWait(300);
  saveScreen(QStringLiteral("check-boxes"));
  const BoxPixels ticked = boxPixels(*window, 1);
  const BoxPixels unticked = boxPixels(*window, 2);
  EXPECT_GT(unticked.base, 40) << "the box is not drawn on the base colour";
  EXPECT_LT(unticked.dark, 30) << "the box is drawn black";
  EXPECT_GT(ticked.base, 20) << "the ticked box is not drawn on the base colour";
  EXPECT_LT(ticked.dark, 60) << "the ticked box is drawn black";

  // A click on the tree (a root that keeps the list as it is), and one on a toolbar button,
  // which gathers the selection first.
  clickAt(nodeCentre(QStringLiteral("Year")));
  ASSERT_TRUE(waitFor([&] { return caption() == QStringLiteral("Year"); }));
  EXPECT_TRUE(window->ListView1->isChecked(1));
  auto* minus = window->Toolbar1->findChild<QToolButton*>(QStringLiteral("minus"));
  ASSERT_NE(minus, nullptr);
  clickAt(minus->mapToGlobal(minus->rect().center()));
  const auto said = [&](const QString& text) {
    return std::any_of(boxes.prompts().begin(), boxes.prompts().end(),
                       [&](const testing_support::Prompt& p) { return p.text == text; });
  };
  EXPECT_TRUE(waitFor([&] { return said(QStringLiteral("No PlayList Selected.")); }));
  QMenu* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
  ASSERT_NE(file, nullptr);
  QAction* exit = file->findChild<QAction*>(QStringLiteral("mnuExit"));
  ASSERT_NE(exit, nullptr);
  clickAt(window->menuBar()->mapToGlobal(window->menuBar()->actionGeometry(file->menuAction()).center()));
  clickMenuItem(file, exit);
  EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, 3000)) << "File > Exit left the window open";
  QStringList errors;
  for (const auto& prompt : boxes.prompts())
    if (prompt.text.startsWith(QStringLiteral("Error"))) errors << prompt.text;
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RealDisplayTest, RenameShowsTheNewPathAboveTheTagPanelAndTheReloadedRowsKeepTheirTrackNumbers) {
  load({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}, {}, {QStringLiteral("1"), QStringLiteral("2")});
  ASSERT_EQ(cell(rowOf(QStringLiteral("a.mp3")), QStringLiteral("TrackNumber")), QStringLiteral("1"));
  selectByClick(QStringLiteral("a.mp3"));
  ASSERT_TRUE(waitFor([&] { return window->txtFilePath->text() == root.file(QStringLiteral("Music/a.mp3")); }))
      << window->txtFilePath->text().toStdString();

  // The popup's Rename, the new name a hostile one (a file name holds no "/", so no closing
  // tag): it shows as typed in the status bar.
  testing_support::ScriptedDialogs answers;
  const QString hostile = QStringLiteral("<b>x &amp; y");
  answers.answerText(hostile);
  clickAt(rowCentre(rowOf(QStringLiteral("a.mp3"))), 3);
  clickMenuItem(window->mnuPopup, window->mnuPopup->mnuRename);
  const QString renamed = root.file(QStringLiteral("Music/") + hostile + QStringLiteral(".mp3"));
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(renamed); })) << "the file was not renamed";
  EXPECT_TRUE(waitFor([&] { return window->txtFilePath->text() == renamed; }))
      << "the path box shows " << window->txtFilePath->text().toStdString();
  const int row = rowOf(hostile + QStringLiteral(".mp3"));
  ASSERT_GT(row, 0) << listed().join(u' ').toStdString();
  EXPECT_EQ(cell(row, QStringLiteral("TrackNumber")), QStringLiteral("1"));
  EXPECT_EQ(cell(rowOf(QStringLiteral("b.mp3")), QStringLiteral("TrackNumber")), QStringLiteral("2"));
  const QString said = QStringLiteral("Renamed File a.mp3 to ") + hostile + QStringLiteral(".mp3");
  EXPECT_EQ(statusText(), said);
  EXPECT_GE(window->StatusBar1->panel(1)->sizeHint().width(), window->StatusBar1->fontMetrics().horizontalAdvance(said))
      << "the status text is read as markup";
  QTest::qWait(300);
  saveScreen(QStringLiteral("renamed"));
}

TEST_F(RealDisplayTest, ALongStatusTextIsCutAndTheWindowKeepsItsWidthAndAllItsPanels) {
  load({QStringLiteral("a.mp3")});
  QTest::qWait(300);
  const int width = window->frameGeometry().width();
  const QString name = QString(40, u'n') + QStringLiteral(" <b>x</b> &amp; y");
  const QString text = QStringLiteral("Viewing all Files by the Artist ") + name.repeated(6);
  modGeneral::Set_StatusText(text);
  window->lblTreeviewPath->setText(text);
  ASSERT_EQ(statusText(), text);
  QTest::qWait(500);
  saveScreen(QStringLiteral("long-status"));
  EXPECT_EQ(window->frameGeometry().width(), width);
  EXPECT_LE(window->minimumSizeHint().width(), window->width());
  const QRect inside = window->rect();
  for (int panel = 1; panel <= window->StatusBar1->panelCount(); ++panel) {
    const QLabel* p = window->StatusBar1->panel(panel);
    const QRect at(p->mapTo(window.get(), QPoint(0, 0)), p->size());
    EXPECT_TRUE(inside.contains(at)) << "panel " << panel << " reaches out of the window";
  }
  EXPECT_GE(window->StatusBar1->panel(4)->width(), window->StatusBar1->fontMetrics().horizontalAdvance(
                                                       window->StatusBar1->panelText(4)))
      << "the file count is squeezed";
}

// The parent: a display with a window manager, and the scenarios above run on it.
TEST(RealDisplay, Scenarios) {
  if (qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "this is the child";
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  QProcessEnvironment env = desktop.environment();

  QProcess child;
  testing_support::dieWithParent(child);
  env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RealDisplayTest.*")});
  const bool ended = child.waitForFinished(300000);
  const QString output = QString::fromLocal8Bit(child.readAll());
  ASSERT_TRUE(ended) << "the scenarios did not end\n" << output.toStdString();
  if (output.contains(QStringLiteral("[  SKIPPED ]"))) GTEST_SKIP() << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 7 tests"))) << output.toStdString();
}

}  // namespace

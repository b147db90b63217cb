// The loaded main window as a user lays it out and dresses it: the splitter dragged by mouse
// (what it lays out, what it stores, what a restart makes of that), "-" folding the tag panel,
// the Skins menu built from the skin folders, a skin chosen and applied again at the next start.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <cstdlib>

using testing_support::Mp3Tags;
using testing_support::ScriptedDialogs;

namespace {

const QString kTreeview = QStringLiteral("treeview");
const QString kListview = QStringLiteral("listview");
const QString kWidth = QStringLiteral("width");

class LayoutSkinWindowTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    Mp3Tags tags;
    tags.title = QStringLiteral("Tune");
    tags.artist = QStringLiteral("Band");
    ASSERT_TRUE(testing_support::writeMp3(root.file(QStringLiteral("Music/Band - Tune.mp3")), tags));
  }

  // A skin folder under skins/ with the three main pictures and a style file.
  QString makeSkin(const QString& name, const QColor& picture, const QByteArray& style) {
    const QString folder = root.file(QStringLiteral("skins/") + name + u'/');
    QDir().mkpath(folder);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(picture);
    for (const char* file : {"background.jpg", "header.jpg", "id3.jpg"})
      EXPECT_TRUE(image.save(folder + QString::fromLatin1(file), "JPG"));
    root.write(QStringLiteral("skins/") + name + QStringLiteral("/style.ini"), style);
    return folder;
  }

  // Presses the splitter's handle and lets it go where the handle's left edge is at position
  // (pixels from the splitter's left), as a mouse drag does.
  void dragSplitterTo(int position) {
    QWidget* handle = window->splitter->handle(1);
    const QPoint grab(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(position - handle->x(), 0));
    QCoreApplication::processEvents();
  }

  void setWindowWidth(int pixels) {
    window->resize(pixels, window->height());
    QCoreApplication::processEvents();
  }


  QString ini(const QString& section, const QString& key) { return modIni::GetINI(section, key); }
};

TEST_F(LayoutSkinWindowTest, SplitterDragLaysOutWithinLimitsAndStoresBothWidths) {
  loadWindow(1);
  struct Row {
    const char* name;
    int windowWidth;  // pixels; 15 twips each
    int release;      // where the bar is let go
    int tree;         // the tree's width afterwards; -1: as before the drag
  };
  const Row rows[] = {
      {"a plain drag", 1100, 300, 300},
      {"just right of 3000 twips", 1100, 201, 201},
      {"at 3000 twips nothing moves", 1100, 200, -1},
      {"far left nothing moves", 1100, 60, -1},
      {"far right stops 1500 twips from the edge", 1100, 1095, 1000},
      {"a 4500-twip window clamps to 3000: nothing moves", 300, 250, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setWindowWidth(row.windowWidth);
    ASSERT_EQ(window->width(), row.windowWidth);
    const int before = window->TreeView1->width();
    modIni::WriteINI(kTreeview, kWidth, QString());
    dragSplitterTo(row.release);
    EXPECT_EQ(window->TreeView1->width(), row.tree < 0 ? before : row.tree);
    EXPECT_FALSE(window->SplitterMoving);
    // Written at every release, laid out or not.
    EXPECT_EQ(ini(kTreeview, kWidth), QString::number(window->TreeView1->width() * 15));
    EXPECT_EQ(ini(kListview, kWidth), QString::number(window->ListView1->width() * 15));
  }

  // The window is never narrower than 3000 twips; wider again, the tree keeps its width.
  setWindowWidth(1000);
  dragSplitterTo(280);
  setWindowWidth(100);
  EXPECT_EQ(window->width(), 200);
  setWindowWidth(1200);
  EXPECT_EQ(window->TreeView1->width(), 280);
}

TEST_F(LayoutSkinWindowTest, StoredWidthsSurviveARestart) {
  loadWindow(1);
  setWindowWidth(1100);
  dragSplitterTo(420);
  ASSERT_EQ(window->TreeView1->width(), 420);
  restart();
  EXPECT_EQ(window->TreeView1->width(), 420);
}

TEST_F(LayoutSkinWindowTest, MinusFoldsTheTagPanelAwayAndBack) {
  loadWindow(1);
  QPushButton* minus = window->cmdHidePanel;
  ASSERT_NE(minus, nullptr);
  EXPECT_EQ(minus->text(), QStringLiteral("-"));
  EXPECT_EQ(minus->toolTip(), QStringLiteral("Minimise Panel"));
  const int listHeight = window->ListView1->height();
  for (bool shown : {false, true, false}) {
    QTest::mouseClick(minus, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->picId3->isVisible(), shown);
    EXPECT_EQ(window->cmdLyrics->isVisible(), shown);
    // The list takes the room the panel leaves.
    EXPECT_EQ(window->ListView1->height() > listHeight, !shown);
  }
}

TEST_F(LayoutSkinWindowTest, SkinChosenFromTheMenuIsAppliedAgainAtTheNextStart) {
  makeSkin(QStringLiteral("clouds"), Qt::cyan, "[listview]\nfont=DejaVu Sans\nsize=9\ncolour=&H5A3214\n");
  const QString rock = makeSkin(QStringLiteral("Rock & Roll"), Qt::darkRed,
                                "[listview]\nfont=DejaVu Serif\nsize=12\ncolour=255\n");
  loadWindow(1);
  // The menu lists the skin folders; the start applied the default skin.
  ASSERT_EQ(window->mnuSkin.size(), 2);
  EXPECT_EQ(window->mnuSkin[0]->text(), QStringLiteral("clouds"));
  EXPECT_EQ(window->mnuSkin[1]->text(), QStringLiteral("Rock && Roll"));
  EXPECT_EQ(window->mnuSkin[1]->data().toString(), rock);
  EXPECT_EQ(window->mnuSkin[1]->parent(), window->mnuSkinsHeader);
  EXPECT_EQ(ini(QStringLiteral("Skin"), QStringLiteral("path")), root.file(QStringLiteral("skins/clouds/")));
  EXPECT_EQ(window->ListView1->font().family(), QStringLiteral("DejaVu Sans"));

  window->mnuSkin[1]->trigger();
  EXPECT_EQ(ini(QStringLiteral("Skin"), QStringLiteral("path")), rock);
  EXPECT_EQ(window->ListView1->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(window->ListView1->font().pointSizeF(), 12.0);
  EXPECT_EQ(window->ListView1->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_FALSE(window->picId3->palette().brush(QPalette::Window).texture().isNull());

  restart();
  EXPECT_EQ(window->ListView1->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(window->ListView1->palette().color(QPalette::Text), QColor(255, 0, 0));

  // Its folder deleted, the next start falls back on clouds.
  ASSERT_TRUE(QDir(rock).removeRecursively());
  restart();
  EXPECT_EQ(ini(QStringLiteral("Skin"), QStringLiteral("path")), root.file(QStringLiteral("skins/clouds/")));
  EXPECT_EQ(window->ListView1->font().family(), QStringLiteral("DejaVu Sans"));
  ASSERT_EQ(window->mnuSkin.size(), 1);
}

// The colour the list's viewport paints below its rows.
QColor listBackground(frmMain& window) {
  QWidget* viewport = window.ListView1->viewport();
  return viewport->grab().toImage().pixelColor(viewport->width() / 2, viewport->height() - 10);
}

bool nearColour(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
         std::abs(a.blue() - b.blue()) <= 24;
}

TEST_F(LayoutSkinWindowTest, SkinSwitchDressesTheListAtOnceAndKeepsTheWindowSize) {
  const QColor cyan(40, 200, 220), red(150, 20, 30);
  makeSkin(QStringLiteral("clouds"), cyan, "[listview]\nsize=9\n[id3tag]\nsize=8\n");
  makeSkin(QStringLiteral("night"), red, "[listview]\nsize=12\n[id3tag]\nsize=11\n");
  // Grid lines are drawn through a style sheet, which holds on to the palettes it finds.
  for (const bool gridLines : {false, true}) {
    SCOPED_TRACE(gridLines ? "with grid lines" : "without grid lines");
    modIni::WriteINI(QStringLiteral("options"), QStringLiteral("UseGridLines"), gridLines ? "1" : "0");
    modIni::WriteINI(QStringLiteral("Skin"), QStringLiteral("path"), QString());
    if (window) restart();
    else loadWindow(1);
    ASSERT_TRUE(nearColour(listBackground(*window), cyan)) << listBackground(*window).name().toStdString();
    window->resize(1500, 980);
    QCoreApplication::processEvents();
    const QSize size = window->size();
    for (int pick : {1, 0, 1}) {
      window->mnuSkin[pick]->trigger();
      QCoreApplication::processEvents();
      EXPECT_TRUE(nearColour(listBackground(*window), pick ? red : cyan)) << pick;
      EXPECT_EQ(window->size(), size);
    }
    // Grid lines switched in the options keep the skin chosen last.
    window->ListView1->setGridLines(!gridLines);
    EXPECT_TRUE(nearColour(listBackground(*window), red));
    window->ListView1->setGridLines(gridLines);
    EXPECT_TRUE(nearColour(listBackground(*window), red));
  }
}

TEST_F(LayoutSkinWindowTest, NoSkinsFolderIsReportedAndTheDefaultStillAttempted) {
  ScriptedDialogs dialogs;
  withSkinsFolder = false;
  loadWindow(1);
  int reports = 0;
  for (const auto& p : dialogs.prompts()) {
    if (p.text != QStringLiteral("Skin Folder not Found.")) continue;
    ++reports;
    EXPECT_EQ(p.icon, ui::Icon::Critical);
  }
  EXPECT_EQ(reports, 1);
  ASSERT_EQ(window->mnuSkin.size(), 1);
  EXPECT_TRUE(window->mnuSkin[0]->text().isEmpty());
  EXPECT_EQ(ini(QStringLiteral("Skin"), QStringLiteral("path")), root.file(QStringLiteral("skins/clouds/")));
}

}  // namespace

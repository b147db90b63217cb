// The main window's layout: the window's smallest width, the splitter between the tree and the
// list with the widths it stores, "-" that folds the tag panel away, and the Skins menu.

#include "mainwindow/frmMain.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ScreenFit.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "mainwindow/modSkins.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ShownText.h"
#include "platform/base/VbConv.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCollator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Below this the window is not narrowed (200 pixels).
constexpr double kMinWindowWidth = 3000;
// The splitter keeps this far from either edge of the window.
constexpr double kSplitterMargin = 1500;
// Positions at or left of this leave the layout as it is.
constexpr double kMinLayoutPosition = 3000;
// A resize puts a splitter standing further left back here first.
constexpr double kMinSplitterLeft = 2600;
// The bar being dragged stops this far from either edge of the window.
constexpr int kDragMarginPx = ui::px(500);

// Hands the press on the splitter's handle to the window before the handle sees it.
class SplitterPressWatch : public QObject {
public:
  SplitterPressWatch(QObject* handle, std::function<void()> pressed)
      : QObject(handle), pressed_(std::move(pressed)) {
    handle->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) pressed_();
    return false;
  }

private:
  std::function<void()> pressed_;
};

QMenu* optionsMenu(QMenuBar* bar) {
  for (QMenu* menu : bar->findChildren<QMenu*>(QStringLiteral("mnuOptions"), Qt::FindDirectChildrenOnly)) return menu;
  QMenu* menu = bar->addMenu(QStringLiteral("&Options"));
  menu->setObjectName(QStringLiteral("mnuOptions"));
  return menu;
}

}  // namespace

void frmMain::createLayoutControls() {
  // The splitter shows a bar while it is dragged and lays out only when it is let go.
  splitter->setOpaqueResize(false);
  splitter->setChildrenCollapsible(false);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  TreeView1->setMinimumWidth(kDragMarginPx);
  ListView1->setMinimumWidth(kDragMarginPx);
  new SplitterPressWatch(splitter->handle(1), [this] { imgSplitter_MouseDown(); });
  connect(splitter, &QSplitter::splitterMoved, this, [this](int position, int) { imgSplitter_MouseUp(position); });
  setMinimumWidth(int(ui::twipsToPixels(kMinWindowWidth)));

  cmdHidePanel = new QPushButton(QStringLiteral("-"), bodyLayout->parentWidget());
  cmdHidePanel->setObjectName(QStringLiteral("cmdHidePanel"));
  cmdHidePanel->setToolTip(QStringLiteral("Minimise Panel"));
  cmdHidePanel->setFixedWidth(33);  // 495 twips
  for (int i = 0; i < bodyLayout->count(); ++i) {
    auto* row = qobject_cast<QHBoxLayout*>(bodyLayout->itemAt(i)->layout());
    if (row && row->indexOf(txtFilePath) >= 0) {
      row->insertWidget(row->indexOf(txtFilePath), cmdHidePanel);
      break;
    }
  }

  mnuSkinsHeader = optionsMenu(menuBar())->addMenu(QStringLiteral("Skins"));
  mnuSkinsHeader->setObjectName(QStringLiteral("mnuSkinsHeader"));
  QAction* first = mnuSkinsHeader->addAction(QString());
  first->setObjectName(QStringLiteral("mnuSkin"));
  first->setProperty("index", 0);
  mnuSkin = {first};

  modSkins::setSkinnedWindow(this);
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void frmMain::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  fitOnceFramed();
}

void frmMain::fitOnceFramed() {
  // The start fitted the window without its frame, which the window manager adds when it places
  // the window; it is fitted again then, once. Where no frame comes, nothing more is done.
  if (fitWhenFramed_ && isVisible() && frameGeometry().size() != size()) fitToScreen();
}

void frmMain::setPlayerHeight(int twips) {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  resize(width(), ui::px(twips));
  fitToScreen();
}

void frmMain::fitToScreen() {
  // A window narrowed to the screen keeps every toolbar button in sight where smaller pictures allow.
  if (ui::fitToScreen(this, [this](int width) { fitToolbarTo(width); })) fitWhenFramed_ = false;
}

void frmMain::Form_Resize() {
  if (ui::pixelsToTwips(width()) < kMinWindowWidth) resize(int(ui::twipsToPixels(kMinWindowWidth)), height());
  if (imgSplitterLeft_ < kMinSplitterLeft) imgSplitterLeft_ = kMinSplitterLeft;
  double x = imgSplitterLeft_;
  SizeControls(x);
}

void frmMain::SizeControls(double& x) {
  const double windowWidth = ui::pixelsToTwips(width());
  if (x < kSplitterMargin) x = kSplitterMargin;
  if (x > windowWidth - kSplitterMargin) x = windowWidth - kSplitterMargin;
  laidOut_ = x > kMinLayoutPosition;
  if (!laidOut_) return;
  imgSplitterLeft_ = x;
  const int tree = int(ui::twipsToPixels(x));
  const int room = splitter->width() - splitter->handleWidth();
  // The list takes whatever the tree leaves (and every later widening of the window).
  splitter->setSizes({tree, std::max(kDragMarginPx, room - tree)});
}

void frmMain::imgSplitter_MouseDown() {
  sizesAtPress_ = splitter->sizes();
  SplitterMoving = true;
}

void frmMain::imgSplitter_MouseUp(int position) {
  // The splitter has already moved to the position let go; what the layout does not take up
  // goes back to how it was at the press.
  const QList<int> before = sizesAtPress_.isEmpty() ? splitter->sizes() : sizesAtPress_;
  double x = ui::pixelsToTwips(position);
  SizeControls(x);
  if (!laidOut_) splitter->setSizes(before);
  SplitterMoving = false;
  sizesAtPress_.clear();
  // Stored at every release, moved or not, so the next start opens with these widths.
  const QList<int> sizes = splitter->sizes();
  modIni::WriteINI(QStringLiteral("treeview"), QStringLiteral("width"), vb::numberText(ui::pixelsToTwips(sizes.value(0))));
  modIni::WriteINI(QStringLiteral("listview"), QStringLiteral("width"), vb::numberText(ui::pixelsToTwips(sizes.value(1))));
}

void frmMain::cmdHidePanel_Click() { Show_Id3Panel(); }

void frmMain::Show_Id3Panel() {
  id3PanelShown_ = !id3PanelShown_;
  // The lyrics panel stands in the tag panel's place while it is on; it is left as it is.
  const bool lyricsShown = picLyrics && picLyrics->isVisibleTo(picLyrics->parentWidget());
  picId3->setVisible(id3PanelShown_ && !lyricsShown);
  if (cmdLyrics) cmdLyrics->setVisible(id3PanelShown_);
}

void frmMain::Setup_SkinMenu() {
  try {
    const QString folder = modSkins::SkinsFolder();
    if (folder.isEmpty()) {
      ui::msgBox(QStringLiteral("Skin Folder not Found."), modGeneral::ProgramTitle(), ui::Icon::Critical);
      return;
    }
    QStringList skins = modFileFunctions::Get_DirList(folder).split(u'|', Qt::SkipEmptyParts);
    // In name order, as the folder listing of the system the skins were made on gives them.
    QCollator byName;
    byName.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(skins.begin(), skins.end(), [&](const QString& a, const QString& b) { return byName.compare(a, b) < 0; });
    while (mnuSkin.size() > 1) delete mnuSkin.takeLast();
    for (int i = 0; i < skins.size(); ++i) {
      if (i > 0) {
        QAction* item = mnuSkinsHeader->addAction(QString());
        item->setObjectName(QStringLiteral("mnuSkin"));
        item->setProperty("index", i);
        mnuSkin.append(item);
      }
      // "&" would mark a shortcut letter in a menu caption.
      mnuSkin[i]->setText(ui::literalCaption(modFileFunctions::Get_LastFolderName(skins[i])));
      mnuSkin[i]->setData(skins[i]);
    }
    // The new items start their command as every item does.
    wireCommands();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Setup_SkinMenu"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuSkin_Click(int Index) {
  try {
    // The design's empty item (no skins found) names no folder.
    const QString folder = mnuSkin.value(Index) ? mnuSkin[Index]->data().toString() : QString();
    if (!folder.isEmpty()) modSkins::Load_Skin(folder);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSkin_Click"), QStringLiteral("frmMain"), true);
  }
}

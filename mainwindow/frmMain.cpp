#include "mainwindow/frmMain.h"

#include "core/APIFile.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "browser/modTreeview.h"
#include "platform/ui/ReportListView.h"
#include "library/ModFavs.h"
#include "core/modMRU.h"
#include "mainwindow/InternetTransfer.h"
#include "mainwindow/frmSplash.h"
#include "platform/base/VbConv.h"
#include "platform/ui/StatusPanels.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The width the toolbar needs to show all its buttons, its margins included.
int toolbarWidth(QToolBar* toolbar) {
  toolbar->ensurePolished();
  for (QWidget* button : toolbar->findChildren<QWidget*>()) button->ensurePolished();
  return toolbar->layout()->sizeHint().width() + toolbar->contentsMargins().left() + toolbar->contentsMargins().right();
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("vexo2"));
  StatusBar1 = new ui::StatusPanels(5, this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(StatusBar1);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setVisible(false);
  lblPercent = new QLabel(QStringLiteral("0 %"), this);
  lblPercent->setObjectName(QStringLiteral("lblPercent"));
  lblPercent->setVisible(false);
  StatusBar1->addPermanentWidget(ProgressBar1);
  StatusBar1->addPermanentWidget(lblPercent);

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("body"));
  bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(2, 2, 2, 2);

  // Quick search and bookmarks above everything else.
  auto* topRow = new QHBoxLayout();
  txtQuickSearch = new QLineEdit(QStringLiteral("search.."), body);
  txtQuickSearch->setObjectName(QStringLiteral("txtQuickSearch"));
  txtQuickSearch->setMaximumWidth(260);
  topRow->addWidget(txtQuickSearch);
  topRow->addStretch(1);
  bodyLayout->addLayout(topRow);

  picFilter = new QWidget(body);
  picFilter->setObjectName(QStringLiteral("picFilter"));
  auto* filterRow = new QHBoxLayout(picFilter);
  filterRow->setContentsMargins(0, 0, 0, 0);
  cbofilter = new QComboBox(picFilter);
  cbofilter->setObjectName(QStringLiteral("cbofilter"));
  cboFilterOp = new QComboBox(picFilter);
  cboFilterOp->setObjectName(QStringLiteral("cboFilterOp"));
  cboBookmark = new QComboBox(body);
  cboBookmark->setObjectName(QStringLiteral("cboBookmark"));
  cboBookmark->setMinimumContentsLength(20);
  cmdBookmark = new QPushButton(QStringLiteral("+"), body);
  cmdBookmark->setObjectName(QStringLiteral("cmdBookmark"));
  filterRow->addWidget(cbofilter);
  filterRow->addWidget(cboFilterOp);
  filterRow->addStretch(1);
  topRow->addWidget(cboBookmark);
  topRow->addWidget(cmdBookmark);
  picFilter->setVisible(false);
  bodyLayout->addWidget(picFilter);

  splitter = new QSplitter(Qt::Horizontal, body);
  splitter->setObjectName(QStringLiteral("splitter"));
  bodyLayout->addWidget(splitter, 1);
  createBrowserControls();
  connectTreeClicks();
  createTagPanel();
  setCentralWidget(body);
  createRecentAndToolMenus();
  createPlaybackControls();
  createBrowsingControls();
  createBrowsingMenus();
  createExportMenus();
  createFileOperationControls();
  createDeviceControls();
  createTagPanelMenus();
  createDialogMenus();
  createUpdateMenus();
  createLayoutControls();
  createToolbar();
  for (QMenu* menu : menuBar()->findChildren<QMenu*>(QStringLiteral("mnuFile"))) {
    menu->addSeparator();
    QAction* exit = menu->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
  }
  // Every control made above starts its command through the one table.
  wireCommands();
  // The first size holds the whole tag panel at the desktop's font, and every toolbar button:
  // the pictures shrink until the buttons fit its width (a button behind the toolbar's extension
  // arrow is hard to find, and the arrow's opened row covers the search row), and where even the
  // smallest do not fit, the window is made wide enough.
  const int width = qMax(800, minimumSizeHint().width());
  resize(qMax(width, fitToolbarTo(width)), 600);
}

int frmMain::fitToolbarTo(int width) {
  constexpr int kSmallestIcon = 16;
  QSize icon = Toolbar1->iconSize();
  while (toolbarWidth(Toolbar1) > width && icon.width() > kSmallestIcon) {
    icon -= QSize(2, 2);
    Toolbar1->setIconSize(icon);
  }
  return toolbarWidth(Toolbar1);
}

// The application's own signals (the focus moving as the window's widgets go) must not reach a
// window that is already being taken apart.
frmMain::~frmMain() { QObject::disconnect(qApp, nullptr, this, nullptr); }

void frmMain::Setup_Bookmarks() {
  const int n = modIni::GetINISection(QStringLiteral("bookmarks"));
  if (n == 0) return;
  cboBookmark->clear();
  for (int i = 1; i <= n; ++i) {
    // A removed bookmark keeps its key with an empty value.
    if (!modIni::INISection[i].value.isEmpty()) cboBookmark->addItem(modIni::INISection[i].value);
  }
}

void frmMain::Setup_Filter() {
  cbofilter->addItems({QStringLiteral("Rating "), QStringLiteral("Is Favorite"), QStringLiteral("Playcount="),
                       QStringLiteral("Artist"), QStringLiteral("Year="), QStringLiteral("Album"),
                       QStringLiteral("Genre"), QStringLiteral("Order By ")});
  cbofilter->setCurrentIndex(0);
}

void frmMain::Load_FilterOpCombo() {
  cboFilterOp->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                         QStringLiteral(">=")});
  cboFilterOp->setCurrentIndex(0);
}


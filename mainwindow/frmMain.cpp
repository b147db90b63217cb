#include "mainwindow/frmMain.h"

#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "browser/modTreeview.h"
#include "browser/ReportListView.h"
#include "library/ModFavs.h"
#include "core/modMRU.h"
#include "mainwindow/frmSplash.h"
#include "platform/base/VbConv.h"
#include "platform/ui/StatusPanels.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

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

  picFilter = new QWidget(body);
  picFilter->setObjectName(QStringLiteral("picFilter"));
  auto* filterRow = new QHBoxLayout(picFilter);
  filterRow->setContentsMargins(0, 0, 0, 0);
  cbofilter = new QComboBox(picFilter);
  cbofilter->setObjectName(QStringLiteral("cbofilter"));
  cboFilterOp = new QComboBox(picFilter);
  cboFilterOp->setObjectName(QStringLiteral("cboFilterOp"));
  cboBookmark = new QComboBox(picFilter);
  cboBookmark->setObjectName(QStringLiteral("cboBookmark"));
  cboBookmark->setMinimumContentsLength(20);
  cmdBookmark = new QPushButton(QStringLiteral("Bookmark"), picFilter);
  cmdBookmark->setObjectName(QStringLiteral("cmdBookmark"));
  filterRow->addWidget(cbofilter);
  filterRow->addWidget(cboFilterOp);
  filterRow->addStretch(1);
  filterRow->addWidget(cboBookmark);
  filterRow->addWidget(cmdBookmark);
  picFilter->setVisible(false);
  bodyLayout->addWidget(picFilter);

  splitter = new QSplitter(Qt::Horizontal, body);
  splitter->setObjectName(QStringLiteral("splitter"));
  bodyLayout->addWidget(splitter, 1);
  createBrowserControls();
  createTagPanel();
  setCentralWidget(body);
  createRecentAndToolMenus();
  resize(800, 600);
}

frmMain::~frmMain() = default;

bool frmMain::Form_Load() {
  splash_ = new frmSplash(this);
  splash_->lblVer->setText(modTreeview::Get_VersionString());
  splash_->show();
  app::RootFolder = app::resolveRootFolder();
  modIni::InitINI();
  app::settings.ShowErrorsEnabled = vb::Val(modIni::GetINI(QStringLiteral("options"), QStringLiteral("showerrors"))) != 0;
  // The log folder must exist before the log opens, or a first run loses its log.
  QDir().mkpath(app::RootFolder + QStringLiteral("logs"));
  modLog::OpenErrorLogFile();
  modGeneral::Set_SplashStatus(QStringLiteral("Loading MRU"));
  FileMRU.clear();
  modMRU::Load_FileMRU();
  FileMRU2.clear();
  modMRU::Load_FileMRU2();
  FileMRU3.clear();
  modMRU::Load_FileMRU3();
  modGeneral::Set_SplashStatus(QStringLiteral("Setting Up Treeview"));
  modTreeview::Setup_TreeCategories();
  modTreeview::Setup_Treeview();
  Setup_Playlists();
  ModFavs::Setup_FavoriteArtistAlbum(QStringLiteral("Artist"));
  ModFavs::Setup_FavoriteArtistAlbum(QStringLiteral("Album"));
  ListView1->setGridLines(app::settings.UseGridLinesEnabled);
  ListView1->setCheckboxes(app::settings.UseCheckBoxesEnabled);
  splash_->close();
  app::MainWindowLoaded = true;
  return !splash_->cancelRequested();
}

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

void frmMain::Form_Unload() {
  app::runShutdownSteps();
  modLog::CloseErrorLogFile();
}

// The main window's library browser controls: the category tree, the result list, their
// popup menus and their event handlers.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/ImageList.h"
#include "browser/LibraryHooks.h"
#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "browser/AutoPlaylistHook.h"
#include "playback/modDB_Playlists.h"
#include "platform/ui/modListViewEnh.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "library/modDB_Categories.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainCommands.h"
#include "platform/ui/StatusPanels.h"
#include "tags/clsID3.h"
#include "tags/modID3v2Tags.h"

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

// Builds the category tree and the track list inside the splitter, and answers their clicks and
// keys. createBrowserControls has to run first: it creates the widgets, connects their signals and
// hands both controls to modListview and modTreeview, through which the handlers then ask for the
// selection. A right click fills the popup from the selected file's tag before showing it, while a
// key press looks for its command in the main window's command table.
void frmMain::createBrowserControls() {
  ImageList1 = new browser::ImageList(this);
  ImageList1->setObjectName(QStringLiteral("ImageList1"));

  lblTreeviewPath = new ui::PlainLabel(this);
  lblTreeviewPath->setObjectName(QStringLiteral("lblTreeviewPath"));
  // Inserting at the splitter's own index puts the path label directly above it, so bodyLayout
  // must already hold the splitter here.
  bodyLayout->insertWidget(bodyLayout->indexOf(splitter), lblTreeviewPath);

  TreeView1 = new browser::CategoryTree(splitter);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setImageList(ImageList1);
  ListView1 = new browser::ReportListView(splitter);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setImageList(ImageList1);
  // The order decides the sides and the widths, since setSizes goes by position: the tree gets 220
  // (3300 / 15) and the list 873 (13095 / 15).
  splitter->addWidget(TreeView1);
  splitter->addWidget(ListView1);
  // 3300 and 13095 twips wide, as the window is designed.
  splitter->setSizes({220, 873});

  mnuPopup = new browser::TrackPopupMenu(this);
  mnuTreeviewPopup = new QMenu(this);
  mnuTreeviewPopup->setObjectName(QStringLiteral("mnuTreeviewPopup"));
  mnuDeletePlayList = mnuTreeviewPopup->addAction(QStringLiteral("Delete Playlist"));
  mnuDeletePlayList->setObjectName(QStringLiteral("mnuDeletePlayList"));

  connect(ListView1, &browser::ReportListView::columnClicked, this, &frmMain::ListView1_ColumnClick);
  connect(ListView1, &browser::ReportListView::keyDown, this, &frmMain::ListView1_KeyDown);
  connect(ListView1, &browser::ReportListView::mouseDown, this, &frmMain::ListView1_MouseDown);
  connect(TreeView1, &browser::CategoryTree::mouseDown, this, &frmMain::TreeView1_MouseDown);

  // The modules take no control as an argument later, so both must exist before these calls.
  modListview::setListView(ListView1);
  modTreeview::setTreeView(TreeView1);
  browser::installLibraryHooks();
  modListview::setAutoPlaylistWriter(&modDB::AutoCreatePlayLists);
}

void frmMain::ListView1_ColumnClick(int column) {
  modListViewEnh::EnhListView_SortColumns(*ListView1, column, false);
}

void frmMain::ListView1_KeyDown(int keyCode, int shift) {
  try {
    // Ctrl or Shift held: the size of the tracks of the last gathered selection.
    const auto showSelectionSize = [this] {
      StatusBar1->setPanelText(
          4, modFileFunctions::Get_FileSize2(modFileFunctions::Get_FileSizeArray(modListview::SelectedFiles)));
    };
    // Bit 2 is Ctrl and bit 1 is Shift. With both held shift is 3, and the panel is written twice
    // with the same text.
    if (shift & 2) showSelectionSize();
    if (shift & 1) showSelectionSize();
    modListview::Get_SelectedFile();
    // The keys that start a command (the keypad's + and -, Delete) run it as its menu item does.
    if (const mainwindow::Command* command = mainwindow::commandOfListKey(keyCode, shift))
      runCommand(QString::fromLatin1(command->name));
  } catch (...) {
    // Qt does not support exceptions that leave a slot, so whatever is thrown ends here as a
    // report.
    modGeneral::Report_Failure(QStringLiteral("ListView1_KeyDown"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::ListView1_MouseDown(int button, int /*shift*/, const QPoint& pos) {
  try {
    const QString file = modListview::Get_SelectedFile();
    // Button 2 is the right one. Other presses stop here, after the selected file was asked for.
    if (button != 2) return;
    if (modID3v2Tags::Read_ID3TagInfo(file)) {
      const clsID3& tag = SharedTag();
      mnuPopup->setFindBy(tag.Artist(), tag.Album(), tag.Year(), tag.Title(), clsID3::GenreName(tag.GenreID()));
      mnuPopup->mnuRemoveFromMyPlayList->setVisible(modTreeview::Get_SelectedNodePath() == QStringLiteral("MyPlaylist"));
    }
    // Set at each right click, so a changed editor path counts from the next opening.
    mnuPopup->setMusicEditor(app::settings.MusicEditorPath);
    mnuPopup->popup(pos);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("ListView1_MouseDown"), QStringLiteral("frmMain"), true);
  }
}

// Turns the selected node's key into a file name; without a selected node the result is an empty
// string.
QString frmMain::Get_SelectedNodeName() {
  const QTreeWidgetItem* node = TreeView1->selectedNode();
  return node ? modTreeview::nodeFileName(browser::CategoryTree::keyOf(node)) : QString();
}

void frmMain::Setup_Playlists() {
  try {
    // The section is named after the user: "Ann" reads "Ann_PlayLists". The entries used are 1 to
    // n.
    const int n = modIni::GetINISection(app::UserName + QStringLiteral("_PlayLists"));
    for (int i = 1; i <= n; ++i) {
      const QString name = modIni::INISection[i].key;
      // The backslash separates the parts of a key, so the name goes through keySegment there,
      // while the label shows it unchanged.
      modTreeview::Add_Child(QStringLiteral("MyPlaylist"), QStringLiteral("MyPlaylist\\") + modTreeview::keySegment(name),
                             name, 58);
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Setup_Playlists"), QStringLiteral("frmMain"), true);
  }
}

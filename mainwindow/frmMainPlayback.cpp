// The main window's playback controls: the embedded player and the now-playing combo in the
// footer, the lyrics panel, the play buttons, and the play, player-mode and playlist menus.

#include "mainwindow/frmMain.h"

#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/media/QtPlayer.h"
#include "platform/ui/Twips.h"
#include "playback/MediaPlayerControl.h"
#include "playback/PlayerPanel.h"
#include "playback/modGeneralPlayback.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QMenu* namedMenu(QMenuBar* bar, const QString& name, const QString& caption) {
  // Finds the menu by object name, so File and Tools are shared with createRecentAndToolMenus,
  // whichever of the two makes them first.
  for (QMenu* menu : bar->findChildren<QMenu*>(name, Qt::FindDirectChildrenOnly)) return menu;
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

QMenu* namedSubMenu(QMenu* parent, const QString& name, const QString& caption) {
  // Looks among the parent's own submenus before adding one, so repeated calls with one name give
  // the same menu.
  for (QMenu* menu : parent->findChildren<QMenu*>(name, Qt::FindDirectChildrenOnly)) return menu;
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

// Shows a text in status panel 1 while the mouse is over the button.
class HoverText : public QObject {
public:
  // The button is the parent and deletes the filter with itself, so callers can create one and
  // forget the pointer.
  HoverText(QPushButton* button, QString text) : QObject(button), text_(std::move(text)) {
    button->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Without mouse tracking Qt sends moves only while a mouse button is held, so on a plain hover
    // it is Enter that sets the text.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) modGeneral::Set_StatusText(text_);
    // The event is only observed. Returning true would swallow it, and the button would lose its
    // own handling of these events.
    return false;
  }

private:
  QString text_;
};

}  // namespace

// Needs the rest of the window in place: bodyLayout, picId3, txtFilePath, splitter and ListView1
// are all used here as anchors or signal sources.
void frmMain::createPlaybackControls() {
  QWidget* body = bodyLayout->parentWidget();
  // A player that was set beforehand is kept; one is created only when there is none.
  if (!player_) player_ = new media::QtPlayer(this);
  PlaybackPanel = new playback::PlayerPanel(player_, picId3, body);
  playback::setPanel(PlaybackPanel);
  // The signal comes from QObject's destructor, when the members of frmMain no longer exist. The
  // lambda therefore holds a copy of the panel pointer and only compares it, without following it.
  // The comparison leaves a panel registered since then in place.
  connect(this, &QObject::destroyed, [panel = PlaybackPanel] {
    if (playback::panel() == panel) playback::setPanel(nullptr);
  });
  MediaPlayer1 = PlaybackPanel->MediaPlayer1;
  cboPlayList = PlaybackPanel->cboPlayList;
  picLyrics = PlaybackPanel->picLyrics;
  cmdLyrics = PlaybackPanel->cmdLyrics;

  // The lyrics panel takes the tag panel's place; the lyrics button starts the file-path row.
  bodyLayout->insertWidget(bodyLayout->indexOf(picId3) + 1, picLyrics);
  // The row is found by its content, not by a fixed position. Items that hold a widget have no
  // layout, the cast then gives null, and they are skipped. If no row holds txtFilePath, the
  // button is not put into any row.
  for (int i = 0; i < bodyLayout->count(); ++i) {
    auto* row = qobject_cast<QHBoxLayout*>(bodyLayout->itemAt(i)->layout());
    if (row && row->indexOf(txtFilePath) >= 0) {
      row->insertWidget(0, cmdLyrics);
      break;
    }
  }
  // The footer and header are panels of their own, so a skin can give them a picture.
  picFooter = new QWidget(body);
  picFooter->setObjectName(QStringLiteral("picFooter"));
  auto* footer = new QHBoxLayout(picFooter);
  footer->setContentsMargins(0, 0, 0, 0);
  footer->addWidget(cboPlayList);
  // The gap has stretch 1 and the player 2, while the combo has none. Of 600 pixels left beside
  // the combo, the gap gets about 200 and the player about 400, as far as their size limits allow.
  footer->addStretch(1);
  footer->addWidget(MediaPlayer1, 2);
  bodyLayout->addWidget(picFooter);

  // The play buttons above the list.
  picHeader = new QWidget(body);
  picHeader->setObjectName(QStringLiteral("picHeader"));
  auto* header = new QHBoxLayout(picHeader);
  header->setContentsMargins(0, 0, 0, 0);
  // Creates a button and stores it through the reference in the window's field. The button starts
  // as a child of body, and adding it to the header layout moves it under picHeader.
  auto button = [&](QPushButton*& b, const char* name, const QString& caption, const QString& tip,
                    const QString& hover) {
    b = new QPushButton(caption, body);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    new HoverText(b, hover);
    header->addWidget(b);
  };
  button(cmdPlayAll, "cmdPlayAll", QStringLiteral("&Play All"), QStringLiteral("Hold SHIFT To select a list of music files."),
         QStringLiteral("Play All Files listed"));
  button(cmdPlaySelected, "cmdPlaySelected", QStringLiteral("Play &Selected"),
         QStringLiteral("Hold the CTRL Key to Select Multiple files."), QStringLiteral("Play Selected Files"));
  button(cmdEnqueue, "cmdEnqueue", QStringLiteral("&Enqueue"), QStringLiteral("Queue a File To the Winamp Playlist."),
         QStringLiteral("Queue Selected Files to Winamp"));
  header->addStretch(1);
  // Inserting at the splitter's own index pushes the splitter down by one, so the buttons end up
  // directly above it. The index is read now because the insertions above may have shifted it.
  bodyLayout->insertWidget(bodyLayout->indexOf(splitter), picHeader);

  // A double click on a row plays it, as a command of the table.
  connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { runCommand(QStringLiteral("ListView1_DblClick")); });

  auto command = [](QMenu* menu, QAction*& item, const char* name, const QString& caption, const QKeySequence& keys) {
    item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) item->setShortcut(keys);
  };
  QMenu* file = namedMenu(menuBar(), QStringLiteral("mnuFile"), QStringLiteral("&File"));
  // Taken before anything is added. For an empty menu value(0) gives null, and inserting before
  // null appends, so both cases work without a check.
  QAction* firstFileItem = file->actions().value(0);
  // This menu is not shown itself, but it is the parent of the actions created through it.
  // Deleting it after the move would delete the items from the File menu too, so it lives as long
  // as the window.
  QMenu* fileTop = new QMenu(this);  // gathers the new items, which go before the recent lists
  command(fileTop, mnuopenPlaylist, "mnuopenPlaylist", QStringLiteral("&Open PlayList"), {});
  mnuopenPlaylist->setVisible(false);
  command(fileTop, mnuSaveListed, "mnuSaveListed", QStringLiteral("Save Listed As Playlist"),
          QKeySequence(Qt::CTRL | Qt::Key_S));
  command(fileTop, mnuSaveSelected, "mnuSaveSelected", QStringLiteral("Save Selected As Playlist"), {});
  // Actions can belong to several menus at once, so this adds them to File without taking them
  // from fileTop. With Recent Files as the first entry, the order becomes the three playlist
  // items, a separator, then Recent Files.
  file->insertActions(firstFileItem, fileTop->actions());
  file->insertSeparator(firstFileItem);


  QMenu* tools = namedMenu(menuBar(), QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
  command(tools, mnuPlayFavs, "mnuPlayFavs", QStringLiteral("Play Favourites"), QKeySequence(Qt::CTRL | Qt::Key_F));
  mnuPlaylistsTools = namedSubMenu(tools, QStringLiteral("mnuPlaylistsTools"), QStringLiteral("Playlists"));
  command(mnuPlaylistsTools, mnuUpdatePlaylists, "mnuUpdatePlaylists", QStringLiteral("Update Playlists"), {});
  command(tools, mnuopenPlaylistfolder, "mnuopenPlaylistfolder", QStringLiteral("Open Playlist Folder"), {});
  QMenu* lyrics = mnuLyrics ? mnuLyrics : namedSubMenu(tools, QStringLiteral("mnuLyrics"), QStringLiteral("Lyrics"));
  mnuAssocaiteLyrics = lyrics->addAction(QStringLiteral("Associate Lyrics"));
  mnuAssocaiteLyrics->setObjectName(QStringLiteral("mnuAssocaiteLyrics"));

  QMenu* options = namedMenu(menuBar(), QStringLiteral("mnuOptions"), QStringLiteral("&Options"));
  QMenu* modes = namedSubMenu(options, QStringLiteral("mnuPlayerModeMenu"), QStringLiteral("PlayerMode"));
  const QStringList captions{QStringLiteral("Internal (Default)"), QStringLiteral("Winamp"),
                             QStringLiteral("Windows Media Player")};
  // The position in the list is the mode number, and it also picks the key: 0 gives F5 for the
  // internal player, 1 gives F6 for Winamp, 2 gives F7 for Windows Media Player. Reordering the
  // captions would change all of these.
  for (int i = 0; i < captions.size(); ++i) {
    QAction* item = modes->addAction(captions.at(i));
    item->setObjectName(QStringLiteral("mnuPlayerMode_") + QString::number(i));
    item->setShortcut(QKeySequence(Qt::Key_F5 + i));
    mnuPlayerMode << item;
  }
}

// These handlers forward to functions of the same name. The qualifier is essential: without it
// each would call itself.
void frmMain::ListView1_DblClick() { frmMainPlayback::ListView1_DblClick(); }
void frmMain::cmdPlayAll_Click() { frmMainPlayback::cmdPlayAll_Click(); }
void frmMain::cmdPlaySelected_Click() { frmMainPlayback::cmdPlaySelected_Click(); }
void frmMain::cmdEnqueue_Click() { frmMainPlayback::cmdEnqueue_Click(); }
void frmMain::mnuPlayFavs_Click() { frmMainPlayback::mnuPlayFavs_Click(); }
void frmMain::Setup_Winamp() { frmMainPlayback::Setup_Winamp(); }
void frmMain::mnuSaveListed_Click() { frmMainPlayback::mnuSaveListed_Click(Get_SelectedNodeName()); }
void frmMain::mnuSaveSelected_Click() { frmMainPlayback::mnuSaveSelected_Click(Get_SelectedNodeName()); }
void frmMain::mnuopenPlaylist_Click() { frmMainPlayback::mnuopenPlaylist_Click(); }
void frmMain::mnuopenPlaylistfolder_Click() { frmMainPlayback::mnuopenPlaylistfolder_Click(); }
void frmMain::mnuUpdatePlaylists_Click() { frmMainPlayback::mnuUpdatePlaylists_Click(); }

void frmMain::mnuFileMRU_Click(int index) {
  // The lower bound keeps out slot 0, which is null, and the upper bound keeps out numbers past
  // the last item. What is opened comes from the item's data, not its caption.
  if (index >= 1 && index < mnuFileMRU.size()) frmMainPlayback::mnuFileMRU_Click(mnuFileMRU[index]->data().toString());
}

void frmMain::mnuFileMRU2_Click(int index) {
  // Recent playlists go through the same playback function as recent files, which receives only
  // the stored text.
  if (index >= 1 && index < mnuFileMRU2.size())
    frmMainPlayback::mnuFileMRU_Click(mnuFileMRU2[index]->data().toString());
}

// The playback side handles the choice first. Everything after that, except showing the player for
// index 0, follows the mode found in the settings after the call, not the index passed in.
void frmMain::mnuPlayerMode_Click(int Index) {
  frmMainPlayback::mnuPlayerMode_Click(Index);
  if (Index == 0) MediaPlayer1->setVisible(true);
  const int mode = app::settings.PlayerMode;
  // A height of 0 or less leaves the current player height alone.
  const int height = mode == 0 ? InternalPlayerHeight : ExternalPlayerHeight;
  if (height > 0) setPlayerHeight(height);
  if (mode != 0) MediaPlayer1->setVisible(false);
  // Enqueue is available for mode 1 only. Mode 2 hides the embedded player just as mode 1 does,
  // but leaves this button disabled.
  cmdEnqueue->setEnabled(mode == 1);
}

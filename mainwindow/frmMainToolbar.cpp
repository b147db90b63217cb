// The main window's toolbar: its buttons and drop-down items, and the two dispatchers that turn
// a key into its command; also the list popup's "Select All" and "Select None".

#include "mainwindow/frmMain.h"
#include "platform/base/FileWrite.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/WindowOpeners.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "exports/ExportFile.h"
#include "exports/modExport.h"
#include "platform/base/Dialogs.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modPlaylist.h"
#include "playback/modPlaylist_MyPlaylist.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>

namespace {

const QString kForm = QStringLiteral("frmMain");

// Buttons and items that open a window of the registry; each carries the window's name as key.
const char* const kWindowKeys[] = {"tips", "search", "randomizer", "options", "about", "playrandom"};

bool opensWindow(const QString& key) {
  for (const char* window : kWindowKeys)
    if (key == QLatin1String(window)) return true;
  return false;
}

struct MenuItem {
  const char* text;
  const char* key;
};

}  // namespace

void frmMain::createToolbar() {
  Toolbar1 = new QToolBar(QStringLiteral("Toolbar"), this);
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::TopToolBarArea, Toolbar1);

  enum Availability { Available, NotAvailable };
  const auto button = [this](const char* key, const char* tooltip, int picture,
                             Availability availability = Available) -> QAction* {
    const QString name = QString::fromLatin1(key);
    QAction* action = Toolbar1->addAction(ImageList1->icon(picture), QString::fromLatin1(tooltip));
    action->setObjectName(name);
    action->setToolTip(QString::fromLatin1(tooltip));
    action->setEnabled(availability == Available);
    if (QWidget* widget = Toolbar1->widgetForAction(action)) widget->setObjectName(name);
    return action;
  };
  const auto dropDown = [this, &button](const char* key, const char* tooltip, int picture,
                                        std::initializer_list<MenuItem> items) {
    QAction* action = button(key, tooltip, picture);
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(key) + QStringLiteral("Menu"));
    for (const MenuItem& item : items) {
      const QString name = QString::fromLatin1(item.key);
      QAction* entry = menu->addAction(QString::fromLatin1(item.text));
      entry->setObjectName(name);
    }
    action->setMenu(menu);
    if (auto* tool = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(action)))
      tool->setPopupMode(QToolButton::MenuButtonPopup);
  };
  const auto separator = [this](Availability availability = Available) {
    Toolbar1->addSeparator()->setEnabled(availability == Available);
  };

  button("new", "New PlayList", 5);
  button("open", "Open PlayList", 6);
  dropDown("save", "Save Playlist", 7, {{"Save Listed", "savelisted"}, {"Save Selected", "saveselected"}});
  separator(NotAvailable);
  dropDown("htmlexport", "Export Listing to HTML", 8,
           {{"Export HTML List", "htmllist"},
            {"Export as HTML Album", "htmlalbum"},
            {"Export HTML Stats", "htmlstats"},
            {"Export Artist Stats", "htmlartisttrackcount"}});
  button("stats", "Generate Statistics", 9, NotAvailable);
  separator();
  button("options", "Options", 10);
  separator();
  button("musicfolders", "Setup Music Folders", 11);
  separator();
  button("randomizer", "Create Random Playlists", 12);
  separator();
  dropDown("winamp", "Winamp Options", 13,
           {{"Play All", "winampplayall"}, {"Play Selected", "winampplayselected"}, {"Enqueue", "winampenqueue"}});
  dropDown("mediaplayer", "Windows Media Player Options", 14,
           {{"Play File", "mediaplayerplayfile"},
            {"Play Listed", "mediaplayerplaylisted"},
            {"Play Selected", "mediaplayerplayselected"}});
  separator();
  button("search", "Search Library", 15);
  separator();
  button("join", "Vexo Wrap", 16);
  button("copy", "Copy File(s)", 17);
  button("move", "Move File(s)", 18, NotAvailable);
  button("shortcut", "Create Shortcut", 19, NotAvailable);
  separator();
  dropDown("play", "Play", 20, {{"Play All", "playall"}, {"Play Selected", "playselected"}, {"Play Random", "playrandom"}});
  dropDown("favorites", "Favorites", 4, {{"Add Favorite", "addfav"}, {"Remove Favorite", "removefav"}});
  separator();
  button("properties", "File Properties", 21, NotAvailable);
  button("rename", "Rename File", 22, NotAvailable);
  button("add", "Add To myPlaylist", 23);
  button("minus", "Remove From myPlaylist", 24);
  separator();
  button("about", "About", 25);
  button("help", "Vexo 2 Tutorials", 53);
  button("tips", "Tip Of The Day!", 54);

  // The commands that open a window of the registry follow it: disabled while none is there.
  const auto followRegistry = [this](const QString& name) {
    if (!opensWindow(name)) return;
    for (QAction* action : findChildren<QAction*>(name)) action->setEnabled(app::hasWindowOpener(name));
  };
  for (const char* window : kWindowKeys) followRegistry(QString::fromLatin1(window));
  app::onWindowOpenerRegistered(this, followRegistry);

}

// A button's and an item's key is the name of its command in the window's table; each
// dispatcher runs only the keys of its own controls.
void frmMain::Toolbar1_ButtonClick(const QString& key) {
  for (QAction* button : Toolbar1->actions())
    if (!button->isSeparator() && button->objectName() == key) return runCommand(key);
}

void frmMain::Toolbar1_ButtonMenuClick(const QString& key) {
  for (QAction* button : Toolbar1->actions())
    if (const QMenu* menu = button->menu())
      for (QAction* item : menu->actions())
        if (item->objectName() == key) return runCommand(key);
}

namespace {

void markEveryRow(browser::ReportListView& list, bool on) {
  if (list.itemCount() == 0) return;
  if (list.checkboxes()) {
    list.setAllChecked(on);
  } else if (on) {
    list.selectAll();
  } else {
    list.clearSelection();
  }
}

}  // namespace

void frmMain::mnuSelectAll_Click() {
  try {
    markEveryRow(*ListView1, true);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSelectAll_Click"), kForm, true);
  }
}

void frmMain::mnuSelectNone_Click() {
  try {
    markEveryRow(*ListView1, false);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSelectNone_Click"), kForm, true);
  }
}

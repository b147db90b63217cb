// The main window's toolbar: its buttons and drop-down items, and the two dispatchers that turn
// a key into its command; also the list popup's "Select All" and "Select None".

#include "mainwindow/frmMain.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ClosingWindow.h"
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
#include "library/modDB_Stats.h"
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

// Builds the main window's toolbar and turns each press into a command through two tables of key
// and function. createToolbar gives a button or drop-down item a key and connects it to
// Toolbar1_ButtonClick or Toolbar1_ButtonMenuClick with a copy of that key. The dispatcher gathers
// the list's current choice first, then looks the key up in its own table and runs the entry with
// the window and that choice. Commands that work on several rows ask modListview again and read
// its shared lists, whose slot 0 is not a row. Keys that name a registry window also have their
// enabled state tied to whether an opener is registered.
const QString kForm = QStringLiteral("frmMain");

// What both dispatchers gather before they look at the key.
struct Selection {
  QString file;  // empty unless exactly one row is chosen
  int id = 0;
};

using Command = void (*)(frmMain&, const Selection&);
// The functions are lambdas without captures, so they convert to plain function pointers; whatever
// a command needs must come in through the window or the Selection.
struct KeyCommand {
  const char* key;
  Command run;
};

// Buttons and items that open a window of the registry; each carries the window's name as key.
const char* const kWindowKeys[] = {"tips", "search", "randomizer", "options", "about", "playrandom"};

// The comparison is exact, case included. followRegistry uses it to ignore registered windows that
// have no command here.
bool opensWindow(const QString& key) {
  for (const char* window : kWindowKeys)
    if (key == QLatin1String(window)) return true;
  return false;
}

// The first command whose key equals the key, exactly; nullptr when none does.
template <size_t N>
Command commandOf(const KeyCommand (&table)[N], const QString& key) {
  // The table's size is deduced from the array, so a new row needs no count changed elsewhere.
  // With two rows of the same key, the later one would never run.
  for (const KeyCommand& entry : table)
    if (key == QLatin1String(entry.key)) return entry.run;
  // A key without a row is not an error: a press on the face of "favorites" or "mediaplayer",
  // whose commands are all in their menus, ends here and does nothing.
  return nullptr;
}

// Runs on every press, before the key is looked up, even for commands that ignore the choice.
// Anything it throws lands in the dispatcher's catch.
Selection gatherSelection() {
  Selection s;
  s.file = modListview::Get_SelectedFile();
  s.id = modListview::Get_SelectedID();
  return s;
}

// The chosen files, entries 1 to n with slot 0 empty; only slot 0 when nothing is chosen (the
// module keeps its last choice then, which must not be played again).
QStringList chosenFiles() {
  // Must run before SelectedFiles is read, since the count tells whether that list belongs to the
  // present choice or to an earlier one.
  const int n = modListview::Get_SelectedFiles();
  // With three files chosen, mid(0, 4) copies slots 0 to 3. With none chosen, the result still has
  // its empty slot 0, so the layout is the same for the code that saves it.
  return n > 0 ? modListview::SelectedFiles.mid(0, n + 1) : QStringList{QString()};
}

// A playlist of the paths under a fresh name in the temporary folder; "" when nothing was written.
QString temporaryPlaylist(const QStringList& paths) {
  // The folder ends in a slash because file names are appended to it directly.
  const QString folder = app::RootFolder + QStringLiteral("temp/");
  // mkpath also creates missing parent folders and succeeds when the folder is already there, so
  // no test is needed first.
  QDir().mkpath(folder);
  const QString name = modGeneral::Get_randomFile(folder, QStringLiteral("m3u"), QStringLiteral("vexoplaylist_"));
  // Without a free name nothing is saved. The caller gets one empty string for either failure, so
  // a single isEmpty test covers both.
  return name.isEmpty() ? QString() : modPlaylist::Save_PlayList(paths, name);
}

void playInMediaPlayer(const QStringList& paths) {
  const QString list = temporaryPlaylist(paths);
  if (!list.isEmpty()) modGeneral::Play_InDefaultPlayer(list);
}

// "minus": the chosen rows out of the user's list whose node is selected.
void removeFromSelectedPlaylist(frmMain& w) {
  // The count is taken before the list is looked up, and it bounds the slice of SelectedIDs at the
  // end.
  const int count = modListview::Get_SelectedFiles();
  // Without a selected node there is no list to ask about.
  const QString list = w.TreeView1->selectedNode() ? modPlaylist::Get_SelectedPlayList() : QString();
  // This test comes before the one on the count, so a missing playlist is reported even when no
  // row is chosen.
  if (list.isEmpty()) {
    ui::msgBox(QStringLiteral("No PlayList Selected."), QStringLiteral("No PlayList Selected"), ui::Icon::Warning);
    return;
  }
  // No chosen row means nothing to remove, and the command ends without a message.
  if (count < 1) return;
  // The object has a name so that it lives until the function returns and spans the removal below;
  // an unnamed temporary would be destroyed at the end of this line.
  const modGeneral::UserCommand command(QStringLiteral("Could not remove the selected tracks from the playlist"), list);
  // Slot 0 is skipped: with two rows chosen, mid(1, 2) takes entries 1 and 2.
  modPlaylist::removeFromMyPlaylist(modListview::SelectedIDs.mid(1, count), list);
}

// The order is ask, write the page, put the style sheet beside it, open the page. The sheet has to
// be in place before the page is opened, or the browser would show it unstyled.
void exportListPage() {
  const QString path =
      modGeneral::CDSave(QStringLiteral("Save HTML Listing as."), QStringLiteral("HTML Files (.htm)|*.htm"),
                         app::RootFolder + QStringLiteral("temp/"), QString());
  // An empty path ends the command before anything is written.
  if (path.isEmpty()) return;
  // When the page could not be exported, neither the sheet is copied nor anything opened.
  if (!modExport::ExportToHTML(QStringLiteral("6"), path)) return;
  // The page names its style sheet without a folder, so the sheet goes beside the page.
  QFile css(app::runtimeFile(QStringLiteral("templates/style6.css")));
  // A sheet that cannot be read only costs the page its styling: the copy is skipped and the page
  // still opens.
  if (css.open(QIODevice::ReadOnly))
    exports::writeExportFile(modFileFunctions::Get_FolderPath(path) + QStringLiteral("style6.css"), css.readAll());
  modFileFunctions::ExecuteFile(path);
}

void exportAlbumSite() {
  const ui::Answer answer = ui::dialogs().message(
      QStringLiteral("This will create a Html view of your Music library.  it may take a few mins to process.") +
          QStringLiteral("\r\n") + QStringLiteral("Do you still want to continue?"),
      QStringLiteral("Create Html Album"), ui::Buttons::YesNo, ui::Icon::Question);
  // Anything but a clear Yes stops here, before the first page is written.
  if (answer != ui::Answer::Yes) return;
  modExport::Export_ArtistPages();
  modExport::Export_AlbumPages(QStringLiteral("11"));
  modExport::Export_YearPages();
  modExport::Export_GenrePages();
  modExport::Export_LetterPages();
  // The letter pages are named as the letters come, so "a" may well be "A.htm".
  const QString first = modFileFunctions::findIgnoringCase(app::RootFolder + QStringLiteral("temp/a.htm"));
  // The start page is the one for the letter "a". A library that yields no such page still gets
  // its export, but nothing is opened afterwards.
  if (!first.isEmpty() && QFile::exists(first)) modFileFunctions::ExecuteFile(first);
}

// The face of a drop-down button is dispatched here too, apart from its menu: "save" runs the same
// handler as the item "savelisted", while "winamp" plays the single chosen file. Each key must
// match the first argument of a button or dropDown call in createToolbar.
const KeyCommand kButtonCommands[] = {
    {"tips", [](frmMain& w, const Selection&) { app::openWindow(QStringLiteral("tips"), &w); }},
    {"search", [](frmMain& w, const Selection&) { app::openWindow(QStringLiteral("search"), &w); }},
    {"musicfolders", [](frmMain& w, const Selection&) { w.mnuSetupMusicFolders_Click(); }},
    {"copy", [](frmMain& w, const Selection&) { w.mnuCopySelectedFiles_Click(); }},
    {"save", [](frmMain& w, const Selection&) { w.mnuSaveListed_Click(); }},
    {"play", [](frmMain& w, const Selection&) { w.cmdPlayAll_Click(); }},
    {"randomizer", [](frmMain& w, const Selection&) { app::openWindow(QStringLiteral("randomizer"), &w); }},
    {"rename", [](frmMain& w, const Selection&) { w.mnuRename_Click(); }},
    {"move", [](frmMain& w, const Selection&) { w.mnuMoveSelectedFiles_Click(); }},
    {"properties", [](frmMain& w, const Selection&) { w.mnuProperties_Click(); }},
    {"join", [](frmMain& w, const Selection&) { w.JoinSelectedFiles(); }},
    {"about", [](frmMain& w, const Selection&) { app::openWindow(QStringLiteral("about"), &w); }},
    {"help", [](frmMain& w, const Selection&) { w.mnuTutorials_Click(); }},
    {"add",
     [](frmMain& w, const Selection&) { ui::openClosingWindow(QStringLiteral("frmAddSongToPlayList"), &w); }},
    {"minus", [](frmMain& w, const Selection&) { removeFromSelectedPlaylist(w); }},
    {"new", [](frmMain& w, const Selection&) { w.mnuCreateNewPlaylist_Click(); }},
    {"open", [](frmMain& w, const Selection&) { w.mnuopenPlaylist_Click(); }},
    {"winamp",
     [](frmMain& w, const Selection& s) {
       // A play is counted only when Winamp really got the file.
       if (modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, s.file)) w.Update_Playcount(s.id, s.file);
     }},
    {"options", [](frmMain& w, const Selection&) { app::openWindow(QStringLiteral("options"), &w); }},
};

// Holds the keys of the drop-down items only. They are looked up apart from the button keys, so an
// item's command must be listed here even when a button runs the same handler.
const KeyCommand kMenuCommands[] = {
    {"savelisted", [](frmMain& w, const Selection&) { w.mnuSaveListed_Click(); }},
    {"saveselected", [](frmMain& w, const Selection&) { w.mnuSaveSelected_Click(); }},
    {"addfav",
     [](frmMain& w, const Selection& s) {
       // The status text is set only after Add_Favorites reports success, so it never announces a
       // favorite that was not stored.
       if (!w.Add_Favorites()) return;
       modGeneral::Set_StatusText(QStringLiteral("Set ") + modFileFunctions::Get_FileName(s.file) +
                                  QStringLiteral(" as Favorite."));
     }},
    {"removefav",
     [](frmMain& w, const Selection& s) {
       if (!w.Remove_Favorites()) return;
       modGeneral::Set_StatusText(QStringLiteral("Removed ") + modFileFunctions::Get_FileName(s.file) +
                                  QStringLiteral(" as Favorite."));
     }},
    {"playselected",
     [](frmMain&, const Selection&) {
       // With nothing chosen, the list passed on holds only the empty slot 0, and an empty name
       // coming back means there is no playlist to play.
       const QString list = temporaryPlaylist(chosenFiles());
       if (!list.isEmpty()) modGeneral::Play_File(list);
     }},
    {"playall",
     [](frmMain&, const Selection&) {
       // The files as the list was last filled, in that order.
       const QString list = temporaryPlaylist(modListview::DisplayedFiles);
       if (!list.isEmpty()) modGeneral::Play_File(list);
     }},
    {"playrandom", [](frmMain& w, const Selection&) { app::openWindow(QStringLiteral("playrandom"), &w); }},
    {"mediaplayerplayfile",
     [](frmMain&, const Selection& s) {
       // No play is counted when the player is missing and nothing started.
       if (modGeneral::Play_InDefaultPlayer(s.file)) modDB::Increment_PlayCount(s.id);
     }},
    {"mediaplayerplaylisted", [](frmMain&, const Selection&) { playInMediaPlayer(modListview::DisplayedFiles); }},
    {"mediaplayerplayselected", [](frmMain&, const Selection&) { playInMediaPlayer(chosenFiles()); }},
    {"winampplayall",
     [](frmMain&, const Selection&) {
       // The count bounds the slice below: with ten files listed, mid(0, 11) copies slot 0 and the
       // ten entries after it.
       const int n = modListview::Get_DisplayedFiles();
       // One fixed name, replaced at every press without a question.
       const QString list = modPlaylist::Save_PlayList(modListview::DisplayedFiles.mid(0, n + 1),
                                                       app::UserPlaylistFolder + QStringLiteral("temp.m3u"), false);
       if (!list.isEmpty()) modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, list);
     }},
    {"winampplayselected",
     [](frmMain&, const Selection& s) { modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, s.file); }},
    {"winampenqueue", [](frmMain&, const Selection&) { frmMainPlayback::mnuEnqueuetoWinamp_Click(); }},
    {"htmllist", [](frmMain&, const Selection&) { exportListPage(); }},
    {"htmlalbum", [](frmMain&, const Selection&) { exportAlbumSite(); }},
    {"htmlstats", [](frmMain&, const Selection&) { modExport::Export_StatsPages(); }},
    {"htmlartisttrackcount",
     [](frmMain&, const Selection&) {
       // One page for each field, in this order. An exception in one of them goes to the
       // dispatcher's catch and leaves out the rest.
       for (const char* field : {"Artist", "genre", "Year", "Album"})
         modExport::Export_TrackCountPage(QString::fromLatin1(field));
     }},
};

// The caption comes first, then the key. Both are plain strings, so a swapped pair compiles but
// shows the key in the menu and dispatches the caption, which matches no command.
struct MenuItem {
  const char* text;
  const char* key;
};

}  // namespace

// ImageList1 and mnuPopup must exist before this runs, because the buttons take their pictures
// from the one and the last two connections use the other's actions.
void frmMain::createToolbar() {
  Toolbar1 = new QToolBar(QStringLiteral("Toolbar"), this);
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::TopToolBarArea, Toolbar1);

  enum Availability { Available, NotAvailable };
  // The picture is a number in ImageList1. The order of the calls further down is the order of the
  // buttons on the bar.
  const auto button = [this](const char* key, const char* tooltip, int picture,
                             Availability availability = Available) -> QAction* {
    const QString name = QString::fromLatin1(key);
    QAction* action = Toolbar1->addAction(ImageList1->icon(picture), QString::fromLatin1(tooltip));
    action->setObjectName(name);
    action->setToolTip(QString::fromLatin1(tooltip));
    action->setEnabled(availability == Available);
    // The button widget gets the same name as its action. Lookups by name stay unambiguous because
    // they also ask for a type, as followRegistry does with QAction.
    if (QWidget* widget = Toolbar1->widgetForAction(action)) widget->setObjectName(name);
    // The key is captured by value because a click comes long after this function has returned.
    // With the window as context, the connection ends when the window is destroyed.
    connect(action, &QAction::triggered, this, [this, name] { Toolbar1_ButtonClick(name); });
    return action;
  };
  const auto dropDown = [this, &button](const char* key, const char* tooltip, int picture,
                                        std::initializer_list<MenuItem> items) {
    QAction* action = button(key, tooltip, picture);
    // The window is the menu's parent and deletes it. That also puts the menu's items below the
    // window, where a recursive search by name finds them.
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(key) + QStringLiteral("Menu"));
    for (const MenuItem& item : items) {
      const QString name = QString::fromLatin1(item.key);
      QAction* entry = menu->addAction(QString::fromLatin1(item.text));
      entry->setObjectName(name);
      connect(entry, &QAction::triggered, this, [this, name] { Toolbar1_ButtonMenuClick(name); });
    }
    action->setMenu(menu);
    // MenuButtonPopup splits the button: its face triggers the action and so Toolbar1_ButtonClick,
    // while the arrow opens the menu, whose items go to Toolbar1_ButtonMenuClick.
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
  // Built disabled, and followRegistry leaves it so, since "stats" is not among the window keys.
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
    // Without this test, a registered window that happened to share a name with another action,
    // such as "move", would switch that action on.
    if (!opensWindow(name)) return;
    // The search covers all descendants of the window, so it reaches "playrandom", an item inside
    // the play menu, as well as the buttons on the bar.
    for (QAction* action : findChildren<QAction*>(name)) action->setEnabled(app::hasWindowOpener(name));
  };
  // This pass sets the state for openers registered before the toolbar was built, and the
  // subscription after it handles those that come later, so the order of registration does not
  // matter.
  for (const char* window : kWindowKeys) followRegistry(QString::fromLatin1(window));
  app::onWindowOpenerRegistered(this, followRegistry);

  connect(mnuPopup->mnuSelectAll, &QAction::triggered, this, [this] { mnuSelectAll_Click(); });
  connect(mnuPopup->mnuSelectNone, &QAction::triggered, this, [this] { mnuSelectNone_Click(); });
}

// The catch takes everything because this runs from a Qt signal, and exceptions must not pass
// through Qt's event loop.
void frmMain::Toolbar1_ButtonClick(const QString& key) {
  try {
    // Taken before the command runs, so the command works with the choice as it was at the press,
    // even if it changes the list on the way.
    const Selection selection = gatherSelection();
    if (const Command run = commandOf(kButtonCommands, key)) run(*this, selection);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Toolbar1_ButtonClick"), kForm, true);
  }
}

void frmMain::Toolbar1_ButtonMenuClick(const QString& key) {
  try {
    const Selection selection = gatherSelection();
    if (const Command run = commandOf(kMenuCommands, key)) run(*this, selection);
  } catch (...) {
    // Called inside the catch block, while the exception is still the current one; the handler's
    // name tells the two dispatchers apart.
    modGeneral::Report_Failure(QStringLiteral("Toolbar1_ButtonMenuClick"), kForm, true);
  }
}

namespace {

// Marks rows in the way the list currently shows a choice: by check box when it has them, by
// highlight otherwise.
void markEveryRow(browser::ReportListView& list, bool on) {
  if (list.itemCount() == 0) return;
  // With check boxes on, only the checks change and the highlighted rows stay as they are.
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

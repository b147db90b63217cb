// The main window's commands for the user's own playlists and the generated ones.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/EscWatch.h"
#include "core/IniFile.h"
#include "core/modBrowseFolder.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/ui/ProgressBarTarget.h"
#include "playback/modDB_Playlists.h"
#include "playback/modPlaylist_MyPlaylist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>

#include <optional>

namespace {

const QString kForm = QStringLiteral("frmMain");

// The name comes back as typed, with any outer spaces. Callers stop on an empty one and trim it
// where it serves as a settings key.
QString askPlayListName() {
  return ui::dialogs().input(QStringLiteral("Enter Name of Playlist you want to create."),
                             QStringLiteral("Enter Playlist"), QString());
}

// What a playlist command that fails did not do, as the status bar tells it.
QString creatingFailure(const QString& name) { return QStringLiteral("Could not create the playlist ") + name.trimmed(); }
QString addingFailure(const QString& name) {
  return QStringLiteral("Could not add the selected tracks to the playlist ") + name.trimmed();
}
QString removingFailure() { return QStringLiteral("Could not remove the selected tracks from the playlist"); }

}  // namespace

void frmMain::mnuCreateNewPlaylist_Click() {
  try {
    const QString name = askPlayListName();
    if (name.isEmpty()) return;
    // Created only once the name is known, because the failure sentence contains it, and a
    // cancelled input leaves no command behind.
    const modGeneral::UserCommand command(creatingFailure(name), modIni::IniFile);
    modPlaylist::Create_New_PlayList(name);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuCreateNewPlaylist_Click"), kForm, true);
  }
}

void frmMain::mnuNewPlayListFromSelection_Click() {
  try {
    // The selection is checked before the name is asked for, so an empty selection does not leave
    // a new playlist with nothing to put in it.
    if (modListview::selectedFilesOrSayNone() == 0) return;
    const QString name = askPlayListName();
    if (name.isEmpty()) return;
    {
      // The inner block ends the creating command before the adding command begins. Each step thus
      // has its own sentence and file: the settings file here, the list file below.
      const modGeneral::UserCommand command(creatingFailure(name), modIni::IniFile);
      // Without a created list there is no file to add to, so the method stops here.
      if (!modPlaylist::Create_New_PlayList(name)) return;
    }
    // The file of the new list is read back from the settings. The key is the trimmed name, so "
    // Party " is looked up as "Party".
    const QString listFile = modIni::GetINI(modPlaylist::PlayListSection(), name.trimmed());
    const modGeneral::UserCommand command(addingFailure(name), listFile);
    QStringList unread;
    const QStringList entries = modPlaylist::playListEntries(modPlaylist::selectedTrackIds(), &unread);
    // The order of the tests matters: with no entries nothing is written, and the unread entries
    // are told only after a successful write with no failure recorded, so that message does not
    // follow a failure.
    if (!entries.isEmpty() && modPlaylist::addToMyPlaylist(entries, listFile) && !command.failed())
      modPlaylist::tellUnreadEntries(unread);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuNewPlayListFromSelection_Click()"), kForm, true);
  }
}

QString frmMain::shownPlayList() const {
  // The selected node's list, else the list on display (a start that shows it with no node
  // selected); empty when the view is no list of the user's.
  const QString name = modPlaylist::playListNameOfKey(viewKey());
  // An empty name is not looked up at all. The empty result stands for "no list" and is what
  // mnuRemoveFromMyPlayList_Click tests.
  return name.isEmpty() ? QString() : modIni::GetINI(modPlaylist::PlayListSection(), name);
}

void frmMain::mnuRemoveFromMyPlayList_Click() {
  try {
    // Removing tracks may fall back on the list on display, unlike deleting a list, which insists
    // on a selected node.
    const QString listFile = shownPlayList();
    if (listFile.isEmpty()) {
      modGeneral::Set_StatusText(QStringLiteral("No PlayList Selected."));
      return;
    }
    const modGeneral::UserCommand command(removingFailure(), listFile);
    const QVector<int> ids = modPlaylist::selectedTrackIds();
    if (!ids.isEmpty()) modPlaylist::removeFromMyPlaylist(ids, listFile);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRemoveFromMyPlayList_Click"), kForm, true);
  }
}

void frmMain::mnuDeletePlayList_Click() {
  // Lives outside the try block so that it is still there when the catch block reports, and stays
  // empty until a list to delete is known.
  std::optional<modGeneral::UserCommand> command;
  try {
    // Deleting is never guessed from the view on display: the list's node is the one chosen.
    const QTreeWidgetItem* node = TreeView1->selectedNode();
    // Both lookups are skipped when no node is selected, so keyOf does not receive a null node.
    // The empty strings then lead to the "No PlayList Selected." message.
    const QString file = node ? modPlaylist::Get_SelectedPlayList() : QString();
    const QString name = node ? modPlaylist::playListNameOfKey(browser::CategoryTree::keyOf(node)) : QString();
    if (file.isEmpty() || name.isEmpty()) {
      modGeneral::Set_StatusText(QStringLiteral("No PlayList Selected."));
      return;
    }
    command.emplace(QStringLiteral("Could not delete the playlist ") + name, modIni::IniFile);
    // The list file stays: a list made again under the name finds its entries. A list the
    // settings still hold keeps its node.
    if (!ini::removeKey(modIni::IniFile, modPlaylist::PlayListSection(), name))
      vb::raise(vb::ErrPathFileAccess, modIni::LastWriteError(), modIni::IniFile);
    // Reached only after the key was removed, since the raise above leaves through the catch
    // block.
    modTreeview::Remove_Node();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuDeletePlayList_Click"), kForm, true);
  }
}

void frmMain::TreeView1_MouseDown(int button, int /*shift*/, const QPoint& pos) {
  try {
    // Button 2 is the right mouse button. Without a selected node there is no list for the menu to
    // act on.
    if (button != 2 || !TreeView1->selectedNode()) return;
    // QMenu::popup takes global screen coordinates, so pos has to arrive in those. It returns at
    // once and does not wait for a choice.
    if (!modPlaylist::Get_SelectedPlayList().isEmpty()) mnuTreeviewPopup->popup(pos);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("TreeView1_MouseDown"), kForm, true);
  }
}

void frmMain::mnuCreatePlayLists_Click() {
  try {
    if (createPlayListsBusy_) return;
    // Set before the question is shown, because a dialog runs its own event loop, in which the
    // command could be started again.
    createPlayListsBusy_ = true;
    const auto done = qScopeGuard([this] { createPlayListsBusy_ = false; });
    const ui::Answer answer = ui::dialogs().message(
        QStringLiteral("This will create playlists based on artist,album,year and genre for each file in your music "
                       "library.\r\n\r\nDo you want to contunue?"),
        QStringLiteral("Create Playlists"), ui::Buttons::YesNo, ui::Icon::Question);
    if (answer != ui::Answer::Yes) return;
    const QString folder = modBrowseFolder::Browse_Folder(QStringLiteral("Select folder where you want save the playlists."));
    if (folder.isEmpty()) return;
    ui::ProgressBarTarget bar(ProgressBar1);
    app::EscWatch esc;
    // The run asks the callback whether Esc was pressed. The callback refers to the local esc,
    // which is fine as long as it is used only during this call.
    const modDB::CategoryPlaylistsRun run =
        modDB::Create_CategoryPlayLists(folder, &bar, [&esc] { return esc.stopped(); });
    ProgressBar1->setVisible(false);
    // Zero lists without a stop can mean a folder that refuses writing or simply nothing to write.
    // Only a refusal with a reason is raised as an error; otherwise the text below says "0
    // Playlists Saved."
    if (run.written == 0 && !run.stopped) {
      if (const QString refusal = modGeneral::writeRefusal(folder); !refusal.isEmpty())
        vb::raise(vb::ErrPathFileAccess, folder + QStringLiteral(": ") + refusal, folder);
    }
    // Lists written before a stop are still counted: 12 written and then Esc gives "12 Playlists
    // Saved; stopped."
    modGeneral::Set_StatusText(QString::number(run.written) +
                               (run.stopped ? QStringLiteral(" Playlists Saved; stopped.") : QStringLiteral(" Playlists Saved.")));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuCreatePlayLists_Click"), kForm, true);
  }
}

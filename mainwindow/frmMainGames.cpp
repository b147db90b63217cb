// The main window's "Export to Game" menu: the selected tracks into games' own-music folders.

#include "browser/modListview.h"
#include "platform/base/FileWrite.h"
#include "core/AppGlobals.h"
#include "core/modBrowseFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/system/modSpecialFolders.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modFileOperations.h"
#include "mainwindow/modGeneralGames.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "playback/modPlaylist.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// Builds the "Export to Game" submenu and carries out its entries. The menu code keeps the created
// actions in members, which the set-up code and the indexed handlers read later, so the menu has
// to be built before either runs. A handler works out a target folder from the documents folder, a
// stored setting or a lookup in modGeneral, and checks it on disk through existingFolder or
// copyToGame. Tracks then go out as file copies, except for UT2004, which gets a playlist written,
// and Counter Strike, which has its own export routine.
const QString CRLF = QStringLiteral("\r\n");

// The folder when it exists (found ignoring case, with a final "/"), else empty text.
QString existingFolder(const QString& path) {
  // Settings and folder lookups answer empty text when nothing is known, so that case ends here
  // before any disk search.
  if (path.isEmpty()) return QString();
  // The search runs without the final slash, and the answer carries the spelling found on disk;
  // callers should use it instead of the path they passed in.
  const QString found = modFileFunctions::findIgnoringCase(modFileFunctions::Remove_LastBackSlash(path));
  return !found.isEmpty() && QFileInfo(found).isDir() ? found + u'/' : QString();
}

// Callers add pieces that begin with "/", such as "/My Music/", to this folder.
QString documents() { return modSpecialFolders::Get_MyDocumentsFolder(); }

void noFilesSelected() {
  ui::msgBox(QStringLiteral("Select some Files first.  Hold CTRL to select individual files."),
             QStringLiteral("No Files Selected"), ui::Icon::Warning);
}

// The copy entries: "No Files Selected" without a selection, the copy when the target is
// there, else the entry's own message (when it has one). Answers the target found.
QString copyToGame(const QString& target, const QString& missingText, bool alsoWhenNothingSelected) {
  // The count decides between copying and the messages below. The folder is looked up even when it
  // is 0, because the caller still gets the folder back.
  const int n = modListview::Get_SelectedFiles();
  if (n == 0) noFilesSelected();
  const QString folder = existingFolder(target);
  if (!folder.isEmpty() && n > 0) {
    modFileOperations::File_Operation_CopyFiles(folder, 2);
  } else if (!missingText.isEmpty() && (folder.isEmpty() || alsoWhenNothingSelected)) {
    // Reached when the folder is missing, or when it exists but nothing is selected and the caller
    // passed true. With no selection and no folder, this message follows the "No Files Selected"
    // one. An empty missingText keeps the entry silent about its folder.
    ui::msgBox(missingText, QString(), ui::Icon::Warning);
  }
  // A folder in the answer means only that the target exists, not that anything was copied.
  return folder;
}

}  // namespace

void frmMain::createGameMenus() {
  QMenu* file = nullptr;
  // The loop keeps the last menu of that name.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>(QStringLiteral("mnuFile"))) file = menu;
  // Without a File menu no entry is made, and Setup_GameMenus, which uses the entries unchecked,
  // is not reached.
  if (!file) return;
  mnuExportToGame = new QMenu(QStringLiteral("Export to Game"), file);
  mnuExportToGame->setObjectName(QStringLiteral("mnuExportToGame"));
  // The submenu goes in front of the present second entry. With fewer than two entries value(1) is
  // null, and Qt then appends it at the end.
  file->insertMenu(file->actions().value(1), mnuExportToGame);
  auto entry = [](QMenu* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
  };
  // Makes numbered items without captions: "mnuSims2" with a count of 10 gives mnuSims2_0 to
  // mnuSims2_9. The position in the returned list is the Index the click handlers take.
  auto array = [](QMenu* menu, const char* name, int count) {
    QVector<QAction*> items;
    for (int i = 0; i < count; ++i) {
      QAction* item = menu->addAction(QString());
      item->setObjectName(QString::fromLatin1(name) + u'_' + QString::number(i));
      items << item;
    }
    return items;
  };
  mnuGTAIV = entry(mnuExportToGame, "mnuGTAIV", QStringLiteral("GTA IV"));
  mnuBFVietnam = entry(mnuExportToGame, "mnuBFVietnam", QStringLiteral("BF Vietnam"));
  mnuGTASa = entry(mnuExportToGame, "mnuGTASa", QStringLiteral("GTA San Andreas"));
  mnuGTAViceCity =
      entry(mnuExportToGame, "mnuGTAViceCity", QStringLiteral("GTA Vice City"));
  mnuCS16 = entry(mnuExportToGame, "mnuCS16", QStringLiteral("Counter Strike 1.6"));
  mnuUT2004 = entry(mnuExportToGame, "mnuUT2004", QStringLiteral("UT2004"));
  mnuSinglesExport =
      entry(mnuExportToGame, "mnuSinglesExport", QStringLiteral("Singles:FUYLF"));
  QMenu* simCity = mnuExportToGame->addMenu(QStringLiteral("Sim City 4"));
  simCity->setObjectName(QStringLiteral("mnuSimCity4"));
  mnuExportSimCity4 = array(simCity, "mnuExportSimCity4", 2);
  // These two captions are also folder names: mnuExportSimCity4_Click puts the text into the path,
  // so rewording one changes where the files go.
  mnuExportSimCity4[0]->setText(QStringLiteral("Region"));
  mnuExportSimCity4[1]->setText(QStringLiteral("Mayor"));
  QMenu* sims = mnuExportToGame->addMenu(QStringLiteral("The Sims"));
  sims->setObjectName(QStringLiteral("mnuTheSims"));
  mnuExportTheSims = array(sims, "mnuExportTheSims", 11);
  QMenu* sims2 = mnuExportToGame->addMenu(QStringLiteral("The Sims 2"));
  sims2->setObjectName(QStringLiteral("mnuTheSims2"));
  mnuSims2 = array(sims2, "mnuSims2", 10);
  mnuRCT3 = entry(mnuExportToGame, "mnuRCT3", QStringLiteral("Rollercoaster Tycoon 3"));
  // Has to come last, since it works on the two Sims arrays and on the UT2004 and BF Vietnam
  // entries made above.
  Setup_GameMenus();
}

void frmMain::Setup_GameMenus() {
  modGeneral::Setup_Sims2Menu(mnuSims2);
  modGeneral::Setup_SimsMenu(mnuExportTheSims);
  // The entry is greyed out while no game folder is known. That holds only for the moment of this
  // call, so the click handler looks the folder up again.
  mnuUT2004->setEnabled(!modGeneral::Get_UT2004Dir().isEmpty());
  mnuBFVietnam->setEnabled(!modGeneral::Get_BFVietnamDir().isEmpty());
}

void frmMain::mnuGTAIV_Click() {
  const QString folder = existingFolder(documents() + QStringLiteral("/Rockstar Games/GTA IV/User Music/"));
  if (folder.isEmpty()) return;
  // This goes through File_Operations and not copyToGame, so neither message of copyToGame appears
  // here; a missing folder simply ends the command.
  File_Operations(FileOp::Copy, folder);
}

void frmMain::mnuGTASa_Click() {
  try {
    const QString folder = existingFolder(documents() + QStringLiteral("/GTA San Andreas User Files/User Tracks/"));
    if (folder.isEmpty()) return;
    File_Operations(FileOp::Copy, folder);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuGTASa_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuGTAViceCity_Click() {
  try {
    const QString options = QStringLiteral("options"), key = QStringLiteral("gtavicecitydir");
    // The user is asked for the folder only while none is stored.
    if (modIni::GetINI(options, key).isEmpty()) {
      QString game = modBrowseFolder::Browse_Folder(QStringLiteral("Select folder where GTA Vice City is installed"));
      if (!game.isEmpty()) {
        // The slash is needed because "mp3" and "gta-vc.exe" are appended directly: "/games/vc"
        // becomes "/games/vc/", and then "/games/vc/mp3".
        if (!game.endsWith(u'/')) game += u'/';
        const QString mp3 = existingFolder(game + QStringLiteral("mp3"));
        const QString exe = modFileFunctions::findIgnoringCase(game + QStringLiteral("gta-vc.exe"));
        // Both the music folder and the program must be there before anything is stored. What is
        // stored is the mp3 folder itself, not the game folder that was picked.
        if (!mp3.isEmpty() && !exe.isEmpty() && modFileFunctions::FileExists(exe))
          modIni::WriteINI(options, key, mp3);
        else
          ui::msgBox(QStringLiteral("Error: GTA Vice City Not Found."), QString(), ui::Icon::Warning);
      }
    }
    // The setting is read again, so a folder just picked and one stored earlier take the same
    // path. After a cancelled or rejected choice it is still empty and the command ends.
    const QString folder = existingFolder(modIni::GetINI(options, key));
    if (folder.isEmpty()) return;
    File_Operations(FileOp::Copy, folder);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuGTAViceCity_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuBFVietnam_Click() {
  try {
    const QString game = modGeneral::Get_BFVietnamDir();
    if (game.isEmpty()) return;
    // The game folder must end with a slash, as "my music/" is joined straight on. The empty
    // message means a missing folder is not reported.
    const QString folder = copyToGame(game + QStringLiteral("my music/"), QString(), false);
    // The folder is opened even when no track was selected, using the spelling found on disk where
    // there is one.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder.isEmpty() ? game + QStringLiteral("my music/") : folder));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuBFVietnam_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuCS16_Click() {
  try {
    const QString folder = existingFolder(modIni::GetINI(QStringLiteral("options"), QStringLiteral("cs")));
    if (!folder.isEmpty()) modGeneral::ExportToCS(folder, true, false);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuCS16_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuUT2004_Click() {
  try {
    const QString folder = existingFolder(modGeneral::Get_UT2004Dir());
    if (folder.isEmpty()) return;
    // The name of the selected tree node becomes the playlist name; the user is asked only when
    // there is none.
    QString name = Get_SelectedNodeName();
    if (name.isEmpty())
      name = ui::dialogs().input(QStringLiteral("Enter Name to save playlist as"),
                                 QStringLiteral("Save Playlist to UT2004 Playlists"), QString());
    // The name becomes part of a file name below, so it is trimmed and cleaned first. If nothing
    // is left, the command ends without writing.
    name = modFileFunctions::safeName(name.trimmed(), false);
    if (name.isEmpty()) return;
    // This export takes the files displayed in the list, not the selected ones.
    const int n = modListview::Get_DisplayedFiles();
    const QString autoFolder = app::UserPlaylistFolder + QStringLiteral("auto/");
    if (n < 1) return;
    if (!base::makeFolder(autoFolder)) {
      // The reason is asked for the folder without its final slash; a general text stands in when
      // there is none.
      const QString why = modGeneral::writeRefusal(autoFolder.chopped(1));
      vb::raise(vb::ErrPathFileAccess, autoFolder + QStringLiteral(": ") +
                                           (why.isEmpty() ? QStringLiteral("the folder could not be made") : why));
    }
    modPlaylist::PlaylistWriteOptions once;
    // Exporting the same name again leads to the same file, so the overwrite question is turned
    // off for this one write.
    once.askOverwrite = false;
    const QString playlist = autoFolder + name + QStringLiteral(".m3u");
    // DisplayedFiles holds its files from index 1. With n = 3, mid(0, 4) passes slots 0 to 3 to
    // this writer, while mid(1, 3) below passes only the three files to the game's list.
    const modPlaylist::PlaylistWrite written =
        modPlaylist::Write_PlayList(modListview::DisplayedFiles.mid(0, n + 1), playlist, once);
    // The game's list follows the playlist kept beside the user's own: without it, neither.
    if (written.failed)
      vb::raise(vb::ErrPathFileAccess,
                playlist + QStringLiteral(": ") +
                    (written.reason.isEmpty() ? modGeneral::writeRefusal(playlist) : written.reason));
    // No file name without a failure also ends the export, before the game's list is touched.
    if (written.file.isEmpty()) return;
    QString why;
    if (!modGeneral::Write_UT2004Playlist(folder, name, modListview::DisplayedFiles.mid(1, n), &why))
      vb::raise(vb::ErrPathFileAccess, why);
    ui::msgBox(QStringLiteral("Playlist Created in UT2004 named ") + name + QStringLiteral(" contains ") +
                   QString::number(n) + QStringLiteral(" files.") + CRLF +
                   QStringLiteral("Press F11 ingame to access Ut2004 playlists."),
               QStringLiteral("UT2004 Playlist"), ui::Icon::Information);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuUT2004_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuSinglesExport_Click() {
  try {
    const QString target = documents() + QStringLiteral("/My Music/");
    // The full target path is part of the message, so the user can see which folder was expected.
    copyToGame(target, QStringLiteral("Error Exporting Music") + CRLF + CRLF + target, true);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSinglesExport_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuRCT3_Click() {
  try {
    const QString target = documents() + QStringLiteral("/My Music/RCT3/");
    copyToGame(target, QStringLiteral("Error Exporting Music") + CRLF + CRLF + target, true);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRCT3_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuExportSimCity4_Click(int Index) {
  try {
    // Index must be 0 or 1: value() gives null beyond the array, and the result is used at once.
    // Index 0 leads to "/Radio/Stations/Region/Music/" under the game folder.
    const QString target = modGeneral::Get_SimCity4Dir() + QStringLiteral("/Radio/Stations/") +
                           mnuExportSimCity4.value(Index)->text() + QStringLiteral("/Music/");
    copyToGame(target, QStringLiteral("Cannot find Sims City 4"), false);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuExportSimCity4_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuExportTheSims_Click(int Index) {
  try {
    // The station's folder name comes from the item's data and not its caption, so Setup_SimsMenu
    // has to have filled the items first. Index runs from 0 to 10.
    const QString target = modGeneral::Get_TheSimsDir() + QStringLiteral("/Music/Stations/") +
                           mnuExportTheSims.value(Index)->data().toString() + u'/';
    copyToGame(target, QStringLiteral("Cannot find The Sims Music Folder;") + CRLF + CRLF + target, false);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuExportTheSims_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuSims2_Click(int Index) {
  try {
    // As with The Sims, the folder name is the item's data, here for Index 0 to 9, but the path
    // starts in the documents folder instead of the game's own.
    const QString target = documents() + QStringLiteral("/Ea Games/The Sims 2/Music/") +
                           mnuSims2.value(Index)->data().toString() + u'/';
    copyToGame(target, QStringLiteral("Cannot find The Sims 2 Music Folder;") + CRLF + CRLF + target, false);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSims2_Click"), QStringLiteral("frmMain"), true);
  }
}

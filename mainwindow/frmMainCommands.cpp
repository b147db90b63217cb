// The main window's one table of commands, and the one place that runs them: every menu item,
// button, toolbar item and key of the window starts its command through frmMain::runCommand.

#include "mainwindow/MainCommands.h"

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/WindowOpeners.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "exports/ExportFile.h"
#include "exports/modExport.h"
#include "library/modDB.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "platform/ui/ClosingWindow.h"
#include "platform/ui/CommandControls.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/ui/CategoryTree.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modPlayCounts.h"
#include "playback/modPlaylist.h"
#include "playback/modPlaylist_MyPlaylist.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QToolBar>

#include <cerrno>

namespace mainwindow {

namespace {

// Holds the window's commands as rows of a constant table and runs them by name. A control or a
// list key leads to a row, runCommand looks it up, and commandroad::runOnRoad gets its failure
// text, the places it writes and two callbacks: one runs the handler, the other refreshes the tag
// panel. The helpers before the table serve rows that need more than one frmMain method, chiefly
// writing a playlist file and handing it to a player. Tracks come from modListview's shared lists,
// where they start at slot 1.
template <void (frmMain::*Handler)()>
void call(frmMain& window, int) {
  (window.*Handler)();
}

// The same for handlers that take a number, such as mnuFileMRU3_Click, which uses it as the place
// in its menu. The handler is a template argument, so what remains is a plain function that fits
// the same table field as call and the lambdas without captures.
template <void (frmMain::*Handler)(int)>
void callAt(frmMain& window, int index) {
  (window.*Handler)(index);
}

// The chosen files, entries 1 to n with slot 0 empty; only slot 0 when nothing is chosen (the
// module keeps its last choice then, which must not be played again).
QStringList chosenFiles() {
  // The call does two things: it returns the number of chosen tracks and refreshes SelectedFiles,
  // which the next line reads. Reading the list without it would give an older choice.
  const int n = modListview::Get_SelectedFiles();
  // With 3 tracks chosen, mid(0, 4) keeps slot 0 and the entries 1 to 3. With none, the list still
  // has its slot 0, so code that starts at 1 simply finds no track in it.
  return n > 0 ? modListview::SelectedFiles.mid(0, n + 1) : QStringList{QString()};
}

// The chosen tracks as a status text names them: the file's name for one, else how many ("3
// Tracks"), so a text of what was done never names nobody.
QString chosenTracksName() {
  // The name is asked for only when exactly one track is chosen. With none the text is "0 Tracks",
  // and a single choice whose path comes back empty falls back to "1 Tracks".
  const int n = modListview::Get_SelectedFiles();
  const QString file = n == 1 ? modListview::Get_SelectedFile(n) : QString();
  return file.isEmpty() ? QString::number(n) + QStringLiteral(" Tracks") : modFileFunctions::Get_FileName(file);
}

// The paths written as the playlist name, replaced without a question; "" when nothing was
// written, which is reported with the file and the system's reason.
QString playlistToHandOver(const QStringList& paths, const QString& name, const QString& folder) {
  // A list without tracks (an empty library, nothing listed or chosen) has nothing to hand over,
  // and no playlist is missing for it.
  bool anyTrack = false;
  // Starts at 1 because slot 0 holds no track, and stops at the first path that is not empty. A
  // list of one empty string, as chosenFiles gives for no choice, does not enter the loop at all.
  for (qsizetype i = 1; i < paths.size() && !anyTrack; ++i) anyTrack = !paths.at(i).isEmpty();
  if (!anyTrack) {
    // Having nothing to play is told in the status bar alone; Report_Refusal is kept for a
    // playlist that should have been written and was not.
    modGeneral::Set_StatusText(QStringLiteral("No Files to Play."));
    return {};
  }
  modPlaylist::PlaylistWrite written;
  // An empty name skips the write and leaves the result as it was constructed. The code then goes
  // on to the refusal below, which names the folder in place of the missing file name.
  if (!name.isEmpty()) {
    modPlaylist::PlaylistWriteOptions options;
    // The playlists written here are working files for a player. The "winampplayall" row replaces
    // the same temp.m3u at each press, and a question there would come up every time.
    options.askOverwrite = false;
    written = modPlaylist::Write_PlayList(paths, name, options);
  }
  // The path given back is the one the writer reports, not the one asked for, because the callers
  // open or play exactly this file.
  if (!written.file.isEmpty()) return written.file;
  const QString place = name.isEmpty() ? folder : name;
  // The reason is looked for in three steps: what the writer said, then what writeRefusal finds
  // for the place, then a fixed sentence. The message therefore does not end at its colon with
  // nothing behind it.
  QString why = written.reason.isEmpty() ? modGeneral::writeRefusal(place) : written.reason;
  if (why.isEmpty()) why = QStringLiteral("the playlist could not be written");
  // EIO, the general input/output error, stands in as the code, since the reason is at hand only
  // as text.
  modGeneral::Report_Refusal(QStringLiteral("playlistToHandOver"), place + QStringLiteral(": ") + why, EIO, folder);
  return {};
}

// A playlist of the paths under a fresh name in the temporary folder; "" when nothing was written.
QString temporaryPlaylist(const QStringList& paths) {
  const QString folder = app::RootFolder + QStringLiteral("temp/");
  // Made before the name is chosen and the list is written, because a file cannot be created in a
  // folder that does not exist.
  base::makeFolder(folder);
  // A fresh name for each list means that one a player may still have open is not replaced. Should
  // the name come back empty, playlistToHandOver reports the folder instead.
  return playlistToHandOver(
      paths, modGeneral::Get_randomFile(folder, QStringLiteral("m3u"), QStringLiteral("vexoplaylist_")), folder);
}

// Hands the player a playlist file rather than the tracks themselves. An empty result needs no
// message here: playlistToHandOver has already put its text in the status bar or reported the
// refusal.
void playInMediaPlayer(const QStringList& paths) {
  const QString list = temporaryPlaylist(paths);
  if (!list.isEmpty()) modGeneral::Play_InDefaultPlayer(list);
}

// "minus": the chosen rows out of the user's list whose node is selected.
void removeFromSelectedPlaylist(frmMain& w) {
  // Called for its count and to gather the selection, since SelectedIDs is read at the end of this
  // function.
  const int count = modListview::Get_SelectedFiles();
  // The selected node's list, else the list on display.
  const QString list = w.shownPlayList();
  // The playlist is checked before the tracks: without one the user gets a message even if no
  // track is chosen. With a playlist but no chosen track, the function ends without a word.
  if (list.isEmpty()) {
    ui::msgBox(QStringLiteral("No PlayList Selected."), QStringLiteral("No PlayList Selected"), ui::Icon::Warning);
    return;
  }
  if (count < 1) return;
  // A named local, so it lasts until the removal below is over. As an unnamed temporary it would
  // be gone at the end of its own statement, before the playlist is touched.
  const modGeneral::UserCommand command(QStringLiteral("Could not remove the selected tracks from the playlist"), list);
  // The IDs start at slot 1 as the files do: with 3 tracks chosen, mid(1, 3) takes the entries 1
  // to 3 and leaves slot 0 out.
  modPlaylist::removeFromMyPlaylist(modListview::SelectedIDs.mid(1, count), list);
}

// Writes the page first, then its style sheet, and opens the page last, so the browser finds both.
// A cancelled dialog gives an empty path and ends the export before anything is written.
void exportListPage() {
  const QString path =
      modGeneral::CDSave(QStringLiteral("Save HTML Listing as."), QStringLiteral("HTML Files (.htm)|*.htm"),
                         app::RootFolder + QStringLiteral("temp/"), QString());
  if (path.isEmpty()) return;
  // The "6" chosen here and the style6.css copied below belong together; a change of one calls for
  // the other. If the export fails, neither the sheet is copied nor the page opened.
  if (!modExport::ExportToHTML(QStringLiteral("6"), path)) return;
  // The page names its style sheet without a folder, so the sheet goes beside the page.
  QFile css(app::runtimeFile(QStringLiteral("templates/style6.css")));
  // A sheet that cannot be read is passed over, and the page is still opened, just without its
  // style.
  if (css.open(QIODevice::ReadOnly))
    exports::writeExportFile(modFileFunctions::Get_FolderPath(path) + QStringLiteral("style6.css"), css.readAll());
  modFileFunctions::ExecuteFile(path);
}

// Asks first, then writes five groups of pages in turn and opens one of the letter pages as the
// way in. No exception is caught between the groups, so one that is thrown leaves the later groups
// unwritten and the site unopened.
void exportAlbumSite() {
  const ui::Answer answer = ui::dialogs().message(
      QStringLiteral("This will create a Html view of your Music library.  it may take a few mins to process.") +
          QStringLiteral("\r\n") + QStringLiteral("Do you still want to continue?"),
      QStringLiteral("Create Html Album"), ui::Buttons::YesNo, ui::Icon::Question);
  // Compared with Yes rather than with No, so a dialog that ends in some other way also counts as
  // a refusal.
  if (answer != ui::Answer::Yes) return;
  modExport::Export_ArtistPages();
  modExport::Export_AlbumPages(QStringLiteral("11"));
  modExport::Export_YearPages();
  modExport::Export_GenrePages();
  modExport::Export_LetterPages();
  // The letter pages are named as the letters come, so "a" may well be "A.htm".
  const QString first = modFileFunctions::findIgnoringCase(app::RootFolder + QStringLiteral("temp/a.htm"));
  // On a file system that tells upper from lower case, "a.htm" and "A.htm" are two names, hence
  // the search above. The file's existence is asked for as well: a library without such a page
  // gets its site written, but nothing is opened.
  if (!first.isEmpty() && QFile::exists(first)) modFileFunctions::ExecuteFile(first);
}

void openWindow(frmMain& w, const char* name) { app::openWindow(QString::fromLatin1(name), &w); }

// Short names for the flags, so that a row can join several with |. runCommand uses them twice:
// placesWritten turns them into paths before the command runs, and showWhatIsStored picks by them
// what the tag panel reads again. A row that leaves out a flag therefore loses both.
constexpr unsigned kLibrary = WritesLibrary;
constexpr unsigned kMusic = WritesMusicFiles;
constexpr unsigned kSettings = WritesSettings;
constexpr unsigned kPlaylists = WritesPlaylists;
constexpr unsigned kTemp = WritesTemporaryFiles;
constexpr unsigned kChosen = WritesChosenPlace;
using Road = modPlayCounts::Road;

// A row holds the name, the failure text, the places written and the function to run, then
// optionally the list key and the play road. A row with a road but no key needs the 0 in between,
// as "cmdPlayAll" shows. Names must differ, since a row is looked up by its name, but handlers may
// repeat: "mnuDeleteFile" and "keyDelete" both run mnuDeleteFile_Click.
const Command kCommands[] = {
    // File
    {"mnuCreateNewPlaylist", "Could not create the playlist", kSettings | kPlaylists,
     call<&frmMain::mnuCreateNewPlaylist_Click>},
    {"mnuopenPlaylist", "Could not open the playlist", WritesNothing, call<&frmMain::mnuopenPlaylist_Click>},
    {"mnuSaveListed", "Could not save the listed tracks as a playlist", kChosen, call<&frmMain::mnuSaveListed_Click>},
    {"mnuSaveSelected", "Could not save the selected tracks as a playlist", kChosen,
     call<&frmMain::mnuSaveSelected_Click>},
    {"mnuFileMRU", "Could not play the recent file", WritesNothing, callAt<&frmMain::mnuFileMRU_Click>, 0,
     Road::RecentFile},
    {"mnuFileMRU2", "Could not open the recent playlist", WritesNothing, callAt<&frmMain::mnuFileMRU2_Click>},
    {"mnuFileMRU3", "Could not show the recent view", WritesNothing, callAt<&frmMain::mnuFileMRU3_Click>},
    {"mnuImportTxtFileToRename", "Could not rename the files from the list", kMusic | kLibrary,
     call<&frmMain::mnuImportTxtFileToRename_Click>},
    {"mnuXmlBackUp", "Could not back up the music library", WritesBackup, call<&frmMain::mnuXmlBackUp_Click>},
    {"mnuRestoreUserSettings", "Could not restore the user settings", kLibrary,
     call<&frmMain::mnuRestoreUserSettings_Click>},
    {"mnuGTAIV", "Could not export the selected tracks to GTA IV", WritesOtherProgramsPlace, call<&frmMain::mnuGTAIV_Click>},
    {"mnuBFVietnam", "Could not export the selected tracks to BF Vietnam", WritesOtherProgramsPlace,
     call<&frmMain::mnuBFVietnam_Click>},
    {"mnuGTASa", "Could not export the selected tracks to GTA San Andreas", WritesOtherProgramsPlace, call<&frmMain::mnuGTASa_Click>},
    {"mnuGTAViceCity", "Could not export the selected tracks to GTA Vice City", WritesOtherProgramsPlace,
     call<&frmMain::mnuGTAViceCity_Click>},
    {"mnuCS16", "Could not export the selected tracks to Counter Strike", WritesOtherProgramsPlace, call<&frmMain::mnuCS16_Click>},
    {"mnuUT2004", "Could not export the selected tracks to UT2004", WritesOtherProgramsPlace, call<&frmMain::mnuUT2004_Click>},
    {"mnuSinglesExport", "Could not export the selected tracks as singles", WritesOtherProgramsPlace,
     call<&frmMain::mnuSinglesExport_Click>},
    {"mnuExportSimCity4", "Could not export the selected tracks to SimCity 4", WritesOtherProgramsPlace,
     callAt<&frmMain::mnuExportSimCity4_Click>},
    {"mnuExportTheSims", "Could not export the selected tracks to The Sims", WritesOtherProgramsPlace,
     callAt<&frmMain::mnuExportTheSims_Click>},
    {"mnuSims2", "Could not export the selected tracks to The Sims 2", WritesOtherProgramsPlace, callAt<&frmMain::mnuSims2_Click>},
    {"mnuRCT3", "Could not export the selected tracks to Rollercoaster Tycoon 3", WritesOtherProgramsPlace,
     call<&frmMain::mnuRCT3_Click>},
    {"mnuExit", "Could not close the window", WritesNothing, call<&frmMain::mnuExit_Click>},

    // Tools
    {"mnuFind", "Could not open the search", WritesNothing, call<&frmMain::mnuFind_Click>},
    {"mnuRandomTrack", "Could not open the random picker", WritesNothing, call<&frmMain::mnuRandomTrack_Click>},
    {"mnuCheckForNewFiles", "Could not check for new files", kLibrary, call<&frmMain::mnuCheckForNewFiles_Click>},
    {"mnuRemoveKeptTracks", "Could not remove the kept tracks", kLibrary, call<&frmMain::mnuRemoveKeptTracks_Click>},
    {"mnuGenerateMoods", "Could not generate the moods by genre", kLibrary, call<&frmMain::mnuGenerateMoods_Click>},
    {"mnuGenerateMoodsonSelectedFiles", "Could not generate the moods of the selected tracks", kLibrary,
     call<&frmMain::mnuGenerateMoodsonSelectedFiles_Click>},
    {"mnuReScanid3TrackNumber", "Could not rescan the track numbers", kLibrary,
     call<&frmMain::mnuReScanid3TrackNumber_Click>},
    {"mnuRescanMp3Genres", "Could not rescan the genres", kLibrary, call<&frmMain::mnuRescanMp3Genres_Click>},
    {"mnuRescanId3TagYears", "Could not rescan the years", kLibrary, call<&frmMain::mnuRescanId3TagYears_Click>},
    {"mnuParseFielnamestoId3", "Could not take the tags of the selected tracks from their names", kLibrary | kMusic,
     call<&frmMain::mnuParseFielnamestoId3_Click>},
    {"mnuParseID3toFilenames", "Could not rename the selected files after their tags", kLibrary | kMusic,
     call<&frmMain::mnuParseID3toFilenames_Click>},
    {"mnuLowerCaseFilenames", "Could not lower the case of the file names", WritesNothing,
     call<&frmMain::mnuLowerCaseFilenames_Click>},
    {"mnuGetLyricedFiles", "Could not list the tracks with lyrics", WritesNothing,
     call<&frmMain::mnuGetLyricedFiles_Click>},
    {"mnuAssocaiteLyrics", "Could not associate the lyrics", WritesLyrics,
     [](frmMain&, int) { frmMainPlayback::mnuAssocaiteLyrics_Click(); }},
    {"mnuFindDuplicates", "Could not find the duplicates", WritesNothing, call<&frmMain::mnuFindDuplicates_Click>},
    {"mnuTop40thisweek", "Could not show the top 40 of this week", WritesNothing,
     call<&frmMain::mnuTop40thisweek_Click>},
    {"mnuTop40ThisMonth", "Could not show the top 40 of this month", WritesNothing,
     call<&frmMain::mnuTop40ThisMonth_Click>},
    {"mnuGetTop20", "Could not show your top 40", WritesNothing, call<&frmMain::mnuGetTop20_Click>},
    {"mnuCreatePlayLists", "Could not create the playlists", kChosen, call<&frmMain::mnuCreatePlayLists_Click>},
    {"mnuUpdatePlaylists", "Could not update the playlists", kPlaylists, call<&frmMain::mnuUpdatePlaylists_Click>},
    {"mnuopenPlaylistfolder", "Could not open the playlist folder", WritesNothing,
     call<&frmMain::mnuopenPlaylistfolder_Click>},
    {"mnuPlayFavs", "Could not play the favourites", kPlaylists, call<&frmMain::mnuPlayFavs_Click>},
    {"mnuAddBookmark", "Could not add the bookmark", kSettings, call<&frmMain::mnuAddBookmark_Click>},
    {"mnuJoinSelectedFiles", "Could not join the selected files", kChosen, call<&frmMain::mnuJoinSelectedFiles_Click>},
    {"mnuSplitFromJoinedFile", "Could not split the joined file", kChosen,
     call<&frmMain::mnuSplitFromJoinedFile_Click>},
    {"mnuSetupMusicFolders", "Could not open the music folder setup", WritesNothing,
     call<&frmMain::mnuSetupMusicFolders_Click>},
    {"mnuVirtualDj", "Could not write the Virtual DJ database file", WritesOtherProgramsPlace, call<&frmMain::mnuVirtualDj_Click>},
    {"mnuScreenshot", "Could not take a screenshot", WritesScreenshots, call<&frmMain::mnuScreenshot_Click>},

    // Options and About
    {"mnuPlayerMode", "Could not change the player", kSettings, callAt<&frmMain::mnuPlayerMode_Click>},
    {"mnuSkin", "Could not change the skin", kSettings, callAt<&frmMain::mnuSkin_Click>},
    {"mnuProgramOptions", "Could not open the options", WritesNothing, call<&frmMain::mnuProgramOptions_Click>},
    {"mnuAbout", "Could not open the about box", WritesNothing, call<&frmMain::About_Click>},
    {"mnuUpdate", "Could not check for an update", WritesNothing, call<&frmMain::mnuUpdate_Click>},
    {"mnuWebsite", "Could not open the website", WritesNothing, call<&frmMain::mnuWebsite_Click>},
    {"mnuTutorials", "Could not open the tutorials", WritesNothing, call<&frmMain::mnuTutorials_Click>},
    {"mnuBugTool", "Could not open the support page", WritesNothing, call<&frmMain::mnuBugTool_Click>},

    // The list's popup
    {"mnuCopySelectedFiles", "Could not copy the selected files", kChosen, call<&frmMain::mnuCopySelectedFiles_Click>},
    {"mnuMoveSelectedFiles", "Could not move the selected files", kChosen | kLibrary,
     call<&frmMain::mnuMoveSelectedFiles_Click>},
    {"mnuCopyFolder", "Could not copy the folder", kChosen, call<&frmMain::mnuCopyFolder_Click>},
    {"mnuMoveFolder", "Could not move the folder", kChosen | kLibrary, call<&frmMain::mnuMoveFolder_Click>},
    {"cmdMoveFolder", "Could not move the folder", kChosen | kLibrary, call<&frmMain::cmdMoveFolder_Click>},
    {"mnuDeleteFile", "Could not delete the selected files", kMusic | kLibrary, call<&frmMain::mnuDeleteFile_Click>},
    {"mnuRename", "Could not rename the file", kMusic | kLibrary, call<&frmMain::mnuRename_Click>},
    {"mnuRemoveFromDb", "Could not remove the selected tracks from the library", kLibrary,
     call<&frmMain::mnuRemoveFromDb_Click>},
    {"mnuRemoveTag", "Could not remove the ID3 tags of the selected files", kMusic,
     call<&frmMain::mnuRemoveTag_Click>},
    {"mnuProperties", "Could not show the file's properties", WritesNothing, call<&frmMain::mnuProperties_Click>},
    {"mnuMusicEditor", "Could not open the file in the music editor", WritesNothing,
     call<&frmMain::mnuMusicEditor_Click>},
    {"mnuDecodeToWav", "Could not decode the selected files", WritesNothing, call<&frmMain::mnuDecodeToWav_Click>},
    {"mnuTransferToDevice", "Could not transfer the selected files to the device", WritesOtherProgramsPlace,
     call<&frmMain::mnuTransferToDevice_Click>},
    {"cmdTransfertoDevice", "Could not transfer the selected files to the device", WritesOtherProgramsPlace,
     call<&frmMain::cmdTransfertoDevice_Click>},
    {"mnuNewPlayListFromSelection", "Could not make a playlist of the selected tracks", kSettings | kPlaylists,
     call<&frmMain::mnuNewPlayListFromSelection_Click>},
    {"mnuRemoveFromMyPlayList", "Could not remove the selected tracks from the playlist", kPlaylists,
     call<&frmMain::mnuRemoveFromMyPlayList_Click>},
    {"mnRateTrack", "Could not store the rating in the library", kLibrary, callAt<&frmMain::mnRateTrack_Click>},
    {"mnuFindMoreTracks", "Could not find more tracks", WritesNothing, call<&frmMain::mnuFindMoreTracks_Click>},
    {"mnuTracksBy", "Could not find the tracks", WritesNothing, call<&frmMain::mnuTracksBy_Click>},
    {"mnuAlbumsBy", "Could not find the albums", WritesNothing, call<&frmMain::mnuAlbumsBy_Click>},
    {"mnuSimlarTracks", "Could not find similar tracks", WritesNothing, call<&frmMain::mnuSimlarTracks_Click>},
    {"mnuIntheYear", "Could not find the tracks of the year", WritesNothing, call<&frmMain::mnuIntheYear_Click>},
    {"mnuGenreBy", "Could not find the tracks of the genre", WritesNothing, call<&frmMain::mnuGenreBy_Click>},
    {"mnuPlayinWinamp", "Could not play the track in Winamp", WritesNothing,
     [](frmMain&, int) { frmMainPlayback::mnuPlayinWinamp_Click(); }},
    {"mnuEnqueuetoWinamp", "Could not queue the tracks in Winamp", WritesNothing,
     [](frmMain&, int) { frmMainPlayback::mnuEnqueuetoWinamp_Click(); }},
    {"mnuWinampBookmark", "Could not bookmark the track in Winamp", WritesNothing,
     [](frmMain&, int) { frmMainPlayback::mnuWinampBookmark_Click(); }},
    {"mnuEditLyrics", "Could not open the lyrics", WritesNothing,
     [](frmMain&, int) { frmMainPlayback::mnuEditLyrics_Click(); }},
    {"mnuSelectAll", "Could not select every track", WritesNothing, call<&frmMain::mnuSelectAll_Click>},
    {"mnuSelectNone", "Could not clear the selection", WritesNothing, call<&frmMain::mnuSelectNone_Click>},
    // The tree's popup
    {"mnuDeletePlayList", "Could not delete the playlist", kSettings | kPlaylists,
     call<&frmMain::mnuDeletePlayList_Click>},

    // The list itself
    {"ListView1_DblClick", "Could not play the track", WritesNothing, call<&frmMain::ListView1_DblClick>, 0,
     Road::DoubleClick},
    {"keyAddFavourite", "Could not store the favourite in the library", kLibrary,
     [](frmMain& w, int) { w.Add_Favorites(); }, 107},
    {"keyRemoveFavourite", "Could not store the favourite in the library", kLibrary,
     [](frmMain& w, int) {
       // Removed, and the favourites shown, so the user sees the track has left them.
       if (w.Remove_Favorites()) w.showFavorites();
     },
     109},
    {"keyDelete", "Could not delete the selected files", kMusic | kLibrary, call<&frmMain::mnuDeleteFile_Click>, 46},

    // The filter bar and the bookmarks
    {"cmdFilter", "Could not show the filtered view", WritesNothing, call<&frmMain::cmdFilter_Click>},
    {"cmdQuickSearch", "Could not search the library", WritesNothing, call<&frmMain::cmdQuickSearch_Click>},
    {"cmdShuffle", "Could not shuffle the list", WritesNothing, call<&frmMain::cmdShuffle_Click>},
    {"cmdBookmark", "Could not show the bookmark", WritesNothing, call<&frmMain::cmdBookmark_Click>},
    {"cmdRemoveBookMark", "Could not remove the bookmark", kSettings, call<&frmMain::cmdRemoveBookMark_Click>},
    {"cmdBack", "Could not go back", WritesNothing, call<&frmMain::cmdBack_Click>},
    {"cmdForward", "Could not go forward", WritesNothing, call<&frmMain::cmdForward_Click>},

    // The play buttons above the list
    {"cmdPlayAll", "Could not play the listed tracks", kTemp, call<&frmMain::cmdPlayAll_Click>, 0, Road::PlayAll},
    {"cmdPlaySelected", "Could not play the selected tracks", kTemp, call<&frmMain::cmdPlaySelected_Click>, 0,
     Road::PlaySelected},
    // It writes no play as it queues: the play counter stores each once heard, and tells a refusal.
    {"cmdEnqueue", "Could not queue the selected tracks", WritesNothing, call<&frmMain::cmdEnqueue_Click>, 0,
     Road::Enqueue},

    // The tag panel
    {"cmdHidePanel", "Could not fold the tag panel", WritesNothing, call<&frmMain::cmdHidePanel_Click>},
    {"cmdBrowseFolder", "Could not open the folder", WritesNothing, call<&frmMain::cmdBrowseFolder_Click>},
    {"cmdSaveId3", "Could not save the ID3 Tag", kMusic | kLibrary, call<&frmMain::cmdSaveId3_Click>},
    {"cmdSetArtist", "Could not set the artist of the selected tracks", kMusic | kLibrary,
     call<&frmMain::cmdSetArtist_Click>},
    {"cmdSetAlbum", "Could not set the album of the selected tracks", kMusic | kLibrary,
     call<&frmMain::cmdSetAlbum_Click>},
    {"cmdSetYear", "Could not set the year of the selected tracks", kMusic | kLibrary,
     call<&frmMain::cmdSetYear_Click>},
    {"cmdSetGenre", "Could not set the genre of the selected tracks", kMusic | kLibrary,
     call<&frmMain::cmdSetGenre_Click>},
    {"cmdParseFilename", "Could not fill the tag from the file name", WritesNothing,
     call<&frmMain::cmdParseFilename_Click>},
    {"cmdUseFileDate", "Could not take the year from the file date", WritesNothing,
     call<&frmMain::cmdUseFileDate_Click>},
    {"cmdGetTrackNum", "Could not take the track number from the file name", WritesNothing,
     call<&frmMain::cmdGetTrackNum_Click>},
    {"cmdAutoGenre", "Could not find a genre for the artist", WritesNothing, call<&frmMain::cmdAutoGenre_Click>},
    {"cmdYouTube", "Could not search YouTube", WritesNothing, call<&frmMain::cmdYouTube_Click>},
    {"cmdWiki", "Could not search the encyclopedia", WritesNothing, call<&frmMain::cmdWiki_Click>},
    {"imgRating", "Could not store the rating in the library", kLibrary, callAt<&frmMain::imgRating_Click>},
    {"imgMood", "Could not store the mood in the library", kLibrary, callAt<&frmMain::imgMood_Click>},
    {"cmdSetRating", "Could not store the rating in the library", kLibrary, call<&frmMain::cmdSetRating_Click>},
    {"cmdSetMood", "Could not store the mood in the library", kLibrary, call<&frmMain::cmdSetMood_Click>},

    // The toolbar: its buttons
    {"new", "Could not create the playlist", kSettings | kPlaylists, call<&frmMain::mnuCreateNewPlaylist_Click>},
    {"open", "Could not open the playlist", WritesNothing, call<&frmMain::mnuopenPlaylist_Click>},
    {"save", "Could not save the listed tracks as a playlist", kChosen, call<&frmMain::mnuSaveListed_Click>},
    {"options", "Could not open the options", WritesNothing, [](frmMain& w, int) { openWindow(w, "options"); }},
    {"musicfolders", "Could not open the music folder setup", WritesNothing,
     call<&frmMain::mnuSetupMusicFolders_Click>},
    {"randomizer", "Could not open the random playlists", WritesNothing,
     [](frmMain& w, int) { openWindow(w, "randomizer"); }},
    {"search", "Could not open the search", WritesNothing, [](frmMain& w, int) { openWindow(w, "search"); }},
    {"join", "Could not join the selected files", kChosen, call<&frmMain::JoinSelectedFiles>},
    {"copy", "Could not copy the selected files", kChosen, call<&frmMain::mnuCopySelectedFiles_Click>},
    {"move", "Could not move the selected files", kChosen | kLibrary, call<&frmMain::mnuMoveSelectedFiles_Click>},
    {"play", "Could not play the listed tracks", kTemp, call<&frmMain::cmdPlayAll_Click>, 0, Road::PlayAll},
    {"properties", "Could not show the file's properties", WritesNothing, call<&frmMain::mnuProperties_Click>},
    {"rename", "Could not rename the file", kMusic | kLibrary, call<&frmMain::mnuRename_Click>},
    {"add", "Could not add the selected tracks to the playlist", kPlaylists,
     [](frmMain& w, int) { ui::openClosingWindow(QStringLiteral("frmAddSongToPlayList"), &w); }},
    {"minus", "Could not remove the selected tracks from the playlist", kPlaylists,
     [](frmMain& w, int) { removeFromSelectedPlaylist(w); }},
    {"about", "Could not open the about box", WritesNothing, [](frmMain& w, int) { openWindow(w, "about"); }},
    {"help", "Could not open the tutorials", WritesNothing, call<&frmMain::mnuTutorials_Click>},
    {"tips", "Could not open the tips", WritesNothing, [](frmMain& w, int) { openWindow(w, "tips"); }},
    {"winamp", "Could not play the track in Winamp", WritesNothing,
     [](frmMain&, int) {
       // A play is counted only when Winamp really got the file.
       const QString file = modListview::Get_SelectedFile();
       // The path is taken once, before the start, so the play goes to the file that was handed
       // over even if the selection changes meanwhile. A row that counts plays names its road
       // twice, in this call and as its last field, and the two must agree.
       if (modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, file))
         modPlayCounts::countWhenHeard(Road::WinampButton, file);
     },
     0, Road::WinampButton},
    // The toolbar: the items of its drop-downs
    {"savelisted", "Could not save the listed tracks as a playlist", kChosen, call<&frmMain::mnuSaveListed_Click>},
    {"saveselected", "Could not save the selected tracks as a playlist", kChosen,
     call<&frmMain::mnuSaveSelected_Click>},
    {"htmllist", "Could not export the HTML list", kChosen, [](frmMain&, int) { exportListPage(); }},
    {"htmlalbum", "Could not export the HTML album", kTemp, [](frmMain&, int) { exportAlbumSite(); }},
    {"htmlstats", "Could not export the HTML statistics", kTemp, [](frmMain&, int) { modExport::Export_StatsPages(); }},
    {"htmlartisttrackcount", "Could not export the artist statistics", kTemp,
     [](frmMain&, int) {
       // Writes one page per field, in this order. An exception from the "Artist" page leaves the
       // command at once, and the pages for the other three are not tried.
       for (const char* field : {"Artist", "genre", "Year", "Album"})
         modExport::Export_TrackCountPage(QString::fromLatin1(field));
     }},
    {"winampplayall", "Could not play the listed tracks in Winamp", kPlaylists,
     [](frmMain&, int) {
       // Get_DisplayedFiles gives the count of the rows on display. With 12 rows, mid(0, 13)
       // passes slot 0 and the 12 paths, the shape playlistToHandOver expects.
       const int n = modListview::Get_DisplayedFiles();
       // One fixed name, replaced at every press without a question.
       const QString list = playlistToHandOver(modListview::DisplayedFiles.mid(0, n + 1),
                                               app::UserPlaylistFolder + QStringLiteral("temp.m3u"),
                                               app::UserPlaylistFolder);
       // An empty path means the user was already told why. Unlike the "winamp" row, this one
       // names no road and makes no call to the play counter.
       if (!list.isEmpty()) modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, list);
     }},
    {"winampplayselected", "Could not play the selected track in Winamp", WritesNothing,
     [](frmMain&, int) { modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, modListview::Get_SelectedFile()); }},
    {"winampenqueue", "Could not queue the tracks in Winamp", WritesNothing,
     [](frmMain&, int) { frmMainPlayback::mnuEnqueuetoWinamp_Click(); }},
    {"mediaplayerplayfile", "Could not play the track in the media player", WritesNothing,
     [](frmMain&, int) {
       // No play is counted when the player is missing and nothing started.
       const QString file = modListview::Get_SelectedFile();
       // Play_InDefaultPlayer is both the action and the test: its result decides whether the
       // counter hears of the file.
       if (modGeneral::Play_InDefaultPlayer(file)) modPlayCounts::countWhenHeard(Road::DesktopPlayerFile, file);
     },
     0, Road::DesktopPlayerFile},
    {"mediaplayerplaylisted", "Could not play the listed tracks in the media player", kTemp,
     [](frmMain&, int) { playInMediaPlayer(modListview::DisplayedFiles); }},
    {"mediaplayerplayselected", "Could not play the selected tracks in the media player", kTemp,
     [](frmMain&, int) { playInMediaPlayer(chosenFiles()); }},
    {"playall", "Could not play the listed tracks", kTemp,
     [](frmMain&, int) {
       // The files as the list was last filled, in that order.
       const QString list = temporaryPlaylist(modListview::DisplayedFiles);
       // The order of the two tests matters: without a playlist file Play_File is not called. The
       // counter gets the path of the playlist, not of a single track.
       if (!list.isEmpty() && modGeneral::Play_File(list)) modPlayCounts::countWhenHeard(Road::ToolbarPlayAll, list);
     },
     0, Road::ToolbarPlayAll},
    {"playselected", "Could not play the selected tracks", kTemp,
     [](frmMain&, int) {
       // chosenFiles gathers the selection at this moment, while "playall" takes the list as it
       // was last filled. With nothing chosen, temporaryPlaylist sets the status "No Files to
       // Play." and returns an empty path, so nothing starts.
       const QString list = temporaryPlaylist(chosenFiles());
       if (!list.isEmpty() && modGeneral::Play_File(list))
         modPlayCounts::countWhenHeard(Road::ToolbarPlaySelected, list);
     },
     0, Road::ToolbarPlaySelected},
    {"playrandom", "Could not open the random picker", WritesNothing,
     [](frmMain& w, int) { openWindow(w, "playrandom"); }},
    {"addfav", "Could not store the favourite in the library", kLibrary,
     [](frmMain& w, int) {
       // The text is made before the library is changed, so it names the tracks the command was
       // started on, whatever happens to the list or its selection afterwards.
       const QString chosen = chosenTracksName();
       // On false the status bar keeps its text, so a favourite that was not stored is not
       // announced as set.
       if (!w.Add_Favorites()) return;
       modGeneral::Set_StatusText(QStringLiteral("Set ") + chosen + QStringLiteral(" as Favorite."));
     }},
    {"removefav", "Could not store the favourite in the library", kLibrary,
     [](frmMain& w, int) {
       // Taken first here too, as a removal may change what is selected. This row differs from
       // "keyRemoveFavourite" in what follows: it sets a status text, where the key goes on to
       // show the favourites.
       const QString chosen = chosenTracksName();
       // As with adding, no text claims a removal that did not take place.
       if (!w.Remove_Favorites()) return;
       modGeneral::Set_StatusText(QStringLiteral("Removed ") + chosen + QStringLiteral(" as Favorite."));
     }},
};

}  // namespace

// A view of the table, not a copy. The table has static storage, so the span and pointers to its
// rows stay valid while the program runs, even after the main window is gone.
std::span<const Command> commands() { return kCommands; }

// The result points into the table and is not the caller's to delete. It can be null for a name
// without a row, which runCommand checks before using it.
const Command* findCommand(const QString& name) { return commandroad::find(commands(), name); }

// Goes from a control's object name to its row, searching the same table as findCommand, so a
// control and its command are joined by name alone. The caller's index pointer is passed on as it
// is.
const Command* commandOfControl(const QString& objectName, int* index) {
  return commandroad::ofControl(commands(), objectName, index);
}

// Looks for the row whose listKey equals the key: 107 gives "keyAddFavourite", 109
// "keyRemoveFavourite" and 46 "keyDelete". The first match wins, so a key code should stand in one
// row only.
const Command* commandOfListKey(int keyCode, int shift) {
  // The keys act whatever Shift or Ctrl say: those only gather the selection.
  (void)shift;
  // A listKey of 0 marks a row without a key. Without the first test, a key code of 0 would match
  // the first such row and run its command.
  for (const Command& command : kCommands)
    if (command.listKey != 0 && command.listKey == keyCode) return &command;
  // For a key without a command ListView1_KeyDown gets null and runs nothing.
  return nullptr;
}

// Turns a row's flags into paths, in the fixed order of the tests: kSettings | kPlaylists gives
// the settings file and then the playlist folder. Flags for music files, a place the user chooses
// or another program's folder have no test here, because no one fixed path belongs to them;
// kChosen | kLibrary gives just the database. A new flag with a fixed place needs its own line.
QStringList placesWritten(unsigned writes) {
  QStringList places;
  if (writes & WritesLibrary) places << modDB::DatabasePath;
  if (writes & WritesSettings) places << modIni::IniFile;
  if (writes & WritesPlaylists) places << app::UserPlaylistFolder;
  if (writes & WritesTemporaryFiles) places << app::RootFolder + QStringLiteral("temp/");
  if (writes & WritesScreenshots) places << app::RootFolder + QStringLiteral("screenshots/");
  if (writes & WritesBackup) places << modExport::backupFilePath();
  if (writes & WritesLyrics) places << app::RootFolder + QStringLiteral("lyrics/");
  // A path that is not set would stand in the list as an empty entry. Qt treats null and empty
  // strings as equal in this comparison, so both kinds are dropped.
  places.removeAll(QString());
  return places;
}

}  // namespace mainwindow

// The way from a name to its handler: find the row, run it through runOnRoad, then tell listeners
// with commandRan. index matters to rows built with callAt; those built with call ignore it.
void frmMain::runCommand(const QString& name, int index) {
  const mainwindow::Command* command = mainwindow::findCommand(name);
  // A name without a row ends here quietly: nothing runs, nothing is reported and commandRan is
  // not emitted.
  if (!command) return;
  // The window may be gone when the command ends (Exit).
  const QPointer<frmMain> self(this);
  // Both lambdas capture by reference, command and self included, so runOnRoad must be done with
  // them before it returns. Storing them for later would leave them pointing at locals that no
  // longer exist.
  commandroad::runOnRoad(
      QString::fromLatin1(command->failure), mainwindow::placesWritten(command->writes), name, QStringLiteral("frmMain"),
      [&] { command->run(*this, index); },
      [&] {
        // self turns null when the window is deleted, and without this test a member function
        // would be called on a window that is gone. command needs no such care, as it points into
        // the static table.
        if (self) showWhatIsStored(command->writes);
      });
  // Sent after runOnRoad has returned, so a listener sees the window as the command and the
  // refresh have left it. If the command deleted the window, there is no sender left and the
  // signal is skipped.
  if (self) Q_EMIT commandRan(name);
}

// Reads the tag panel's file again after a command, choosing by the row's flags how much to renew.
// It returns without a change when the panel has no file or the file is no longer at its path.
void frmMain::showWhatIsStored(unsigned writes) {
  // The panel as the file and the library hold them now, not as the failed command meant them:
  // the tag boxes after a command on the files, the favourite, stars and mood after one on the
  // library. Boxes a command did not write keep what the user typed.
  const QString file = tagPanelFile_;
  // With no file in the panel there is nothing stored to compare it with.
  if (file.isEmpty()) return;
  const QFileInfo info(file);
  // The command may have moved, renamed or deleted the file. The panel then stays as it is, since
  // there is no tag left to read at the old path.
  if (!modFileFunctions::FileExists(info)) return;
  // The music file flag is tested first and wins. For kMusic | kLibrary showTagOf runs with the
  // track's library ID, and showStoredStats is not called from here; for kLibrary alone it is the
  // other way round. Flags such as kTemp or kSettings by themselves change nothing.
  if (writes & mainwindow::WritesMusicFiles) showTagOf(file, modDB::Get_IDFromFile(file), info);
  else if (writes & mainwindow::WritesLibrary) showStoredStats();
}

// Joins the window's controls to the table. The namer is built from the same rows that runCommand
// searches, so the names it yields lead back to them.
void frmMain::wireCommands() {
  // The lambda keeps a bare pointer to the window, so it must not be called once the window is
  // gone.
  ui::wireCommandControls(this, commandroad::controlNamer(mainwindow::commands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
}

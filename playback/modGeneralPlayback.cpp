/*
 * Carries the play, playlist, Winamp and lyrics commands of the main window to the player in use.
 * A command that plays several tracks takes its paths from modListview or modDB, writes them to a
 * playlist under a generated name and gives that one name to Play_File, which chooses the player
 * by app::settings.PlayerMode. Commands that count their plays turn to modPlayCounts only after
 * Play_File has answered true. The Winamp menu commands go past Play_File and start the program
 * themselves, whatever the mode. Setup_Winamp builds its paths on SystemDriveRoot, so
 * Get_EnvironmentInfo has to run before it.
 */
#include "playback/modGeneralPlayback.h"
#include "platform/base/FileWrite.h"

#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Tracks.h"
#include "library/modGeneralLibrary.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "playback/MediaPlayerControl.h"
#include "playback/PlayerPanel.h"
#include "playback/modPlayCounts.h"
#include "playback/modPlaylist.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace modGeneral {

// Ends with a slash, because Setup_Winamp appends its relative paths directly. The initial value
// already keeps that rule before Get_EnvironmentInfo runs.
QString SystemDriveRoot = QStringLiteral("/");

namespace {
const QString kModule = QStringLiteral("modGeneral");
}  // namespace

// The numbers are those Play_File switches on, so a new mode needs a case in both. The empty
// answer for an unknown mode lets mnuPlayerMode_Click leave the status bar alone.
QString PlayerName(int mode) {
  switch (mode) {
    case 0: return QStringLiteral("Internal Player");
    case 1: return QStringLiteral("Winamp");
    case 2: return QStringLiteral("W.M.P");
    default: return {};
  }
}

bool Play_File(const QString& file) {
  try {
    const int mode = app::settings.PlayerMode;
    // Needed because the switch below handles mode 2 in its default branch: without this test a
    // mode of 3 would open the desktop's player.
    if (mode < 0 || mode > 2) return false;
    // Only a named single track is checked here. A playlist or an empty name goes on to the
    // player, and in mode 2 the empty name ends in the critical box.
    if (!file.isEmpty() && !media::isPlaylist(file) && !QFileInfo(file).isFile()) {
      Set_StatusText(QStringLiteral("Cannot play ") + file + QStringLiteral(": the file ") + Missing_FileReason(file) +
                     u'.');
      return false;
    }
    // The panel can be null. Mode 0 then answers false, while Winamp is still started and only the
    // playlist box is left as it is.
    playback::PlayerPanel* panel = playback::panel();
    switch (mode) {
      case 0:
        Set_StatusText(PlayerName(0), 3);
        return panel && panel->Play(file);
      case 1: {
        const bool started = modFileFunctions::ExecuteFileinApp(app::settings.WinampPath, file);
        Set_StatusText(QStringLiteral("Playing Music in Winamp"));
        if (panel) panel->cboPlayList->setVisible(false);
        Set_StatusText(PlayerName(1), 3);
        return started;
      }
      default:
        Set_StatusText(PlayerName(2), 3);
        return Play_InDefaultPlayer(file);
    }
  } catch (...) {
    Report_Failure(QStringLiteral("Play_File"), kModule);
    // A play that threw counts as not started, so the callers record nothing for it.
    return false;
  }
}

void Get_EnvironmentInfo() {
  // "C:" becomes "C:/", and a value that already ends with a slash is kept. A missing variable
  // reads as an empty string and gives "/".
  const QString drive = qEnvironmentVariable("SystemDrive");
  SystemDriveRoot = drive.endsWith(u'/') ? drive : drive + u'/';
}

// The path is turned into a file URL by fromLocalFile, so characters such as "#" or "%" in a
// track's name stay part of the path. An empty name skips the desktop and goes straight to the
// box.
bool Play_InDefaultPlayer(const QString& file) {
  // The desktop answers false when no program is associated with the file's type (or xdg-open
  // itself is missing); that is the "player not found" of this mode.
  if (!file.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return true;
  ui::msgBox(QStringLiteral("Unable to play file in Windows Media Player, Path not found."), ProgramTitle(),
             ui::Icon::Critical);
  return false;
}

}  // namespace modGeneral

namespace modFileFunctions {

namespace {
// Common to the three Winamp commands below. An empty switch means a plain play; an empty
// WinampPath answers false before anything is started.
bool runWinamp(const QString& file, const QString& leadingSwitch) {
  if (app::settings.WinampPath.isEmpty()) return false;
  return ExecuteFileinApp(app::settings.WinampPath, file, leadingSwitch);
}
}  // namespace

bool Play_InWinamp(const QString& file) { return runWinamp(file, QString()); }
bool Enqueue_InWinamp(const QString& file) { return runWinamp(file, QStringLiteral("/ADD")); }
void Bookmark_InWinamp(const QString& file) { runWinamp(file, QStringLiteral("/BOOKMARK")); }

}  // namespace modFileFunctions

namespace frmMainPlayback {

namespace {

const QString kForm = QStringLiteral("frmMain");

// Answers 0 both for an empty list and when there is no list view yet, so the callers need a
// single test.
int listedRows() {
  const browser::ReportListView* list = modListview::listView();
  return list ? list->itemCount() : 0;
}

// A temporary playlist of the paths for a play; "" (with the reason in the status bar) when
// nothing was written.
QString playlistForPlay(const QStringList& paths, const QString& name) {
  modPlaylist::PlaylistWriteOptions options;
  // The name is generated by the caller and not chosen by the user, so there is nothing to ask
  // about.
  options.askOverwrite = false;
  options.skipWhenAllLeftOut = true;
  // The write needs its folder, and the temp folder may not exist yet.
  base::makeFolder(modFileFunctions::Get_FolderPath(name));
  const modPlaylist::PlaylistWrite written = modPlaylist::Write_PlayList(paths, name, options);
  // Only a list the filter emptied is "left out"; a look-up or a write that failed says why.
  if (written.ratingsUnread) {
    modGeneral::Set_StatusText(QStringLiteral("Nothing to play: ") + written.reason + u'.');
  } else if (written.failed) {
    modGeneral::Set_StatusText(QStringLiteral("Nothing to play: could not write ") + name +
                               (written.reason.isEmpty() ? QString() : QStringLiteral(": ") + written.reason));
    // And as the failure of the command that asked for the play, logged.
    modGeneral::Report_Refusal(QStringLiteral("playlistForPlay"),
                               name + QStringLiteral(": ") +
                                   (written.reason.isEmpty() ? QStringLiteral("could not be written") : written.reason),
                               EIO, name);
  } else if (written.file.isEmpty()) {
    modGeneral::Set_StatusText(written.leftOut > 0 ? modPlaylist::AllLeftOutText()
                                                   : QStringLiteral("Could not write ") + name);
  }
  return written.file;
}

// Each call asks for a new name, so a caller has to keep the one it got for the write, the play
// and the count.
QString tempPlaylistName() {
  return modGeneral::Get_randomFile(app::RootFolder + QStringLiteral("temp/"), QStringLiteral("m3u"),
                                    QStringLiteral("vexoplayall_"));
}

}  // namespace

// Labels and patterns alternate, separated by "|". A new format needs both parts, or the pairs
// after it shift.
QString PlaylistFilter() {
  return QStringLiteral(
      "Playlist M3U(.m3u)|*.m3u|PLS(.pls)|*.pls|Text File(.txt)|*.txt|Web Page(.htm)|*.htm|Excel "
      "Spreadsheet(.xls)|*.xls|XML(.xml)|*.xml");
}

void ListView1_DblClick() {
  try {
    const QString file = modListview::Get_SelectedFile();
    if (file.isEmpty()) return;
    // A play that did not start is no play: no count, no history.
    if (!modGeneral::Play_File(file)) return;
    // Comes after Play_File because, with the embedded player, the count is tied to the play now
    // under way.
    modPlayCounts::countWhenHeard(modPlayCounts::Road::DoubleClick, file);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("ListView1_DblClick"), kForm, true);
  }
}

void cmdPlayAll_Click() {
  try {
    if (listedRows() < 1) return;
    const QString name = tempPlaylistName();
    // Fills modListview::DisplayedFiles, which the next line reads; without it the playlist would
    // hold the rows of an earlier call.
    modListview::Get_DisplayedFiles();
    if (playlistForPlay(modListview::DisplayedFiles, name).isEmpty()) return;
    if (!modGeneral::Play_File(name)) return;
    modGeneral::Set_StatusText(QStringLiteral("Playing All Listed Files"));
    // The playlist's name is enough: countWhenHeard reads the tracks back from the file, so the
    // file must still exist here.
    modPlayCounts::countWhenHeard(modPlayCounts::Road::PlayAll, name);
  } catch (...) {
    modGeneral::Report_Error(QStringLiteral("Error: cmdPlayAll_Click()"));
    vb::Err().Clear();
  }
}

void cmdPlaySelected_Click() {
  try {
    if (listedRows() < 1) return;
    const int n = modListview::Get_SelectedFiles();
    if (n == 0) return;
    // SelectedFiles counts from 1. One selected track is handed over as its own path, without a
    // temporary playlist; with three selected, the name is replaced below by that of a playlist of
    // three entries.
    QString played = modListview::SelectedFiles.value(1);
    if (n >= 2) {
      played = tempPlaylistName();
      if (playlistForPlay(modListview::SelectedFiles, played).isEmpty()) return;
    }
    if (!modGeneral::Play_File(played)) return;
    modPlayCounts::countWhenHeard(modPlayCounts::Road::PlaySelected, played);
  } catch (...) {
    modGeneral::Report_Error(QStringLiteral("cmdPlaySelected_Click()"));
    vb::Err().Clear();
  }
}

void mnuPlayFavs_Click() {
  try {
    // The favourites arrive in modDB::ResultFiles, whose entries start at 1, so an upper bound
    // below 1 means there are none.
    modDB::Get_Favorites();
    if (modTreeview::Get_UBound(modDB::ResultFiles) < 1) {
      modGeneral::Set_StatusText(QStringLiteral("No Favorites To Play."));
      return;
    }
    // Unlike Play All, this playlist is written to the user's playlist folder and not to temp/.
    // The play is not passed to modPlayCounts either.
    const QString name = modGeneral::Get_randomFile(app::UserPlaylistFolder, QStringLiteral("m3u"), QString());
    const QString written = playlistForPlay(modDB::ResultFiles, name);
    if (written.isEmpty() || !modGeneral::Play_File(written)) return;
    modGeneral::Set_StatusText(QStringLiteral("Playing Favorites"));
  } catch (...) {
    vb::Err().Clear();
  }
}

namespace {
// Queues each selected file that is there in Winamp; answers those Winamp took.
QStringList enqueueSelected() {
  QStringList queued;
  const int n = modListview::Get_SelectedFiles();
  // Winamp is called once per track, in the order of the selection. A file it did not take is
  // missing from the answer, so cmdEnqueue_Click cannot count it.
  for (int i = 1; i <= n; ++i) {
    const QString file = modListview::SelectedFiles.value(i);
    if (!modFileFunctions::FileExists(file)) continue;
    if (modFileFunctions::Enqueue_InWinamp(file)) queued << file;
    modGeneral::Set_StatusText(QStringLiteral("File Queued in Winamp."));
  }
  return queued;
}
}  // namespace

// Works in every player mode and drops the answer, so queuing from the menu counts no play, unlike
// cmdEnqueue_Click.
void mnuEnqueuetoWinamp_Click() {
  try {
    enqueueSelected();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuEnqueuetoWinamp_Click"), kForm, true);
  }
}

void cmdEnqueue_Click() {
  try {
    // Only Winamp has a queue: in the other modes nothing is queued, so nothing is played.
    if (app::settings.PlayerMode != 1) return;
    // A queue is a listing: of the tracks queued, only the selected one counts, as a list handed
    // over counts only the track it starts with.
    QStringList queued = enqueueSelected();
    const QString selected = modListview::selectionHolderFile();
    // When the selected track was not queued, because it is missing or Winamp did not take it, no
    // other track is counted in its place.
    if (!queued.contains(selected)) return;
    // countListingWhenHeard counts the first entry only. With A, B and C queued and B selected,
    // the list becomes B, A, C and the play goes to B.
    queued.removeAll(selected);
    queued.prepend(selected);
    modPlayCounts::countListingWhenHeard(modPlayCounts::Road::Enqueue, queued);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdEnqueue_Click"), kForm, true);
  }
}

// Goes to Winamp directly, so the player mode stays as it is and no play is counted.
void mnuPlayinWinamp_Click() {
  try {
    const QString file = modListview::Get_SelectedFile();
    if (modFileFunctions::FileExists(file)) modFileFunctions::Play_InWinamp(file);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuPlayinWinamp_Click"), kForm, true);
  }
}

void mnuWinampBookmark_Click() {
  try {
    const QString file = modListview::Get_SelectedFile();
    if (!modFileFunctions::FileExists(file)) return;
    modFileFunctions::Bookmark_InWinamp(file);
    modGeneral::Set_StatusText(QStringLiteral("Bookmarked File in Winamp"));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuWinampBookmark_Click"), kForm, true);
  }
}

void mnuPlayerMode_Click(int index) {
  try {
    // A player the settings could not keep is told, and the player in use stays.
    if (!modIni::WriteINI(QStringLiteral("options"), QStringLiteral("playermode"), QString::number(index)))
      vb::raise(vb::ErrPathFileAccess, modIni::LastWriteError(), modIni::IniFile);
    // Set only after the write succeeded, so the mode in memory and the one in the settings file
    // agree. Play_File reads it on its next call.
    app::settings.PlayerMode = index;
    // Stops the embedded player so that it does not sound along with the external one. Choosing
    // mode 0 lets a running play go on.
    if (index != 0)
      if (playback::PlayerPanel* panel = playback::panel()) panel->MediaPlayer1->stop();
    const QString name = modGeneral::PlayerName(index);
    if (!name.isEmpty()) modGeneral::Set_StatusText(name, 3);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuPlayerMode_Click"), kForm, true);
  }
}

// Tries the two usual folders in turn and stops at the first that holds Winamp. With
// SystemDriveRoot "C:/" the first path is "C:/program files/winamp/winamp.exe". Only the settings
// file is written; app::settings keeps its values.
void Setup_Winamp() {
  const QString first = modGeneral::SystemDriveRoot + QStringLiteral("program files/winamp/winamp.exe");
  const QString second = modGeneral::SystemDriveRoot + QStringLiteral("program files (x86)/winamp/winamp.exe");
  const QString options = QStringLiteral("options");
  // The path as found is stored, not the lower-case one searched for, since the two can differ on
  // a file system that tells case apart.
  QString found = modFileFunctions::findIgnoringCase(first);
  if (!found.isEmpty() && modFileFunctions::FileExists(found)) {
    modIni::WriteINI(options, QStringLiteral("winamppath"), found);
    // An empty run count marks a first start. Later starts refresh the path but keep the player
    // mode the user has chosen.
    if (modIni::GetINI(options, QStringLiteral("runcount")).isEmpty())
      modIni::WriteINI(options, QStringLiteral("playermode"), QStringLiteral("1"));
    return;
  }
  found = modFileFunctions::findIgnoringCase(second);
  if (!found.isEmpty() && modFileFunctions::FileExists(found)) {
    modIni::WriteINI(options, QStringLiteral("winamppath"), found);
    modIni::WriteINI(options, QStringLiteral("playermode"), QStringLiteral("1"));
  }
}

void mnuFileMRU_Click(const QString& path) {
  try {
    if (!modFileFunctions::FileExists(path)) return;
    if (!modGeneral::Play_File(path)) return;
    // A recent playlist is played as Open PlayList plays one.
    if (!media::isPlaylist(path)) modPlayCounts::countWhenHeard(modPlayCounts::Road::RecentFile, path);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuFileMRU_Click"), kForm, true);
  }
}

void mnuopenPlaylist_Click() {
  try {
    const QString chosen = modGeneral::CDOpen(QStringLiteral("Open Playlist."), PlaylistFilter(), app::UserPlaylistFolder);
    // An empty name means that nothing was chosen. A playlist opened here is played without being
    // counted.
    if (!chosen.isEmpty()) modGeneral::Play_File(chosen);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuOpenPlayList_Click"), kForm, true);
  }
}

void mnuopenPlaylistfolder_Click() {
  try {
    // The folder may not exist before the first playlist is saved, and there would be nothing to
    // open.
    base::makeFolder(app::UserPlaylistFolder);
    modFileFunctions::ExecuteFile(app::UserPlaylistFolder);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuopenPlaylistfolder_Click"), kForm, true);
  }
}

// The dialog suggests prefix, underscore and node name: prefix "mix" and node "Jazz" give
// "mix_Jazz". mnuSaveSelected_Click suggests the node name alone.
void mnuSaveListed_Click(const QString& selectedNodeName) {
  try {
    const QString name = modGeneral::CDSave(QStringLiteral("Save File As.."), PlaylistFilter(),
                                            app::RootFolder + QStringLiteral("playlists/") + app::UserName + u'/',
                                            app::settings.PlaylistPrefix + u'_' + selectedNodeName);
    if (name.isEmpty()) return;
    modPlaylist::Save_Listed(name);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSaveListed_Click"), kForm, true);
  }
}

void mnuSaveSelected_Click(const QString& selectedNodeName) {
  try {
    const QString name = modGeneral::CDSave(QStringLiteral("Save File As.."), PlaylistFilter(),
                                            app::RootFolder + QStringLiteral("playlists/") + app::UserName + u'/',
                                            selectedNodeName);
    if (name.isEmpty()) return;
    modPlaylist::Save_Selected(name);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuSaveSelected_Click"), kForm, true);
  }
}

void mnuUpdatePlaylists_Click() { modPlaylist::Update_PlayLists(app::UserPlaylistFolder); }

void mnuAssocaiteLyrics_Click() {
  try {
    const QString mp3 = modListview::Get_SelectedFile();
    if (mp3.isEmpty()) return;
    const QString chosen =
        modGeneral::CDOpen(QStringLiteral("Select Lyric File"), QStringLiteral("Lyric Files (.lrc)|*.lrc"), app::RootFolder);
    if (chosen.isEmpty()) return;
    const QString folder = app::RootFolder + QStringLiteral("lyrics/");
    const QString target = folder + modGeneral::LyricFileName(mp3);
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    const bool yes = ui::askYesNo(QStringLiteral("Do you want to Associate the lyrics file;") + crlf2 + chosen + crlf2 +
                                      QStringLiteral("with the Mp3 File; ") + crlf2 + mp3,
                                  QStringLiteral("Associate Lyric file"));
    // Lyrics already stored for the track are kept: nothing is moved, even after a yes.
    if (!yes || modFileFunctions::FileExists(target)) return;
    // Neither the rename nor the copy creates a missing folder, so it is made first.
    if (!base::makeFolder(folder)) vb::raise(vb::ErrPathNotFound, folder);
    // A file on another volume cannot be renamed there: it is copied, then removed.
    if (!QFile::rename(chosen, target)) {
      QFile::remove(target);  // an empty file of that name counts as missing
      if (!QFile::copy(chosen, target)) vb::raise(vb::ErrPathNotFound, target);
      // Reached only after a successful copy; a failed one raises first and leaves the chosen file
      // where it was.
      QFile::remove(chosen);
    }
    base::madeFile(target);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuAssocaiteLyrics_Click"), kForm, true);
  }
}

void mnuEditLyrics_Click() {
  try {
    // Looked up at each call and not taken from app::settings.
    const QString editor = modIni::GetINI(QStringLiteral("options"), QStringLiteral("lyriceditor"));
    modFileFunctions::ExecuteFileinApp(editor, modListview::Get_SelectedFile());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuEditLyrics_Click"), kForm, true);
  }
}

}  // namespace frmMainPlayback

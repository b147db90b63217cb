#pragma once
// The hand-over of every play to the player of the player mode, the look-up of the external
// players, and the commands of the main window that play tracks (the list's double click,
// Play All, Play Selected, Play Favourites, the Winamp commands, the player-mode menu, the
// recent files and playlists, the lyrics commands).

#include <QString>

namespace modGeneral {

// SystemDrive of the environment and "/" ("/" alone when the variable is missing): where the
// Winamp is looked for.
extern QString SystemDriveRoot;

// Plays the file (a track, an M3U or a PLS playlist) in the player of the player mode: 0 the
// embedded player, 1 Winamp, 2 the desktop's default player (the Windows Media Player mode);
// any other mode does nothing. True when the play was started or handed over; a track that is not
// there (or out of reach) starts nothing, and the status bar says why.
bool Play_File(const QString& file);
// Reads SystemDrive into SystemDriveRoot.
void Get_EnvironmentInfo();
// The Windows Media Player mode's hand-off: the file (a track or a playlist) goes to the desktop's
// default player for its type. False, after the critical box "Unable to play file in Windows
// Media Player, Path not found.", when the desktop has none (or the name is empty).
bool Play_InDefaultPlayer(const QString& file);
// The player's name for the status bar ("Internal Player", "Winamp", "W.M.P"); "" for others.
QString PlayerName(int mode);

}  // namespace modGeneral

namespace modFileFunctions {

// Winamp (the "winamppath" option) with the file; nothing while the option is empty. True when
// Winamp was started with the file.
bool Play_InWinamp(const QString& file);
// With "/ADD"; true when Winamp was started with the file.
bool Enqueue_InWinamp(const QString& file);
void Bookmark_InWinamp(const QString& file);  // with "/BOOKMARK"

}  // namespace modFileFunctions

// The main window's play and playlist commands without their windows.
namespace frmMainPlayback {

// The list's double click: plays the one selected row and records the play (recent files,
// play count, modified date, play history). Does nothing unless exactly one row is selected.
void ListView1_DblClick();
void cmdPlayAll_Click();
void cmdPlaySelected_Click();
void mnuPlayFavs_Click();
void cmdEnqueue_Click();
void mnuEnqueuetoWinamp_Click();
void mnuPlayinWinamp_Click();
void mnuWinampBookmark_Click();
// The settings' part of the player-mode menu: the mode is kept and written, the embedded
// player stopped for an external one, the status bar names the player.
void mnuPlayerMode_Click(int index);
// Looks for Winamp under SystemDriveRoot and makes it the player of the next start.
void Setup_Winamp();

// The recent files and recent playlists menus: plays the entry; a track counts its play once
// heard.
void mnuFileMRU_Click(const QString& path);
// Open PlayList: the chosen file is played.
void mnuopenPlaylist_Click();
void mnuopenPlaylistfolder_Click();
// Save Listed / Save Selected with the save dialog.
void mnuSaveListed_Click(const QString& selectedNodeName);
void mnuSaveSelected_Click(const QString& selectedNodeName);
void mnuUpdatePlaylists_Click();

// Associate Lyrics: the chosen lyrics file is moved to the name under which the selected
// track's lyrics are looked for in the program's lyrics folder.
void mnuAssocaiteLyrics_Click();
// Edit Lyrics: the "lyriceditor" program with the selected track.
void mnuEditLyrics_Click();

// The filter of the save and open dialogs.
QString PlaylistFilter();

}  // namespace frmMainPlayback

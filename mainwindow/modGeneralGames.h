#pragma once
// Games' own-music folders: the install folders the registry names, the station menus of The
// Sims, and the Counter-Strike and UT2004 exports.

#include <QString>
#include <QVector>

class QAction;

namespace modGeneral {

// The game folders (with a final "/" for the first two); empty when the key is missing.
QString Get_UT2004Dir();
QString Get_BFVietnamDir();
QString Get_SimCity4Dir();
QString Get_TheSimsDir();

// Captions (the station names) and data (their lower-case folder names) of the station items.
void Setup_SimsMenu(const QVector<QAction*>& items);
void Setup_Sims2Menu(const QVector<QAction*>& items);

// The keypad keys that play the exported tracks, in slot order.
QStringList CounterStrikeKeys();
// Copies up to 15 selected tracks into folder "valve/mymp3/" as 1.mp3 to 15.mp3 (renameFiles;
// without it the copies keep their names and no key lines are written), writes
// "cstrike/userconfig.cfg" binding a keypad key to each, and the key list to RootFolder
// "csreport.txt". sayInChat announces the track in the game's chat instead of the console.
void ExportToCS(const QString& folder, bool renameFiles, bool sayInChat);
// Puts the playlist file into the section "<name> StreamPlaylist" of the game's
// "system/uplaylists.ini": Current=0, bNeedSave=false and one Playlist= line per path, in place
// of the section's earlier lines. False when the file could not be written, with the file and
// why in why.
bool Write_UT2004Playlist(const QString& gameFolder, const QString& name, const QStringList& paths,
                          QString* why = nullptr);

}  // namespace modGeneral

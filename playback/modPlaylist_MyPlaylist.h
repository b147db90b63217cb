#pragma once
// The user's own playlists (the MyPlaylist lists): named lists of library tracks that follow
// each file by the CRC of its content, wherever the file now lies.
//
// A list file is UserPlaylistFolder + "myplaylist/" + name + ".txt", one entry a line: the
// track's library id, "|" and its CRC text ("12|3F4A"), or, in older files, the id alone. The
// section UserName + "_PlayLists" of "vexo.ini" holds one key per list: its name, with the
// list file's full path as the value. A list's tree node is "MyPlaylist\" + name.

#include <QString>
#include <QStringList>
#include <QVector>

namespace modPlaylist {

// The settings section of the current user's lists.
QString PlayListSection();

// Empty when name can be a list's name; otherwise the message that says why not. A name is
// refused when it holds "/", NUL or "=", starts with "[" or ";", or is "." or ".." (it would
// leave the list folder or break the settings line).
QString playListNameProblem(const QString& name);

// Enters the list in the settings section and adds its tree node; the file comes with the
// first entry. A refused name is said in a message and changes nothing (answers false); a
// settings file that cannot be written is reported and gets no node (answers false).
bool Create_New_PlayList(const QString& name);

// The entry of a library track: id, "|" and its CRC (computed and stored first when the
// library has none; empty when the file cannot be read). A file that cannot be read is no
// failure of the entry, which then finds the track by its library row: the file and the system's
// reason ("/m/a.mp3: Permission denied") go to unread.
QString playListEntry(int id, QStringList* unread = nullptr);

// The ids of the result list's selected rows, gathered afresh, in list order.
QVector<int> selectedTrackIds();
// The entries of those tracks, in the same order; unread as for playListEntry.
QStringList playListEntries(const QVector<int>& ids, QStringList* unread = nullptr);
// After the entries were added: the status bar (and the error log) say which files could not be
// read and that their entries were made all the same. Nothing when every file was read.
void tellUnreadEntries(const QStringList& unread);

// Appends the entries the list file does not hold yet, in their order, rewriting the file as a
// whole. "File Added to Playlist." when something was added; a file that cannot be written is
// reported and answers false (the old file stays).
bool addToMyPlaylist(const QStringList& entries, const QString& listFile);
bool AddtomyPlaylist(const QString& entry, const QString& listFile);

// Removes, for each id, the first line naming it: by its id part, or by the CRC the library row
// of that id has. Then shows the list again, as the file holds it (a file that cannot be
// written is reported and keeps its lines). A missing file changes nothing and shows nothing.
void removeFromMyPlaylist(const QVector<int>& ids, const QString& listFile);
void RemoveFromnyplaylist(int id, const QString& listFile);

// Shows the list's tracks in the result list, in the file's order: an entry with a CRC is
// found by its CRC (the first library row holding it), one without by its id; a line that is
// neither adds nothing. An empty or missing file empties the list: "No Files in myPlaylist.".
void Display_MyPlaylist(const QString& listFile);

// The list file of the selected tree node when it is one of the user's lists, else empty.
QString Get_SelectedPlayList();

// The list's name a node key names ("MyPlaylist\Rock" gives Rock); empty for other keys.
QString playListNameOfKey(const QString& key);

}  // namespace modPlaylist

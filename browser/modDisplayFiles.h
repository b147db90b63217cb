#pragma once
// The portable player in the browser: its folders as nodes under MyMp3Player in the category
// tree, and the files of a player folder in the result list.
//
// The player's node key is "MyMp3Player\" + its mount point (without the final "/") + "\";
// each folder below adds its name (keySegment) + "\", so "MyMp3Player\/media/stick\Music\Rock\"
// stands for /media/stick/Music/Rock/. A listed file's row key is "MyMp3Player|" + its path.

#include <QString>
#include <QStringList>

namespace modDisplayFiles {

// The player's sub-folders found by the last Load_DeviceTree, each with a final "/", in walk
// order (a folder before the folders in it), entries 1 to n; slot 0 stays empty.
extern QStringList DeviceFolders;

// The node key of the player mounted at root (a drive root with its final "/").
QString deviceNodeKey(const QString& root);
// The folder a player key names once its leading "MyMp3Player\" is removed (a plain path is
// taken as it is), with a final "/"; empty when it names no absolute path (the root node).
QString devicePathOfKey(const QString& key);

// Adds the player's node under MyMp3Player and one node per folder on it. Unreadable folders
// are passed over.
void Load_DeviceTree(const QString& folder);
// Appends every folder below folder (names starting with "." left out) to DeviceFolders,
// depth first, in name order.
void Scan_DeviceFolders(const QString& folder);
// Shows the files of the folder (a player key without "MyMp3Player\", or a path) in the
// result list: its own files first, then those of its sub-folders level by level, hidden
// ones left out. An error ends the listing silently.
void List_DeviceFiles(const QString& folder);
// The listing's columns "File", "Size" and "Type".
void Create_ListViewColumns();
// One row of the listing.
void Add_DeviceListItem(const QString& file, const QString& sizeText, const QString& type);

}  // namespace modDisplayFiles

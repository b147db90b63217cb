#pragma once
// The user's special folders, from the desktop's standard locations.

#include <QString>

namespace modSpecialFolders {

// Identifiers of the folders callers ask for (the classic shell numbers).
enum FolderId : int { Desktop = 0, MyDocuments = 5, MyMusic = 13, MyVideo = 14, MyPictures = 39 };

// The folder without a final "/", or empty text when the desktop has none.
QString Get_SpecialFolder(int folderId);
QString Get_MyDocumentsFolder();

}  // namespace modSpecialFolders

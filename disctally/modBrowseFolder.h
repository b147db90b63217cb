#pragma once
// disctally's file test, folder picker and opener.

#include <QString>

namespace disctally::modBrowseFolder {

// True for a visible regular file (its name not beginning with "."), empty ones included;
// folders, hidden files and an empty path give false.
bool FileExists(const QString& path);
// The chosen folder with a trailing "/", or the empty text when cancelled.
QString Browse_Folder(const QString& title);
// Opens a file, folder or web address with the program associated with it.
void ExecuteFile(const QString& target);

}  // namespace disctally::modBrowseFolder

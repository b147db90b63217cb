#pragma once
// The folder picker of the copy and move operations, which opens at the last folder used, and
// the making of a whole folder path.

#include <QString>

namespace modBrowseFolder2Xp {

// The folder the picker opens at; the start-up sets it to the program folder, copies and
// moves to the folder chosen.
extern QString BrowseStartFolder;

// The chosen folder with a final "/" ("/" itself unchanged), or empty text when cancelled.
// The flags are the callers' picker flags; the dialogs of this system need none of them.
QString BrowseForFolder(const QString& title, int flags = 0);

// Makes every missing folder of the path. The path gets a final "/" (the caller's text keeps
// it). False, after the warning "Could not Create Destination Folder.", when a folder cannot
// be made; the folders made so far stay.
bool Make_FolderPath(QString& path);

}  // namespace modBrowseFolder2Xp

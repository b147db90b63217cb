#pragma once
// The clean-up of the folder scan: rows of vanished files go, missing CRCs are filled in.

#include <QString>
#include <QStringList>

namespace modDB {

// Deletes the rows whose file is missing or empty (their statistics rows go with them) and,
// with "usecrc" on, stores the CRC of every existing file whose row has none. Rows of files
// under a configured music folder that does not exist (an unmounted disk) are kept.
// Failures reach the caller.
void CleanUp_Database();

// The configured music folders ("Musicfolders", "folder 0" to "folder 5") that do not exist,
// each ending with "/".
QStringList offlineMusicFolders();
// True when the file lies under one of the folders.
bool isUnderFolder(const QString& file, const QStringList& folders);

}  // namespace modDB

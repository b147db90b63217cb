#pragma once
// The plain folder picker for settings and destinations.

#include <QString>

namespace modBrowseFolder {

// The chosen folder with a final "/" ("/" itself unchanged), or empty text when cancelled.
QString Browse_Folder(const QString& title);

// A picker's answer in the form the callers take: NULs removed, blanks trimmed, a final "/"
// added; "/" unchanged; empty for nothing chosen or a path that is not an absolute one.
QString pickedFolder(const QString& chosen);

}  // namespace modBrowseFolder

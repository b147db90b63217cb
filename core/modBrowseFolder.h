#pragma once
// The plain folder picker for settings and destinations.

#include <QString>

class QObject;

namespace modBrowseFolder {

// The chosen folder with a final "/" ("/" itself unchanged), or empty text when cancelled.
QString Browse_Folder(const QString& title);

// The picker of the companions: opens with startFolder selected; the chosen folder with a final
// "/" ("/" itself unchanged), or the empty text when cancelled. The dialogs layer parents the
// picker to the program's window; owner names the window asking, for callers that keep it.
QString BrowseForFolder(const QString& startFolder, const QObject* owner, const QString& title);

// A picker's answer in the form the callers take: NULs removed, blanks trimmed, a final "/"
// added; "/" unchanged; empty for nothing chosen or a path that is not an absolute one.
QString pickedFolder(const QString& chosen);

}  // namespace modBrowseFolder

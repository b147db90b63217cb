/*
 * Both pickers show the same dialog, one opening at the home folder and one at the caller's, and
 * pass its answer through pickedFolder.
 */
#include "core/modBrowseFolder.h"

#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"

#include <QDir>

namespace modBrowseFolder {

QString pickedFolder(const QString& chosen) {
  const QString path = modGeneral::Clean_FileName(chosen);
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
  // "/music" becomes "/music/"; the test keeps "/" from becoming "//".
  return path.endsWith(u'/') ? path : path + u'/';
}

QString Browse_Folder(const QString& title) {
  return pickedFolder(ui::dialogs().pickFolder(title, QDir::homePath()));
}

QString BrowseForFolder(const QString& startFolder, const QObject*, const QString& title) {
  return pickedFolder(ui::dialogs().pickFolder(title, startFolder));
}

}  // namespace modBrowseFolder

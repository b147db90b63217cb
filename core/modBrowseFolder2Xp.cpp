/*
 * Picks a destination folder, opening at the shared BrowseStartFolder, and builds a path's missing
 * folders from the top down.
 */
#include "core/modBrowseFolder2Xp.h"
#include "platform/base/FileWrite.h"

#include "core/modBrowseFolder.h"
#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace modBrowseFolder2Xp {

QString BrowseStartFolder;

QString BrowseForFolder(const QString& title, int flags) {
  return modBrowseFolder::pickedFolder(ui::dialogs().pickFolder(title, BrowseStartFolder));
}

bool Make_FolderPath(QString& path) {
  if (!path.endsWith(u'/')) path += u'/';
  auto failed = [] {
    ui::msgBox(QStringLiteral("Could not Create Destination Folder."), modGeneral::ProgramTitle(), ui::Icon::Warning);
    return false;
  };
  if (!QDir::isAbsolutePath(path)) return failed();

  // Walk back to the deepest part of the path that exists, then make each folder below it.
  QStringList missing;
  // Without the final "/", absolutePath steps to the parent; with it, the walk would first yield
  // the same folder.
  QString probe = QDir::cleanPath(path);
  while (!QFileInfo::exists(probe)) {
    QCoreApplication::processEvents();
    // Parents go in front: with only "/a" there, "/a/b/c" gives "/a/b", then "/a/b/c".
    missing.prepend(probe);
    probe = QFileInfo(probe).absolutePath();
  }
  for (const QString& folder : missing)
    if (!QDir().mkdir(folder)) return failed();
    else base::madeFile(folder);
  // A plain file at the path also ends the walk, so this asks for a folder.
  return QFileInfo(path).isDir() || failed();
}

}  // namespace modBrowseFolder2Xp

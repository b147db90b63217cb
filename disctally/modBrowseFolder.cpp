/*
 * Answers the file test from QFileInfo, read anew at each call, and hands the folder picker and
 * the opener on to the core modules of the program.
 */
#include "disctally/modBrowseFolder.h"

#include "core/modBrowseFolder.h"
#include "core/modFileFunctions.h"

#include <QFileInfo>

namespace disctally::modBrowseFolder {

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.isFile() && !info.fileName().startsWith(u'.');
}

QString Browse_Folder(const QString& title) { return ::modBrowseFolder::Browse_Folder(title); }

void ExecuteFile(const QString& target) { modFileFunctions::ExecuteFile(target); }

}  // namespace disctally::modBrowseFolder

#include "core/modFileFunctions.h"

#include <QFileInfo>

namespace modFileFunctions {

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && info.isFile() && !info.isHidden() && info.size() > 0;
}

bool FolderExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (path.endsWith(u'/')) return info.isDir() && info.isReadable() && info.isExecutable();
  return info.exists();
}

}  // namespace modFileFunctions

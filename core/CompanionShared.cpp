/*
 * Tests whether a path names a visible file or a folder holding one, and builds the settings and
 * log paths by plain appending to app::RootFolder, which must therefore already be set and end in
 * "/".
 */
#include "core/CompanionShared.h"

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "platform/base/FileWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace companion {

namespace {
bool isVisibleFile(const QFileInfo& info) { return info.isFile() && !info.fileName().startsWith(u'.'); }
}  // namespace

bool passesExistenceTest(const QString& path) {
  if (path.isEmpty()) return false;
  if (!path.endsWith(u'/')) return isVisibleFile(QFileInfo(path));
  // Listed without a name filter, so a "*" or "?" in the folder's name stays literal.
  QDirIterator it(path, QDir::Files | QDir::System);
  // The first visible file settles it, so a long folder is not read to its end; files in
  // subfolders do not count, since the iterator is not told to descend.
  while (it.hasNext()) {
    it.next();
    if (isVisibleFile(it.fileInfo())) return true;
  }
  return false;
}

QString useSettingsFile(const QString& fileName) {
  const QString file = app::RootFolder + fileName;
  ::modIni::UseINIFile(file);
  return file;
}

void openErrorLog() {
  base::makeFolder(app::RootFolder + QStringLiteral("logs"));
  modLog::OpenErrorLogFile(false);
}

}  // namespace companion

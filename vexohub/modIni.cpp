/*
 * Reads the version afresh on each call, so app::RootFolder must be set beforehand; the file name
 * is appended to it directly, without checking for a trailing slash.
 */
#include "vexohub/modIni.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"

namespace vexohub::modIni {

namespace {
const QString kFileName = QStringLiteral("vexover.ini");
}

QString Get_Version(const QString& programFolder) {
  const QString version = ini::read(app::RootFolder + kFileName, QStringLiteral("vexo"), QStringLiteral("version"));
  if (!version.isEmpty() || programFolder.isEmpty()) return version;
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  return ini::read(folder + kFileName, QStringLiteral("vexo"), QStringLiteral("version"));
}

}  // namespace vexohub::modIni

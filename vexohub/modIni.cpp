#include "vexohub/modIni.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"

namespace vexohub::modIni {

namespace {
const QString kFileName = QStringLiteral("vexover.ini");
}

QString GetINI(const QString& section, const QString& key, const QString& file) {
  return ini::read(file.isEmpty() ? app::RootFolder + kFileName : file, section, key);
}

QString Get_Version(const QString& programFolder) {
  const QString version = GetINI(QStringLiteral("vexo"), QStringLiteral("version"));
  if (!version.isEmpty() || programFolder.isEmpty()) return version;
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  return GetINI(QStringLiteral("vexo"), QStringLiteral("version"), folder + kFileName);
}

}  // namespace vexohub::modIni

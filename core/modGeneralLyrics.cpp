#include "core/modGeneralLyrics.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"

namespace modGeneral {

QString Get_LyricFile(const QString& mp3Path, const QString& folder) {
  QString name = modFileFunctions::Get_FileName(mp3Path);
  if (name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) name.chop(4);
  name += QStringLiteral(".lrc");

  QStringList candidates{modFileFunctions::Get_FolderPath(mp3Path) + name};
  if (!folder.isEmpty()) candidates << (folder.endsWith(u'/') ? folder : folder + u'/') + name;
  candidates << app::RootFolder + QStringLiteral("lyrics/") + name;
  for (const QString& candidate : std::as_const(candidates)) {
    const QString real = modFileFunctions::findIgnoringCase(candidate);
    if (!real.isEmpty() && modFileFunctions::FileExists(real)) return real;
  }
  return {};
}

}  // namespace modGeneral

#include "core/modGeneralLyrics.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"

namespace modGeneral {

QString LyricFileName(const QString& mp3Path) {
  QString name = modFileFunctions::Get_FileName(mp3Path);
  if (name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) name.chop(4);
  return name + QStringLiteral(".lrc");
}

QString Get_LyricFile(const QString& mp3Path, const QString& folder) {
  const QString name = LyricFileName(mp3Path);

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

#include "core/modGeneralLyrics.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "core/modFileFunctions.h"

#include <QDateTime>
#include <QFileInfo>

namespace modGeneral {

QString LyricFileName(const QString& mp3Path) {
  QString name = modFileFunctions::Get_FileName(mp3Path);
  if (name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) name.chop(4);
  return name + QStringLiteral(".lrc");
}

QString Get_LyricFile(const QString& mp3Path, const QString& folder) {
  const QString name = LyricFileName(mp3Path);

  QStringList candidates{modFileFunctions::Get_FolderPath(mp3Path) + name};
  for (const QString& extra : {folder, VersepadLyricFolder()})
    if (!extra.isEmpty()) candidates << (extra.endsWith(u'/') ? extra : extra + u'/') + name;
  candidates << app::RootFolder + QStringLiteral("lyrics/") + name;
  for (const QString& candidate : std::as_const(candidates)) {
    const QString real = modFileFunctions::findIgnoringCase(candidate);
    if (!real.isEmpty() && modFileFunctions::FileExists(real)) return real;
  }
  return {};
}

QString VersepadLyricFolder() {
  // Read again only when the file changed: a rescan asks once per track.
  thread_local QString file, folder;
  thread_local QDateTime modified;
  thread_local qint64 size = -1;
  const QString current = app::RootFolder + QStringLiteral("vexolyriceditor.ini");
  const QFileInfo info(current);
  const bool exists = info.exists();  // asked once: a missing file is looked for at every ask
  const QDateTime stamp = exists ? info.lastModified() : QDateTime();
  const qint64 bytes = exists ? info.size() : -1;
  if (current != file || stamp != modified || bytes != size) {
    file = current;
    modified = stamp;
    size = bytes;
    folder = bytes < 0 ? QString() : ini::read(current, QStringLiteral("options"), QStringLiteral("lyricfolder"));
  }
  return folder;
}

}  // namespace modGeneral

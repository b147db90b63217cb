#include "core/modGeneralLyrics.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "core/modFileFunctions.h"

#include <QFile>

#include <sys/stat.h>
#include <ctime>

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
  // Read again only when the file changed: a rescan asks once per track. One plain look at the
  // file: its time is compared as the system gives it, with no turn through local time.
  thread_local QString file, folder;
  thread_local timespec modified{};
  thread_local qint64 size = -1;
  const QString current = app::RootFolder + QStringLiteral("vexolyriceditor.ini");
  // Asked once: a missing file is looked for at every ask.
  struct stat info {};
  const bool exists = ::stat(QFile::encodeName(current).constData(), &info) == 0;
  const timespec stamp = exists ? info.st_mtim : timespec{};
  const qint64 bytes = exists ? static_cast<qint64>(info.st_size) : -1;
  if (current != file || stamp.tv_sec != modified.tv_sec || stamp.tv_nsec != modified.tv_nsec || bytes != size) {
    file = current;
    modified = stamp;
    size = bytes;
    folder = bytes < 0 ? QString() : ini::read(current, QStringLiteral("options"), QStringLiteral("lyricfolder"));
  }
  return folder;
}

}  // namespace modGeneral

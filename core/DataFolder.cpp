/*
 * Works out where the suite's shipped files and its library lie, and words the messages for a
 * library that cannot be used. libraryPath reads two values from the settings and hands them to
 * libraryPathFrom, which decides by comparing cleaned paths as text and looks at the disk only to
 * choose between a moved library's old and new place. libraryStoredValue goes the other way, from
 * a path to the value to store. RootFolder must be set, with its final "/", before the functions
 * that build on it are called.
 */
#include "core/DataFolder.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace app {

namespace {

QString& programFolderOverride() {
  // Made at the first call, so it does not depend on the order in which static objects are set up;
  // while empty, the real program folder counts.
  static QString folder;
  return folder;
}

QString withSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// A library file counts only when it is there and not empty, as vexo2's own test has it.
bool holdsLibrary(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

// The path below folder (both clean and absolute), or the empty text when it lies outside.
QString below(const QString& path, const QString& folder) {
  // The "/" added to the folder keeps "/data2/a.mdb" from counting as inside "/data", and cleaning
  // first keeps "/data/../a.mdb" out too. The folder itself is not below itself.
  const QString clean = QDir::cleanPath(path);
  const QString base = withSlash(QDir::cleanPath(folder));
  return clean.startsWith(base) && clean.size() > base.size() ? clean.mid(base.size()) : QString();
}

}  // namespace

QString programFolder() {
  const QString& given = programFolderOverride();
  return withSlash(given.isEmpty() ? QCoreApplication::applicationDirPath() : given);
}

void setProgramFolderForTests(const QString& folder) { programFolderOverride() = folder; }

QString runtimeFile(const QString& relative) {
  const QString own = RootFolder + relative;
  if (QFileInfo::exists(own)) return own;
  const QString beside = programFolder() + relative;
  if (QFileInfo::exists(beside)) return beside;
  return own;
}

QString programFile(const QString& name) { return programFolder() + name; }

QString defaultLibraryPath(const QString& dataFolder) { return withSlash(dataFolder) + QStringLiteral("db/vexodb.mdb"); }

QString libraryFolderKey() { return QStringLiteral("datafolder"); }

QString libraryPathFrom(const QString& stored, const QString& dataFolder, const QString& writtenIn) {
  const QString value = stored.trimmed();
  if (value.isEmpty()) return defaultLibraryPath(dataFolder);
  // Cleaning resolves "..", so a relative value such as "../shared/a.mdb" may name a library
  // outside the data folder.
  if (QDir::isRelativePath(value)) return QDir::cleanPath(withSlash(dataFolder) + value);
  const QString named = QDir::cleanPath(value);
  if (!below(named, dataFolder).isEmpty()) return named;
  // Only a value the programs wrote in another data folder (the folder stored beside it) is that
  // folder's old place; a value with no folder beside it is one the user wrote, the library named.
  const QString origin = writtenIn.trimmed();
  const bool moved = !origin.isEmpty() && QDir::cleanPath(origin) != QDir::cleanPath(dataFolder);
  // With "/old/db/a.mdb" stored, "/old/" beside it and "/new/" as the data folder, tail is
  // "db/a.mdb" and own becomes "/new/db/a.mdb".
  const QString tail = moved ? below(named, origin) : QString();
  if (tail.isEmpty()) return named;
  // The data folder's own copy of what the old one held; the old one only when this has none.
  const QString own = QDir::cleanPath(withSlash(dataFolder) + tail);
  // When neither place holds a non-empty file the answer is the new one, so a library made
  // afterwards lands in the current data folder.
  return holdsLibrary(own) || !holdsLibrary(named) ? own : named;
}

QString libraryStoredValue(const QString& path, const QString& dataFolder) {
  const QString inside = below(path, dataFolder);
  return inside.isEmpty() ? QDir::cleanPath(path) : inside;
}

bool libraryNamed(const QString& library) {
  // Both sides are cleaned, so another spelling of the default path is not taken for a named
  // library; symbolic links are not resolved.
  return QDir::cleanPath(library) != QDir::cleanPath(defaultLibraryPath(RootFolder));
}

bool libraryFolderExists(const QString& library) { return QFileInfo(QFileInfo(library).absolutePath()).isDir(); }

QString libraryNotThereText(const QString& library) {
  const QString where = QStringLiteral(", named by \"database\" under [options] in ") +
                        QDir::toNativeSeparators(RootFolder + QStringLiteral("vexo.ini"));
  QString text = QStringLiteral("The library ") + QDir::toNativeSeparators(library) + where + QStringLiteral(", is not there");
  if (!libraryFolderExists(library))
    text += QStringLiteral(": its folder ") + QDir::toNativeSeparators(QFileInfo(library).absolutePath()) +
            QStringLiteral(" does not exist either");
  return text + u'.';
}

QString libraryNotAFileText(const QString& library, const QString& program) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes as a file; a path that cannot
  // be examined gives the empty text, just as a missing one does.
  if (library.isEmpty() || ::stat(QFile::encodeName(library).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  const QString what = S_ISDIR(st.st_mode)    ? QStringLiteral("a folder")
                       : S_ISFIFO(st.st_mode) ? QStringLiteral("a named pipe")
                       : S_ISSOCK(st.st_mode) ? QStringLiteral("a socket")
                                              : QStringLiteral("a device");
  const QString that = S_ISDIR(st.st_mode) ? QStringLiteral("that folder") : QStringLiteral("it");
  return QStringLiteral("Where the library file ") + QDir::toNativeSeparators(library) +
         QStringLiteral(" should be, there is ") + what + QStringLiteral(", not a library file. Nothing was changed. Move or "
                                                                        "rename ") +
         that + QStringLiteral(", or name another library by \"database\" "
                               "under [options] in ") +
         QDir::toNativeSeparators(RootFolder + QStringLiteral("vexo.ini")) + QStringLiteral(", then start ") + program +
         QStringLiteral(" again.");
}

QString libraryPath() {
  const QString settings = RootFolder + QStringLiteral("vexo.ini");
  // ini::read also sees values still held in memory by HeldWrites, and gives the empty text for a
  // missing key, which leads to the default library.
  return libraryPathFrom(ini::read(settings, QStringLiteral("options"), QStringLiteral("database")), RootFolder,
                         ini::read(settings, QStringLiteral("options"), libraryFolderKey()));
}

}  // namespace app

#include "core/DataFolder.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

QString& programFolderOverride() {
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

QString libraryPathFrom(const QString& stored, const QString& dataFolder) {
  const QString value = stored.trimmed();
  if (value.isEmpty()) return defaultLibraryPath(dataFolder);
  if (QDir::isRelativePath(value)) return QDir::cleanPath(withSlash(dataFolder) + value);
  if (!below(value, dataFolder).isEmpty()) return QDir::cleanPath(value);
  // A library kept elsewhere on purpose is used until the data folder has one of its own; a
  // copied or moved data folder that still names its old place has one, and that one is its.
  const QString own = defaultLibraryPath(dataFolder);
  return holdsLibrary(own) ? own : QDir::cleanPath(value);
}

QString libraryStoredValue(const QString& path, const QString& dataFolder) {
  const QString inside = below(path, dataFolder);
  return inside.isEmpty() ? QDir::cleanPath(path) : inside;
}

QString libraryPath() {
  const QString stored = ini::read(RootFolder + QStringLiteral("vexo.ini"), QStringLiteral("options"),
                                   QStringLiteral("database"));
  return libraryPathFrom(stored, RootFolder);
}

}  // namespace app

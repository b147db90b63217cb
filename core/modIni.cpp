#include "core/modIni.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"

#include <QFile>

namespace modIni {

QString IniFile;
QVector<IniKeyValue> INISection;

namespace {
bool initialised = false;
QString fileOrDefault(const QString& file) {
  if (!file.isEmpty()) return file;
  return IniFile.isEmpty() ? app::RootFolder + QStringLiteral("vexo.ini") : IniFile;
}
}  // namespace

QString GetINI(const QString& section, const QString& key, const QString& file) {
  if (!initialised) return {};
  return ini::read(fileOrDefault(file), section, key);
}

void WriteINI(const QString& section, const QString& key, const QString& value, const QString& file) {
  ini::write(fileOrDefault(file), section, key, value);
}

bool WriteINIKeys(const QString& section, const QVector<IniKeyValue>& values, const QString& file) {
  QList<ini::Entry> entries;
  entries.reserve(values.size());
  for (const IniKeyValue& v : values) entries.append({section, v.key, v.value});
  return ini::writeAll(fileOrDefault(file), entries);
}

int GetINISection(const QString& section) {
  const QStringList names = ini::keys(IniFile, section);
  if (names.isEmpty()) return 0;
  QVector<IniKeyValue> entries(1);
  for (const QString& name : names) entries.append({name, GetINI(section, name)});
  INISection = entries;
  return static_cast<int>(names.size());
}

void InitINI() {
  initialised = true;
  IniFile = app::RootFolder + QStringLiteral("vexo.ini");
  BackupINI();
}

void UseINIFile(const QString& file) {
  initialised = true;
  IniFile = file;
}

void BackupINI() { CopyINIFile(IniFile, app::RootFolder + QStringLiteral("vexo.ini.bak")); }

void CopyINIFile(const QString& file, const QString& copy) {
  if (!QFile::exists(file)) return;
  // A copy that already holds the same bytes is left as it is: each start backs the settings up,
  // and a copy written to disk costs more than the rest of a start's settings work.
  QFile current(file), kept(copy);
  if (current.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly) && current.size() == kept.size() &&
      current.readAll() == kept.readAll())
    return;
  current.close();
  kept.close();
  const QString fresh = copy + QStringLiteral(".new");
  QFile::remove(fresh);
  if (!QFile::copy(file, fresh)) return;
  QFile::remove(copy);
  QFile::rename(fresh, copy);
}

void resetForTests() {
  initialised = false;
  IniFile.clear();
  INISection.clear();
}

}  // namespace modIni

#include "core/modIni.h"
#include "platform/base/FileWrite.h"

#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "platform/base/VbError.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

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

bool WriteINI(const QString& section, const QString& key, const QString& value, const QString& file) {
  return ini::write(fileOrDefault(file), section, key, value);
}

QString LastWriteError() { return ini::lastWriteError(); }

bool WriteINIKeys(const QString& section, const QVector<IniKeyValue>& values, const QString& file) {
  QList<ini::Entry> entries;
  entries.reserve(values.size());
  for (const IniKeyValue& v : values) entries.append({section, v.key, v.value});
  return ini::writeAll(fileOrDefault(file), entries);
}

namespace {
[[noreturn]] void raiseNotStored(const QString& file) {
  const QString place = fileOrDefault(file);
  vb::raise(vb::ErrPathFileAccess, place + QStringLiteral(": ") + LastWriteError(), place);
}
}  // namespace

void StoreINI(const QString& section, const QString& key, const QString& value, const QString& file) {
  if (!WriteINI(section, key, value, file)) raiseNotStored(file);
}

void StoreINIKeys(const QString& section, const QVector<IniKeyValue>& values, const QString& file) {
  if (!WriteINIKeys(section, values, file)) raiseNotStored(file);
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

namespace {

bool sameBytes(const QString& a, const QString& b) {
  QFile first(a), second(b);
  if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size()) return false;
  constexpr qint64 kChunk = 1 << 20;
  while (!first.atEnd()) {
    const QByteArray x = first.read(kChunk), y = second.read(kChunk);
    if (x.isEmpty() || x != y) return false;
  }
  return second.atEnd();
}

}  // namespace

void CopyINIFile(const QString& file, const QString& copy) {
  struct stat source {}, kept {};
  if (::stat(QFile::encodeName(file).constData(), &source) != 0 || !S_ISREG(source.st_mode)) return;
  // Each start backs the settings up, and reading a big settings file and its copy to compare
  // them would cost more than the rest of the start's settings work. So the copy takes the
  // file's modification time, and a copy of the same size and time is the file as it stands:
  // any change since would have given the file a later time. Only while that time is within a
  // step of the file system's clock, where a change might keep it, are the bytes compared.
  if (::stat(QFile::encodeName(copy).constData(), &kept) == 0 && kept.st_size == source.st_size &&
      kept.st_mtim.tv_sec == source.st_mtim.tv_sec && kept.st_mtim.tv_nsec == source.st_mtim.tv_nsec &&
      (source.st_mtim.tv_sec + 2 < ::time(nullptr) || sameBytes(file, copy)))
    return;
  const QString fresh = copy + QStringLiteral(".new");
  QFile::remove(fresh);
  if (!QFile::copy(file, fresh)) return;
  const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  ::utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0);
  base::madeFile(fresh);
  QFile::remove(copy);
  QFile::rename(fresh, copy);
}

void resetForTests() {
  initialised = false;
  IniFile.clear();
  INISection.clear();
}

}  // namespace modIni

#pragma once
// vexo2's settings: "vexo.ini" in the program folder unless another INI file is named.

#include <QString>
#include <QVector>

namespace modIni {

struct IniKeyValue {
  QString key;
  QString value;
};

// Full path of the settings file, set by InitINI.
extern QString IniFile;
// 1-based (slot 0 empty), refilled by GetINISection when the section has keys.
extern QVector<IniKeyValue> INISection;

// Empty text before InitINI has run, and when the file, section or key is missing.
QString GetINI(const QString& section, const QString& key, const QString& file = QString());
// False when the value was not written (the error log says why; the file is left as it was).
bool WriteINI(const QString& section, const QString& key, const QString& value, const QString& file = QString());
// Why the last WriteINI or WriteINIKeys of this thread that answered false did not happen.
QString LastWriteError();
// Several keys of one section, each written as WriteINI writes it, with one read and one write of
// the file. False when the file could not be written (it is then left as it was).
bool WriteINIKeys(const QString& section, const QVector<IniKeyValue>& values, const QString& file = QString());
// For a command the user started: WriteINI and WriteINIKeys, where a value not stored is a failure
// (ErrPathFileAccess) naming the settings file and the reason, for the command road to tell.
void StoreINI(const QString& section, const QString& key, const QString& value, const QString& file = QString());
void StoreINIKeys(const QString& section, const QVector<IniKeyValue>& values, const QString& file = QString());
// Fills INISection 1..n with the section's keys of IniFile in file order; a missing or empty
// section answers 0 and leaves INISection as it was.
int GetINISection(const QString& section);
void InitINI();
// For the companions: the engine reads and writes the given settings file (no backup copy).
void UseINIFile(const QString& file);
void BackupINI();
// Replaces copy with a copy of file, never leaving half a copy; nothing when file is missing or
// cannot be read.
void CopyINIFile(const QString& file, const QString& copy);

// For tests: back to the state before InitINI.
void resetForTests();

}  // namespace modIni

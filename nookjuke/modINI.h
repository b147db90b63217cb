#pragma once
// nookjuke's settings file, "nookjuke.ini" in the program folder: read here, written through
// core's writer (core/modIni.h), which InitINI points at the same file.

#include <QString>

namespace nookjuke::modINI {

extern QString IniFile;

void InitINI();
// The key's value whole, or the empty text when the file, section or key is missing.
QString GetINI(const QString& section, const QString& key);

}  // namespace nookjuke::modINI

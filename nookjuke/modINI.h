#pragma once
// nookjuke's settings file, "nookjuke.ini" in the program folder, read and written through
// core's INI engine (core/modIni.h), which InitINI points at it.

#include <QString>

namespace nookjuke::modINI {

extern QString IniFile;

void InitINI();

}  // namespace nookjuke::modINI

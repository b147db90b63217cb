#pragma once
// padbank's settings file, "SoundBoard.ini" in the program folder, read and written through
// core's INI engine (core/modIni.h). Each start keeps a copy of the file as it was.

#include <QString>

namespace padbank::modINI {

// The settings file's full path, set by InitINI.
extern QString IniFile;

// Points the engine at RootFolder + "SoundBoard.ini" and replaces "SoundBoard.bak" with a copy
// of it; without a settings file (the first start) no copy is made and nothing is said.
void InitINI();

}  // namespace padbank::modINI

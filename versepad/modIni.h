#pragma once
// versepad's settings file, "vexolyriceditor.ini" in the program folder, through core's INI
// engine (core/modIni.h).

namespace versepad::modIni {

// Points the engine at RootFolder + "vexolyriceditor.ini"; no backup copy is made.
void InitINI();

}  // namespace versepad::modIni

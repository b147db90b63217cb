/*
 * Gives the shared companion code the name of versepad's settings file.
 */
#include "versepad/modIni.h"

#include "core/CompanionShared.h"

namespace versepad::modIni {

void InitINI() { companion::useSettingsFile(QStringLiteral("vexolyriceditor.ini")); }

}  // namespace versepad::modIni

/*
 * Selects nookjuke's settings file and keeps the path that call answers.
 */
#include "nookjuke/modINI.h"

#include "core/CompanionShared.h"

namespace nookjuke::modINI {

QString IniFile;

void InitINI() { IniFile = companion::useSettingsFile(QStringLiteral("nookjuke.ini")); }

}  // namespace nookjuke::modINI

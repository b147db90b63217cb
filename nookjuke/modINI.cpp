#include "nookjuke/modINI.h"

#include "core/CompanionShared.h"

namespace nookjuke::modINI {

QString IniFile;

void InitINI() { IniFile = companion::useSettingsFile(QStringLiteral("nookjuke.ini")); }

QString GetINI(const QString& section, const QString& key) { return companion::readSetting(section, key); }

}  // namespace nookjuke::modINI

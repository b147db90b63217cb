/*
 * Selects the settings file, then backs it up; the path must be set first because the copy uses
 * it.
 */
#include "padbank/modINI.h"

#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "core/modIni.h"

namespace padbank::modINI {

QString IniFile;

void InitINI() {
  IniFile = companion::useSettingsFile(QStringLiteral("SoundBoard.ini"));
  ::modIni::CopyINIFile(IniFile, app::RootFolder + QStringLiteral("SoundBoard.bak"));
}

}  // namespace padbank::modINI

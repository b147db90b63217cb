#include "padbank/modINI.h"

#include "core/AppGlobals.h"
#include "core/modIni.h"

namespace padbank::modINI {

QString IniFile;

void InitINI() {
  IniFile = app::RootFolder + QStringLiteral("SoundBoard.ini");
  ::modIni::UseINIFile(IniFile);
  ::modIni::CopyINIFile(IniFile, app::RootFolder + QStringLiteral("SoundBoard.bak"));
}

QString GetINI(const QString& section, const QString& key) { return ::modIni::GetINI(section, key, IniFile); }

}  // namespace padbank::modINI

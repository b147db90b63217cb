#include "versepad/modIni.h"

#include "core/AppGlobals.h"
#include "core/modIni.h"

namespace versepad::modIni {

void InitINI() { ::modIni::UseINIFile(app::RootFolder + QStringLiteral("vexolyriceditor.ini")); }

}  // namespace versepad::modIni

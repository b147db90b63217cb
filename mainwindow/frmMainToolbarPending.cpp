// Temporary stand-ins for commands other work provides; each goes when its provider is merged.

#include "mainwindow/frmMain.h"

#include "core/modGeneral.h"

#include <QString>

namespace modLiveUpdate {
QString UpdateServer() { return modGeneral::DefaultWebsite(); }
}  // namespace modLiveUpdate

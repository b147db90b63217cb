// nookjuke: plays playlists from the notification area.

#include "core/AppGlobals.h"
#include "nookjuke/frmMain.h"
#include "nookjuke/modGeneral.h"
#include "platform/media/QtPlayer.h"
#include "platform/system/TrayIcon.h"
#include "platform/ui/CompanionStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  return ui::runCompanion(argc, argv, {QStringLiteral("nookjuke"), &nookjuke::modGeneral::installReporter},
                          [](ui::QtDialogs&) {
                            // The main window is never shown: closing the options window or the
                            // about box must not end it.
                            QApplication::setQuitOnLastWindowClosed(false);
                            app::RootFolder = app::resolveRootFolder();
                            media::QtPlayer player;
                            sys::QtTrayIcon tray;
                            nookjuke::frmMain window(&player, &tray);
                            if (!window.Form_Load()) return 0;
                            const int result = QApplication::exec();
                            window.Form_Unload();
                            return result;
                          });
}

// padbank: the soundboard.

#include "padbank/frmMain.h"
#include "padbank/modGeneral.h"
#include "platform/media/QtPlayer.h"
#include "platform/ui/CompanionStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  return ui::runCompanion(argc, argv, {QStringLiteral("padbank"), &padbank::modGeneral::installReporter},
                          [](ui::QtDialogs& dialogs) {
                            // Declared before the window and so destroyed after it, since the
                            // window keeps only a pointer to the player.
                            media::QtPlayer player;
                            padbank::frmMain window(&player);
                            // The owner is set before Form_Load runs, so boxes opened while the
                            // settings load already have it.
                            dialogs.setOwner(&window);
                            window.show();
                            window.Form_Load();
                            return QApplication::exec();
                          });
}

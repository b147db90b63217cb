// vexohub: the start center of the suite.

#include "platform/ui/CompanionStart.h"
#include "vexohub/frmMain.h"
#include "vexohub/modGeneral.h"

#include <QApplication>

// The window lives on the lambda's stack, so it lasts until exec returns. Form_Load runs before
// show so that the title already carries the version when the window appears.
int main(int argc, char* argv[]) {
  return ui::runCompanion(argc, argv, {QStringLiteral("vexohub"), &vexohub::modGeneral::installReporter},
                          [](ui::QtDialogs& dialogs) {
                            vexohub::frmMain window;
                            dialogs.setOwner(&window);
                            window.Form_Load();
                            window.show();
                            return QApplication::exec();
                          });
}

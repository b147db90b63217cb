// disctally: the disc catalogue.

#include "disctally/frmMain.h"
#include "disctally/modGeneral.h"
#include "platform/ui/CompanionStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  return ui::runCompanion(argc, argv, {QStringLiteral("disctally"), &disctally::modGeneral::installReporter},
                          [](ui::QtDialogs& dialogs) {
                            disctally::frmMain window;
                            dialogs.setOwner(&window);
                            if (!window.Form_Load()) return 0;
                            window.show();
                            return QApplication::exec();
                          });
}

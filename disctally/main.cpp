// disctally: the disc catalogue.

#include "disctally/frmMain.h"
#include "disctally/modGeneral.h"
#include "platform/ui/CompanionStart.h"
#include "platform/ui/TestCommands.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
  ui::CompanionStart start{QStringLiteral("disctally"), &disctally::modGeneral::installReporter};
  // Tests that start disctally as its own process read its boxes from a file, and name commands to
  // run, as vexo2's do.
  start.recordableDialogs = true;
  return ui::runCompanion(argc, argv, start,
                          [](ui::QtDialogs& dialogs) {
                            disctally::frmMain window;
                            dialogs.setOwner(&window);
                            // A start that could not open the library has said so: it ends as a failure.
                            if (!window.Form_Load()) return 1;
                            window.show();
                            if (ui::testCommandsRequested())
                              QTimer::singleShot(0, &window, [&window] { ui::runTestCommands(&window); });
                            return QApplication::exec();
                          });
}

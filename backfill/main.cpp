// backfill: rebuilds a library with the user's statistics from vexo2's XML backup.

#include "backfill/frmmMain.h"
#include "backfill/modGeneral.h"
#include "platform/ui/CompanionStart.h"
#include "platform/ui/TestCommands.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
  ui::CompanionStart start{QStringLiteral("backfill"), &backfill::modGeneral::installReporter};
  // Tests that start backfill as its own process read its boxes from a file, as vexo2's do.
  start.recordableDialogs = true;
  return ui::runCompanion(argc, argv, start, [](ui::QtDialogs& dialogs) {
    backfill::frmmMain window;
    dialogs.setOwner(&window);
    window.Form_Load();
    window.show();
    if (ui::testCommandsRequested()) QTimer::singleShot(0, &window, [&window] { ui::runTestCommands(&window); });
    return QApplication::exec();
  });
}

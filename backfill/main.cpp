// backfill: rebuilds a library with the user's statistics from vexo2's XML backup.

#include "backfill/frmmMain.h"
#include "backfill/modGeneral.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("backfill"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  backfill::modGeneral::installReporter();

  backfill::frmmMain window;
  dialogs.setOwner(&window);
  window.Form_Load();
  window.show();
  return QApplication::exec();
}

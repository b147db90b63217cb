// disctally: the disc catalogue.

#include "disctally/frmMain.h"
#include "disctally/modGeneral.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("disctally"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  disctally::modGeneral::installReporter();

  disctally::frmMain window;
  dialogs.setOwner(&window);
  if (!window.Form_Load()) return 0;
  window.show();
  return QApplication::exec();
}

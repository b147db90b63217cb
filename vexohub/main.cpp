// vexohub: the start center of the suite.

#include "platform/ui/QtDialogs.h"
#include "vexohub/frmMain.h"
#include "vexohub/modGeneral.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexohub"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  vexohub::modGeneral::installReporter();

  vexohub::frmMain window;
  dialogs.setOwner(&window);
  window.Form_Load();
  window.show();
  return QApplication::exec();
}

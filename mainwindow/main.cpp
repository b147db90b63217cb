// vexo2: the music library.

#include "core/AppGlobals.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexo2"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);

  frmMain window;
  dialogs.setOwner(&window);
  MainWindowShell shell(&window);
  app::setHooks(&shell);
  if (!window.Form_Load()) return 0;
  window.show();
  const int rc = QApplication::exec();
  window.Form_Unload();
  app::setHooks(nullptr);
  return rc;
}

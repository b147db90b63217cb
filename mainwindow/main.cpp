// vexo2: the music library.

#include "core/AppGlobals.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "core/ShellFileOperation.h"
#include "platform/ui/FileOpProgressDialog.h"
#include "platform/ui/QtDialogs.h"
#include "tags/modID3v2Tags.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexo2"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  fileops::setProgressFactory(&ui::FileOpProgressDialog::create);
  modID3v2Tags::installFolderTagSource();

  frmMain window;
  window.CommandLineArguments = application.arguments().mid(1);
  dialogs.setOwner(&window);
  MainWindowShell shell(&window);
  app::setHooks(&shell);
  window.Form_Load();
  window.show();
  const int rc = QApplication::exec();
  window.Form_Unload();
  app::setHooks(nullptr);
  return rc;
}

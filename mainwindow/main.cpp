// vexo2: the music library.

#include "core/AppGlobals.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "core/ShellFileOperation.h"
#include "platform/ui/FileOpProgressDialog.h"
#include "platform/ui/QtDialogs.h"
#include "tags/modID3v2Tags.h"

#include <QApplication>
#include <QTimer>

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
  // Tests and benchmarks time a whole start: with VEXO_QUIT_WHEN_LOADED set, the window closes
  // as soon as it is shown with the library loaded, and the exit code says whether it loaded.
  const bool quitWhenLoaded = !qEnvironmentVariableIsEmpty("VEXO_QUIT_WHEN_LOADED");
  if (quitWhenLoaded) {
    QTimer::singleShot(0, &window, [&window] { window.close(); });
  }
  int rc = QApplication::exec();
  if (quitWhenLoaded && rc == 0 && !app::MainWindowLoaded) rc = 2;
  window.Form_Unload();
  app::setHooks(nullptr);
  return rc;
}

// vexo2: the music library.

#include "core/AppGlobals.h"
#include "platform/ui/ReportListView.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/system/ShellFileOperation.h"
#include "platform/ui/ClosingWindow.h"
#include "platform/ui/FileOpProgressDialog.h"
#include "platform/ui/ProgramDialogs.h"
#include "platform/ui/TestCommands.h"
#include "tags/modID3v2Tags.h"
#include "library/modDB_Scan.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {
// Tests pull a disk while the clean-up pass runs: with VEXO_TEST_CLEANUP_HANDSHAKE set to
// "<row> <folder>", the first pass that reaches that row writes <folder>/reached and waits (at
// most a minute) for <folder>/go before it looks at the row's file.
void installCleanUpHandshake() {
  const QString value = qEnvironmentVariable("VEXO_TEST_CLEANUP_HANDSHAKE");
  const qsizetype blank = value.indexOf(u' ');
  if (blank < 0) return;
  const int row = value.left(blank).toInt();
  const QString folder = value.mid(blank + 1) + u'/';
  modDB::setCleanUpRowWatcher([row, folder, done = false](int at) mutable {
    if (at != row || done) return;
    done = true;
    QFile reached(folder + QStringLiteral("reached"));
    if (!reached.open(QIODevice::WriteOnly)) return;
    reached.close();
    const QDeadlineTimer bound(60000);
    while (!QFile::exists(folder + QStringLiteral("go")) && !bound.hasExpired()) QThread::msleep(5);
  });
}
}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexo2"));
  // Tests of the whole program read its boxes from a file instead of answering windows.
  ui::ProgramDialogs dialogs(true);
  ui::driveClosingWindowsForTests();
  fileops::setProgressFactory(&ui::FileOpProgressDialog::create);
  modID3v2Tags::installFolderTagSource();
  installCleanUpHandshake();

  frmMain window;
  window.CommandLineArguments = application.arguments().mid(1);
  dialogs.qt().setOwner(&window);
  MainWindowShell shell(&window);
  app::setHooks(&shell);
  window.Form_Load();
  // Closed while starting, or no library to show: the program ends without its window.
  if (window.closedDuringStartup() || window.libraryUnavailable()) {
    window.Form_Unload();
    app::setHooks(nullptr);
    return window.libraryUnavailable() ? 1 : 0;
  }
  window.show();
  // Tests and benchmarks time a whole start: with VEXO_QUIT_WHEN_LOADED set, the window closes
  // as soon as it is shown with the library loaded, and the exit code says whether it loaded;
  // the number of files the list shows goes to the standard output. Commands named for the test
  // run first, on the first file of the list selected.
  const bool runCommands = ui::testCommandsRequested();
  const bool quitWhenLoaded = runCommands || !qEnvironmentVariableIsEmpty("VEXO_QUIT_WHEN_LOADED");
  if (quitWhenLoaded) {
    QTimer::singleShot(0, &window, [&window, &shell, runCommands] {
      std::printf("vexo2: %d files listed\n", window.ListView1->itemCount());
      std::fflush(stdout);
      if (!runCommands) {
        window.close();
        return;
      }
      if (window.ListView1->itemCount() > 0) window.ListView1->setSelected(1, true);
      ui::whenTestCommandsMayRun(&window, [&window, &shell] {
        ui::runTestCommands(&window, [&shell] { shell.flushStatusTexts(); });
        // What the list shows once the commands ran, as they left it.
        std::printf("vexo2: %d files listed after the commands\n", window.ListView1->itemCount());
        std::fflush(stdout);
        // The last view shown again, as the user would look at it after the commands.
        if (!qEnvironmentVariableIsEmpty("VEXO_TEST_LIST_AGAIN")) {
          window.Get_LastView();
          std::printf("vexo2: %d files listed again\n", window.ListView1->itemCount());
          std::fflush(stdout);
        }
      });
    });
  }
  int rc = QApplication::exec();
  if (quitWhenLoaded && rc == 0 && !app::MainWindowLoaded) rc = 2;
  window.Form_Unload();
  app::setHooks(nullptr);
  return rc;
}

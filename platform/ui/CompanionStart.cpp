/*
 * Sets up what a companion needs before its window opens, then hands over to openWindow and
 * returns its exit code.
 */
#include "platform/ui/CompanionStart.h"
#include "platform/ui/ClosingWindow.h"

#include "platform/ui/ProgramDialogs.h"

#include <QApplication>

namespace ui {

int runCompanion(int& argc, char** argv, const CompanionStart& start,
                 const std::function<int(QtDialogs& dialogs)>& openWindow) {
  // Qt takes this attribute into account only when it is set before the application object is
  // constructed.
  if (start.shareOpenGLContexts) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(start.name);
  ProgramDialogs dialogs(start.recordableDialogs);
  if (start.installReporter) start.installReporter();
  driveClosingWindowsForTests();
  return openWindow(dialogs.qt());
}

}  // namespace ui

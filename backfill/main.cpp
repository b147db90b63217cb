// backfill: rebuilds a library with the user's statistics from vexo2's XML backup.

#include "backfill/frmmMain.h"
#include "backfill/modGeneral.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/ui/TestCommands.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("backfill"));
  ui::QtDialogs dialogs;
  // Tests that start backfill as its own process read its boxes from a file, as vexo2's do.
  std::unique_ptr<ui::RecordingDialogs> recorded;
  if (const QString log = qEnvironmentVariable("VEXO_DIALOG_LOG"); !log.isEmpty())
    recorded = std::make_unique<ui::RecordingDialogs>(
        log, qEnvironmentVariable("VEXO_DIALOG_ANSWERS").split(u'\n', Qt::SkipEmptyParts));
  ui::setDialogs(recorded ? static_cast<ui::Dialogs*>(recorded.get()) : &dialogs);
  backfill::modGeneral::installReporter();

  backfill::frmmMain window;
  dialogs.setOwner(&window);
  window.Form_Load();
  window.show();
  if (ui::testCommandsRequested()) QTimer::singleShot(0, &window, [&window] { ui::runTestCommands(&window); });
  return QApplication::exec();
}

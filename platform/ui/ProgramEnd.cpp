#include "platform/ui/ProgramEnd.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

void endWithMainWindow(QWidget* mainWindow) {
  QList<QPointer<QWidget>> others;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != mainWindow && w->isVisible()) others << w;
  // A window that refuses to close still goes with the program.
  for (const QPointer<QWidget>& w : others)
    if (w && !w->close() && w) w->hide();
  QCoreApplication::exit(0);
}

}  // namespace ui

/*
 * Connects menu items and buttons to the command runner by their object names. One lambda decides
 * for both kinds and marks what it accepts, so a repeated call connects only controls not marked
 * before.
 */
#include "platform/ui/CommandControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

namespace ui {

void wireCommandControls(QWidget* window, const CommandOfControl& commandOf, const RunCommand& run) {
  // The command a control starts and its item's number; false when it starts none or is wired.
  const auto mark = [&commandOf](QObject* control, QString& name, int& index) {
    if (control->property("vexoCommand").isValid()) return false;
    index = 0;
    name = commandOf(control->objectName(), index);
    if (name.isEmpty()) return false;
    // The control's own number wins over the one commandOf gave, even when it is 0.
    if (const QVariant own = control->property("index"); own.isValid()) index = own.toInt();
    control->setProperty("vexoCommand", name);
    return true;
  };
  QString name;
  int index = 0;
  for (QAction* action : window->findChildren<QAction*>())
    if (mark(action, name, index))
      QObject::connect(action, &QAction::triggered, window, [run, name, index] { run(name, index); });
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // The toolbar button triggers its action, which the loop above covers; connecting both would
    // run the command twice.
    if (qobject_cast<QToolBar*>(button->parentWidget())) continue;
    if (mark(button, name, index))
      QObject::connect(button, &QAbstractButton::clicked, window, [run, name, index] { run(name, index); });
  }
}

}  // namespace ui

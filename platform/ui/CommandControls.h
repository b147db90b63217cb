#pragma once
// The controls of a window that start its program's commands: every menu item and button whose
// objectName names a command is connected, once, to the one place that runs the commands.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// The command a control of that objectName starts, with the number of its item; an empty name
// when it starts none.
using CommandOfControl = std::function<QString(const QString& objectName, int& index)>;
using RunCommand = std::function<void(const QString& name, int index)>;

// Connects every QAction and QAbstractButton under window that starts a command to run (a
// triggered item, a clicked button) and marks it with the property "vexoCommand". A control
// marked already stays as it is; a button on a toolbar runs its action. An item that keeps its
// own number (the property "index") starts the command with it.
void wireCommandControls(QWidget* window, const CommandOfControl& commandOf, const RunCommand& run);

}  // namespace ui

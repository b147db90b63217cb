#pragma once
// The windows a user leaves with Exit, Esc or the window manager's close box. Each of the three
// always closes the window: what the window keeps for its closing is stored first, and what could
// not be stored (a settings file on a disk turned read-only, in a folder the user may not write,
// another user's; another program holding the settings' lock) is told the way the program tells
// such things (vexo2: its status bar and the error log; a companion: a box), and the window closes
// all the same. A modal window that stayed open because a write failed would hold its whole
// program until killed. A window that has nothing changed stores nothing.
//
// Every such window of a program is registered here by name with the way to open it, and the
// program's menus open it through the registry; a test walks the registry (VEXO_TEST_WINDOWS,
// see below), so a window added later is under the same test.

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace ui {

class ClosingWindow : public QDialog {
  Q_OBJECT
public:
  explicit ClosingWindow(QWidget* parent = nullptr);

  // Exit: stores what the window keeps for its closing, tells what could not be stored, and
  // closes, whatever the store did. Esc and the close box come here too.
  void closeWindow();
  void reject() override;

  // The window's Exit button: a click on it runs closeWindow.
  void setExitButton(QAbstractButton* button);
  QAbstractButton* exitButton() const { return exit_; }

  // How this program tells what a window could not store as it closed; without one, a warning box.
  static void setTeller(std::function<void(const QString& told)> teller);
  // Tells a setting of a window that could not be stored, as the program's teller tells it.
  static void tell(const QString& told);

protected:
  // Stores what the window keeps for its closing, and only what differs from what is stored.
  // Answers the sentence telling what was not stored and why; empty when all was stored or
  // nothing had changed.
  virtual QString storeOnClose() { return {}; }
  // Runs once the window is closed (hidden): a window that goes away with its closing goes here.
  virtual void afterClose() {}
  // False keeps the window open: only for what the user typed that is no value at all, told to
  // the user first, so it can be put right. Never for a store that failed.
  virtual bool mayClose() { return true; }

private:
  QPointer<QAbstractButton> exit_;
  bool closing_ = false;
};

// How to open a window of the program over its owner (the main window); the opener decides
// modal or not.
using WindowOpen = std::function<void(QWidget* owner)>;
// A later registration under the same name replaces the earlier one.
void registerClosingWindow(const QString& name, WindowOpen open);
// The names registered, in the order of their first registration.
QStringList closingWindowNames();
// False, and nothing opened, when no window is registered under the name.
bool openClosingWindow(const QString& name, QWidget* owner);

// With VEXO_TEST_WINDOWS set, a program takes lines on its standard input: "list" answers "windows: <names, comma-separated>"; "open <name>" opens that
// window over the program's main window. Each ClosingWindow shown says "shown <objectName> <x>
// <y>" (the centre of its Exit button within the window), and "closed <objectName>" once it
// is hidden; what a teller tells goes out as "told: <text>" besides. Every program calls this
// once its application exists; nothing happens without the variable.
void driveClosingWindowsForTests();

}  // namespace ui

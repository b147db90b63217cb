#pragma once
// Tests that start a program of the suite as its own process name the commands to run once its
// window is shown (VEXO_TEST_COMMANDS: objectNames of menu commands or buttons, comma-separated;
// "readStatus" runs nothing and only reads the status bar as the start left it; "imgRating_3"
// clicks number 3 of a row of picture controls named imgRating, each carrying its number);
// they run in that order, each followed by a line "<command> status: <text>" with the first
// panel of the window's status bar; the texts of the other windows then open go to the standard
// output, and the window closes (with VEXO_TEST_KEEP_OPEN set it stays, for the test to watch and
// close). With VEXO_TEST_COMMANDS_AFTER naming a file, the commands wait until that file exists,
// so that a test can run them while another program works on the same data folder. Paired with
// VEXO_DIALOG_LOG, whose answers say what each box gets. VEXO_TEST_COMMANDS_MEANWHILE names
// commands run from the window's events while a command of the list runs (a long job that lets
// events run), once the file VEXO_TEST_MEANWHILE_AFTER names exists: as a user acts while a job
// runs; batches of them separated by ";" each wait for their own file (VEXO_TEST_MEANWHILE_AFTER
// names them, ";" apart), one batch after the other. "pressEsc" presses Esc in the window;
// "key:<widget>:<key>" presses a key (as a key sequence writes it) in the named widget, and
// "choose:<list box>:<index>" chooses an entry of the named list box.

#include <functional>

class QObject;
class QWidget;

namespace ui {

// Whether the environment names commands to run.
bool testCommandsRequested();
// Runs them on window, prints what the other open windows say, and closes window (unless kept
// open). showStatus, when given, puts status texts still held back on the bar before it is read.
void runTestCommands(QWidget* window, const std::function<void()>& showStatus = {});
// Calls run once the file VEXO_TEST_COMMANDS_AFTER names exists (at once when it names none),
// letting window events run meanwhile.
void whenTestCommandsMayRun(QObject* owner, const std::function<void()>& run);

}  // namespace ui

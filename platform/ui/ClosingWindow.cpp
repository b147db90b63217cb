/*
 * Closes dialogs whatever their store does, and opens them by name. Exit, Esc and the close box
 * all arrive at closeWindow, which stores, tells what failed, hides the dialog and then runs
 * afterClose. The teller and the registry are function-local statics, so code that runs before
 * main may already use them. When testing, a reader on standard input opens windows through the
 * same registry, while an event filter on the application prints what they do.
 */
#include "platform/ui/ClosingWindow.h"

#include "platform/base/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace ui {

namespace {

std::function<void(const QString&)>& teller() {
  static std::function<void(const QString&)> tell;
  return tell;
}

// The hash has no order of its own, so names keeps the order of first registration beside it.
struct Registry {
  QStringList names;
  QHash<QString, WindowOpen> openers;
};
Registry& registry() {
  static Registry r;
  return r;
}

bool testing() { return !qEnvironmentVariableIsEmpty("VEXO_TEST_WINDOWS"); }

// The flush matters when standard output is a pipe: the line would otherwise sit in the buffer
// while the test waits for it.
void say(const QString& line) {
  std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

// The program's main window: the one shown that is no window of this kind; nullptr for a
// program without one (a tray program).
QWidget* mainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

// Tells a test what the windows do: shown (with the place of Exit) and closed.
class Watcher : public QObject {
public:
  using QObject::QObject;

protected:
  // Answers false on every path, so the window still gets the events being watched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    auto* window = qobject_cast<ClosingWindow*>(watched);
    if (!window || !window->isWindow()) return false;
    if (event->type() == QEvent::Hide) {
      say(QStringLiteral("closed ") + window->objectName());
      return false;
    }
    // Once laid out and on the screen.
    QPointer<ClosingWindow> shown(window);
    QTimer::singleShot(0, window, [shown] {
      if (!shown || !shown->isVisible()) return;
      // -1 -1 goes out when the window has no visible Exit button.
      QPoint at(-1, -1);
      if (QAbstractButton* exit = shown->exitButton(); exit && exit->isVisible())
        at = exit->mapTo(shown, exit->rect().center());
      say(QStringLiteral("shown %1 %2 %3").arg(shown->objectName()).arg(at.x()).arg(at.y()));
    });
    return false;
  }
};

}  // namespace

void driveClosingWindowsForTests() {
  static bool installed = false;
  // The flag is set only after these checks, so a call made before the application exists does not
  // use up the one installation.
  if (installed || !testing() || !QCoreApplication::instance()) return;
  installed = true;
  qApp->installEventFilter(new Watcher(qApp));
  auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  auto* pending = new QByteArray;
  QObject::connect(input, &QSocketNotifier::activated, qApp, [input, pending] {
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At the end of input the descriptor stays readable, so an enabled notifier would fire without
    // end.
    if (n <= 0) {
      input->setEnabled(false);
      return;
    }
    // A read may stop in the middle of a line. After "list\nopen Ab" the list is answered and
    // "open Ab" waits here for its line end.
    pending->append(buffer, int(n));
    qsizetype end;
    while ((end = pending->indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending->left(end)).trimmed();
      pending->remove(0, end + 1);
      if (line == QLatin1String("list")) {
        say(QStringLiteral("windows: ") + closingWindowNames().join(u','));
      } else if (line.startsWith(QLatin1String("open "))) {
        const QString name = line.mid(5).trimmed();
        // Out of this handler: a modal window runs its own loop.
        QTimer::singleShot(0, qApp, [name] {
          if (!openClosingWindow(name, mainWindow())) say(QStringLiteral("no window ") + name);
        });
      }
    }
  });
}

ClosingWindow::ClosingWindow(QWidget* parent) : QDialog(parent) {}

void ClosingWindow::closeWindow() {
  // closing_ stops a second close that arrives while the first is still telling, for instance from
  // the event loop of a message box. A refusal by mayClose comes before the flag is set, so the
  // user can try again.
  if (closing_ || !mayClose()) return;
  closing_ = true;
  QString told;
  try {
    told = storeOnClose();
  } catch (...) {
    told = QStringLiteral("\"%1\" closed without storing what it keeps for its closing.").arg(windowTitle());
  }
  if (!told.isEmpty()) tell(told);
  // Slots on the dialog's finished signal run inside done and may delete the window, and
  // afterClose may do so too. Members are therefore touched only after self is checked again.
  // Clearing closing_ lets a window that is shown again be closed again.
  const QPointer<ClosingWindow> self(this);
  done(QDialog::Accepted);
  if (!self) return;
  afterClose();
  if (self) closing_ = false;
}

void ClosingWindow::reject() { closeWindow(); }

void ClosingWindow::setExitButton(QAbstractButton* button) {
  exit_ = button;
  connect(button, &QAbstractButton::clicked, this, &ClosingWindow::closeWindow);
}

void ClosingWindow::setTeller(std::function<void(const QString&)> tell) { teller() = std::move(tell); }

void ClosingWindow::tell(const QString& told) {
  if (testing()) say(QStringLiteral("told: ") + told);
  if (teller())
    teller()(told);
  else
    msgBox(told, QCoreApplication::applicationName(), Icon::Warning);
}

void registerClosingWindow(const QString& name, WindowOpen open) {
  Registry& r = registry();
  if (!r.names.contains(name)) r.names << name;
  r.openers.insert(name, std::move(open));
}

QStringList closingWindowNames() { return registry().names; }

bool openClosingWindow(const QString& name, QWidget* owner) {
  const auto it = registry().openers.constFind(name);
  // An empty function stored under the name counts as not registered, since calling it would
  // throw.
  if (it == registry().openers.constEnd() || !*it) return false;
  // A copy: the opener may register windows itself.
  const WindowOpen open = it.value();
  open(owner);
  return true;
}

}  // namespace ui

#include "platform/ui/TestCommands.h"
#include "platform/ui/StatusPanels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeySequence>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QWidget>
#include <cstdio>

namespace ui {

namespace {

QString commandList() { return qEnvironmentVariable("VEXO_TEST_COMMANDS"); }

void say(const QString& line) {
  std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

}  // namespace

bool testCommandsRequested() { return !commandList().isEmpty(); }

void whenTestCommandsMayRun(QObject* owner, const std::function<void()>& run) {
  const QString after = qEnvironmentVariable("VEXO_TEST_COMMANDS_AFTER");
  if (after.isEmpty() || QFileInfo::exists(after)) {
    run();
    return;
  }
  // The test may change the world now that the start is over: it is told by "<file>.waiting".
  QFile(after + QStringLiteral(".waiting")).open(QIODevice::WriteOnly);
  auto* poll = new QTimer(owner);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, after, run] {
    if (!QFileInfo::exists(after)) return;
    poll->stop();
    poll->deleteLater();
    run();
  });
  poll->start(20);
}

namespace {

// The widget of a row of picture controls that share one objectName and carry their number
// in the property "index" (a rating star): "imgRating_3" names number 3 of "imgRating".
QWidget* rowItem(QWidget* window, const QString& name) {
  const qsizetype cut = name.lastIndexOf(u'_');
  if (cut <= 0) return nullptr;
  bool isNumber = false;
  const int number = name.mid(cut + 1).toInt(&isNumber);
  if (!isNumber) return nullptr;
  for (QWidget* w : window->findChildren<QWidget*>(name.left(cut)))
    if (w->property("index").toInt() == number) return w;
  return nullptr;
}

// A left click in the middle of the widget, as the mouse gives it.
void clickOn(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Runs the commands of the list on window, each followed by its status line.
void runCommands(QWidget* window, const QString& list, const std::function<void()>& showStatus) {
  for (const QString& name : list.split(u',', Qt::SkipEmptyParts)) {
    // "readStatus" runs nothing: the status bar as the start left it is read.
    if (name.trimmed() == QLatin1String("readStatus")) {
    } else if (name.trimmed() == QLatin1String("pressEsc")) {
      QWidget* target = window->focusWidget() ? window->focusWidget() : window;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
    } else if (const QStringList part = name.trimmed().split(u':'); part.size() == 3 && part[0] == QLatin1String("key")) {
      // "key:<widget>:<key>": the key (as a key sequence writes it, "Num++" the keypad's +)
      // pressed and let go in the widget.
      auto* target = window->findChild<QWidget*>(part[1]);
      const QKeyCombination key = QKeySequence::fromString(part[2], QKeySequence::PortableText)[0];
      if (!target || key.key() == Qt::Key_unknown) {
        say(QStringLiteral("no command %1").arg(name));
      } else {
        QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &release);
      }
    } else if (part.size() == 3 && part[0] == QLatin1String("choose")) {
      // "choose:<list box>:<index>": the entry chosen in the list box.
      if (auto* box = window->findChild<QComboBox*>(part[1])) box->setCurrentIndex(part[2].toInt());
      else say(QStringLiteral("no command %1").arg(name));
    } else if (auto* action = window->findChild<QAction*>(name.trimmed())) action->trigger();
    else if (auto* button = window->findChild<QAbstractButton*>(name.trimmed())) button->click();
    else if (QWidget* item = rowItem(window, name.trimmed())) clickOn(item);
    else say(QStringLiteral("no command %1").arg(name));
    if (const auto* bar = window->findChild<StatusPanels*>(); bar && bar->panelCount() > 0) {
      if (showStatus) showStatus();
      say(name.trimmed() + QStringLiteral(" status: ") + bar->panelText(1));
    }
  }
}

// Runs the batches of meanwhile commands in turn, each once its file exists (at once for none).
void runMeanwhile(QWidget* window, QStringList batches, QStringList after, const std::function<void()>& showStatus) {
  if (batches.isEmpty()) {
    say(QStringLiteral("meanwhile done"));
    return;
  }
  auto* poll = new QTimer(window);
  QObject::connect(poll, &QTimer::timeout, window, [=]() mutable {
    const QString file = after.isEmpty() ? QString() : after.first();
    if (!file.isEmpty() && !QFileInfo::exists(file)) return;
    poll->stop();
    poll->deleteLater();
    runCommands(window, batches.takeFirst(), showStatus);
    if (!after.isEmpty()) after.removeFirst();
    runMeanwhile(window, batches, after, showStatus);
  });
  poll->start(20);
}

}  // namespace

void runTestCommands(QWidget* window, const std::function<void()>& showStatus) {
  // Batches separated by ";", each after its own file of VEXO_TEST_MEANWHILE_AFTER (";" apart).
  const QString meanwhile = qEnvironmentVariable("VEXO_TEST_COMMANDS_MEANWHILE");
  if (!meanwhile.isEmpty())
    runMeanwhile(window, meanwhile.split(u';'), qEnvironmentVariable("VEXO_TEST_MEANWHILE_AFTER").split(u';'),
                 showStatus);
  runCommands(window, commandList(), showStatus);
  QApplication::processEvents();
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible()) continue;
    for (const QLabel* label : other->findChildren<QLabel*>())
      if (!label->text().isEmpty()) say(other->objectName() + QStringLiteral(": ") + label->text());
  }
  if (qEnvironmentVariableIsEmpty("VEXO_TEST_KEEP_OPEN")) window->close();
}

}  // namespace ui

#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonAnswer {
  QMessageBox::StandardButton button;
  Answer answer;
};

QList<ButtonAnswer> buttonSet(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK: return {{QMessageBox::Ok, Answer::OK}};
    case Buttons::OKCancel: return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
      return {{QMessageBox::Abort, Answer::Abort}, {QMessageBox::Retry, Answer::Retry}, {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
      return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
  }
  return {{QMessageBox::Ok, Answer::OK}};
}

// A box of the caller's own buttons. Esc and the title bar's close shut it with none of them
// pressed (a message box of several buttons of one role would ignore both).
class ChoiceBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

}  // namespace

OnTopWindowsAside::OnTopWindowsAside() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      hidden_ << w;
      w->hide();
    }
  }
}

OnTopWindowsAside::~OnTopWindowsAside() {
  for (const QPointer<QWidget>& w : hidden_)
    if (w) w->show();
}

Answer QtDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon) {
  OnTopWindowsAside aside;
  QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, owner_);
  const QList<ButtonAnswer> set = buttonSet(buttons);
  QMessageBox::StandardButtons flags;
  for (const auto& b : set) flags |= b.button;
  box.setStandardButtons(flags);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& b : set)
    if (b.button == pressed) return b.answer;
  // Closed with Esc or the title bar: the answer of the cancelling button.
  if (buttons == Buttons::YesNo) return Answer::No;
  if (buttons == Buttons::OK) return Answer::OK;
  return Answer::Cancel;
}

int QtDialogs::choose(const QString& text, const QString& title, const QStringList& buttons, Icon icon) {
  OnTopWindowsAside aside;
  ChoiceBox box(qtIcon(icon), title, text, QMessageBox::NoButton, owner_);
  QList<QAbstractButton*> added;
  for (const QString& caption : buttons) added << box.addButton(caption, QMessageBox::AcceptRole);
  box.exec();
  return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText) {
  OnTopWindowsAside aside;
  bool ok = false;
  const QString text = QInputDialog::getText(owner_, title, prompt, QLineEdit::Normal, defaultText, &ok);
  return ok ? text : QString();
}

QString QtDialogs::password(const QString& prompt, const QString& title) {
  OnTopWindowsAside aside;
  bool ok = false;
  const QString text = QInputDialog::getText(owner_, title, prompt, QLineEdit::Password, QString(), &ok);
  return ok ? text : QString();
}

QString QtDialogs::openFile(const QString& title, const QString& filter, const QString& startFolder) {
  OnTopWindowsAside aside;
  return QFileDialog::getOpenFileName(owner_, title, startFolder, qtFilter(filter));
}

QString QtDialogs::saveFile(const QString& title, const QString& filter, const QString& startFolder,
                            const QString& fileName) {
  OnTopWindowsAside aside;
  const QString start = fileName.isEmpty() ? startFolder : QDir(startFolder).filePath(fileName);
  // The callers ask their own overwrite question.
  return QFileDialog::getSaveFileName(owner_, title, start, qtFilter(filter), nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::pickFolder(const QString& title, const QString& startFolder) {
  OnTopWindowsAside aside;
  return QFileDialog::getExistingDirectory(owner_, title, startFolder);
}

}  // namespace ui
